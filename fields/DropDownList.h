// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QPointer>

class ListModel;
class QScrollBar;

// The dropped list of a field: a popup window that paints only the rows on screen, each from a
// bounded prefix of its entry's bytes, with a scroll bar counted in rows. It opens at once
// whatever the number of entries and their lengths, where a list view lays out every row first.
//
// A press anywhere outside it closes it without choosing and then goes on to where it fell,
// except on the field's own drop button: that press only closes the list.
class DropDownList : public QFrame {
    Q_OBJECT
public:
    DropDownList(const ListModel& items, QWidget* field);

    void setRowHeight(int pixels);
    int rowHeight() const { return m_rowHeight; }
    // The widget whose presses close the list and go no further (the drop button).
    void setCloseOnlyArea(QWidget* widget) { m_closeOnlyArea = widget; }

    int rowCount() const;
    // Rows that fit on screen at the list's present height.
    int visibleRows() const;
    int topRow() const;

    // The highlighted row, -1 when none.
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);
    // Scrolls so that `row` is on screen; in the middle if `centred`.
    void scrollToRow(int row, bool centred = false);
    void scrollToTop();

    // Where `row` is painted, in the list's coordinates; empty when it is not on screen.
    QRect rowRect(int row) const;
    // The row painted at `position`, -1 when none.
    int rowAt(QPoint position) const;
    // The beginning of row `row`'s entry, as it is painted.
    QString rowText(int row) const;

    // Colours of the highlighted row: the palette's highlight, or the text colour on the
    // background colour where the highlight would not stand out from the background.
    QColor highlightColour() const;
    QColor highlightedTextColour() const;

signals:
    // The user released the mouse on a row.
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QRect rowsArea() const;
    void updateScrollRange();
    void rowsRemoved(int first, int last);
    // Gives a press that closed the list to the window under it.
    void passOn(const QMouseEvent& press);

    const ListModel& m_items;
    QScrollBar* m_scroll;
    QPointer<QWidget> m_closeOnlyArea;
    int m_rowHeight = 16;
    int m_currentRow = -1;
};
