// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/DropDownList.h"

#include "fields/FieldAccessible.h"
#include "fields/FieldColours.h"
#include "fields/ShownText.h"
#include "lists/storage/ListModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

namespace {

constexpr int kTextMargin = 2;

} // namespace

DropDownList::DropDownList(const ListModel& items, QWidget* field)
    : QFrame(field, Qt::Popup), m_items(items), m_scroll(new QScrollBar(Qt::Vertical, this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setSingleStep(1);
    m_scroll->hide();
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { update(); });

    // The list may change while it is open (a timer tick appends): keep the rows and the
    // highlight in step, as a list box does.
    connect(&m_items, &QAbstractItemModel::rowsInserted, this, [this] {
        fieldAccessible::rowsChanged(this);
        updateScrollRange();
        update();
    });
    connect(&m_items, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
    connect(&m_items, &QAbstractItemModel::modelReset, this, [this] {
        fieldAccessible::rowsChanged(this);
        m_currentRow = -1;
        updateScrollRange();
        m_scroll->setValue(0);
        update();
    });
}

void DropDownList::setRowHeight(int pixels)
{
    m_rowHeight = qMax(1, pixels);
    updateScrollRange();
    update();
}

int DropDownList::rowCount() const
{
    return m_items.rowCount();
}

int DropDownList::visibleRows() const
{
    return qMax(1, contentsRect().height() / m_rowHeight);
}

int DropDownList::topRow() const
{
    return m_scroll->value();
}

void DropDownList::setCurrentRow(int row)
{
    const int next = row >= 0 && row < rowCount() ? row : -1;
    if (next == m_currentRow)
        return;
    m_currentRow = next;
    update();
    fieldAccessible::highlightMoved(this);
}

void DropDownList::scrollToRow(int row, bool centred)
{
    const int shown = visibleRows();
    int top = m_scroll->value();
    if (centred)
        top = row - shown / 2;
    else if (row < top)
        top = row;
    else if (row >= top + shown)
        top = row - shown + 1;
    m_scroll->setValue(top); // the scroll bar keeps it within its range
}

void DropDownList::scrollToTop()
{
    m_scroll->setValue(0);
}

QRect DropDownList::rowsArea() const
{
    QRect area = contentsRect();
    if (!m_scroll->isHidden())
        area.setRight(m_scroll->geometry().left() - 1);
    return area;
}

QRect DropDownList::rowRect(int row) const
{
    const int offset = row - topRow();
    if (row < 0 || row >= rowCount() || offset < 0 || offset >= visibleRows())
        return {};
    const QRect area = rowsArea();
    return QRect(area.left(), area.top() + offset * m_rowHeight, area.width(), m_rowHeight);
}

int DropDownList::rowAt(QPoint position) const
{
    const QRect area = rowsArea();
    if (!area.contains(position))
        return -1;
    const int offset = (position.y() - area.top()) / m_rowHeight;
    if (offset >= visibleRows())
        return -1;
    const qint64 row = qint64(topRow()) + offset;
    return row < rowCount() ? int(row) : -1;
}

QColor DropDownList::highlightColour() const
{
    return fieldColours::selection(palette()).background;
}

QColor DropDownList::highlightedTextColour() const
{
    return fieldColours::selection(palette()).text;
}

QString DropDownList::rowText(int row) const
{
    return shownText::decodePrefix(m_items.codec(), m_items.at(row), shownText::kRowCharacters)
        .text;
}

void DropDownList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = rowsArea();
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setFont(font());
    const int count = rowCount();
    const int shown = visibleRows();
    for (int offset = 0; offset < shown; ++offset) {
        const qint64 row = qint64(topRow()) + offset;
        if (row >= count)
            break;
        const QRect line(area.left(), area.top() + offset * m_rowHeight, area.width(), m_rowHeight);
        if (!line.intersects(event->rect()))
            continue;
        const bool highlighted = row == m_currentRow;
        if (highlighted)
            painter.fillRect(line, highlightColour());
        painter.setPen(highlighted ? highlightedTextColour() : palette().color(QPalette::Text));
        painter.drawText(line.adjusted(kTextMargin, 0, -kTextMargin, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, rowText(int(row)));
    }
    painter.end();
    QFrame::paintEvent(event); // the frame, above the rows
}

void DropDownList::mousePressEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint())) {
        const int row = rowAt(event->position().toPoint());
        if (row >= 0)
            setCurrentRow(row);
        event->accept();
        return;
    }
    // Outside: QWidget closes a popup on it. The press then goes on to what it fell on, so that
    // a click on the menu bar, the other field or a button does what it would have done. Qt
    // does not pass it on everywhere (not on X11), so the list always does it itself; but for
    // a press on the drop button, which would open the list again.
    const QPoint global = event->globalPosition().toPoint();
    const bool onCloseOnlyArea =
        m_closeOnlyArea && m_closeOnlyArea->isVisible() &&
        m_closeOnlyArea->rect().contains(m_closeOnlyArea->mapFromGlobal(global));
    setAttribute(Qt::WA_NoMouseReplay, true);
    QFrame::mousePressEvent(event);
    if (!onCloseOnlyArea && !isVisible())
        passOn(*event);
}

void DropDownList::passOn(const QMouseEvent& press)
{
    const QPoint global = press.globalPosition().toPoint();
    QWidget* target = QApplication::widgetAt(global);
    if (!target || target->window() == this || QApplication::activeModalWidget())
        return;
    QWindow* window = target->window()->windowHandle();
    if (!window)
        return;
    // Sent to the window, as the window system would have, so that the widget under the pointer
    // gets it and the release that follows.
    const QPointF local = window->mapFromGlobal(press.globalPosition());
    auto* replay = new QMouseEvent(QEvent::MouseButtonPress, local, local, press.globalPosition(),
                                   press.button(), press.buttons(), press.modifiers());
    QCoreApplication::postEvent(window, replay);
}

void DropDownList::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    event->accept();
    if (row >= 0)
        emit rowClicked(row);
}

void DropDownList::mouseMoveEvent(QMouseEvent* event)
{
    // The row under the mouse is highlighted, as in any drop-down list.
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        setCurrentRow(row);
    event->accept();
}

void DropDownList::wheelEvent(QWheelEvent* event)
{
    if (m_scroll->isHidden()) {
        event->accept();
        return;
    }
    QApplication::sendEvent(m_scroll, event);
}

void DropDownList::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateScrollRange();
}

void DropDownList::showEvent(QShowEvent* event)
{
    updateScrollRange();
    QFrame::showEvent(event);
    fieldAccessible::listShownOrHidden(this, parentWidget());
}

void DropDownList::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    fieldAccessible::listShownOrHidden(this, parentWidget());
}

void DropDownList::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // The highlighted entry is said once the list has the keyboard.
    fieldAccessible::highlightMoved(this);
}

void DropDownList::updateScrollRange()
{
    const int count = rowCount();
    const QRect inside = contentsRect();
    const int shown = qMax(1, inside.height() / m_rowHeight);
    const bool needed = count > shown;
    if (needed) {
        const int width = m_scroll->sizeHint().width();
        m_scroll->setGeometry(inside.right() - width + 1, inside.top(), width, inside.height());
    }
    m_scroll->setVisible(needed);
    m_scroll->setPageStep(shown);
    m_scroll->setRange(0, qMax(0, count - shown));
}

void DropDownList::rowsRemoved(int first, int last)
{
    fieldAccessible::rowsChanged(this);
    if (m_currentRow >= first && m_currentRow <= last)
        m_currentRow = -1;
    else if (m_currentRow > last)
        m_currentRow -= last - first + 1;
    updateScrollRange();
    update();
}
