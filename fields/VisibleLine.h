// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

class QPainter;

// The laid-out part of a one-line text, and how far it is scrolled sideways.
//
// Shaping a line costs time in its length: a million characters take a fifth of a second, on every
// change and every paint. A text of up to kWholeLine characters is laid out whole, as a line edit
// lays out its text; a longer one only in a window of characters around the part on screen, moved
// along with the caret. Positions in and out are positions in the whole text; x is in pixels from
// the view's left edge.
class VisibleLine {
public:
    static constexpr qsizetype kWholeLine = 4096;

    explicit VisibleLine(const QString& text);

    void setFont(const QFont& font);
    // The text was replaced altogether: the view goes back to its start.
    void reset();
    // `removed` characters at `position` became `added` ones; the view keeps its place.
    void changed(qsizetype position, qsizetype removed, qsizetype added);
    // Text being composed by an input method, shown at `position` and not yet part of the text.
    // `preeditCaret` is the caret's place within it; `formats` count from its start.
    void setPreedit(qsizetype position, const QString& preedit, qsizetype preeditCaret,
                    const QList<QTextLayout::FormatRange>& formats);

    // Scrolls as a line edit does: the caret stays inside a view `width` pixels wide, and a text
    // that fits is placed by `alignment`.
    void scrollToShow(qsizetype caret, int width, Qt::Alignment alignment);

    qreal xOf(qsizetype position) const;
    // Where the caret at `caret` is drawn: inside the text being composed, if there is one.
    qreal caretX(qsizetype caret) const;
    qsizetype positionAt(qreal x) const;
    Qt::LayoutDirection direction() const { return m_direction; }

    struct Look {
        QRectF area;
        qsizetype selectionStart = 0;
        qsizetype selectionEnd = 0;
        QColor highlight;
        QColor highlightedText;
        qsizetype caret = -1; // -1: no caret drawn
        int caretWidth = 1;
    };
    void draw(QPainter& painter, QPointF origin, const Look& look) const;

private:
    // Lays out the window again if the text, the font or the window changed since.
    void layOut() const;
    // Moves the window so that `caret` lies well inside it, keeping the view where it was.
    void windowAround(qsizetype caret, int width);
    qsizetype snapped(qsizetype position) const;
    bool preeditShown() const;
    qsizetype toLayout(qsizetype position) const;
    qsizetype fromLayout(qsizetype layoutPosition) const;
    // Where the caret stands in the layout: inside the text being composed, if there is one.
    qsizetype layoutCaret(qsizetype caret) const;
    qreal layoutX(qsizetype layoutPosition) const;

    const QString& m_text;
    QFont m_font;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    // The window of the text that is laid out, [m_start, m_end), and the scroll within it.
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    qreal m_scroll = 0;
    qsizetype m_preeditPosition = -1;
    QString m_preedit;
    qsizetype m_preeditCaret = 0;
    QList<QTextLayout::FormatRange> m_preeditFormats;
    mutable QTextLayout m_layout;
    mutable bool m_dirty = true;
};
