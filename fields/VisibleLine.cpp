// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/VisibleLine.h"

#include "fields/line/CaretStops.h"

#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace {

// A long text is laid out kWindow characters at a time; the caret is kept at least kMargin
// characters inside the window, so the view never reaches its edge before it moves along.
constexpr qsizetype kWindow = 4096;
// The window [8000, 12096) stays put while the caret is between 9024 and 11072; an edge at the
// text's start or end needs no margin, so the caret can reach either end of the text.
constexpr qsizetype kMargin = 1024;

// As a line edit shows them: characters with no glyph in most fonts are shown as blanks.
void blankUnprintable(QString& text)
{
    // Each character is replaced one for one, so positions in the piece keep their offsets from
    // the window's start.
    for (QChar& c : text) {
        if (caretStops::shownAsBlank(c))
            c = QChar(0x20);
    }
}

} // namespace

// Only a reference is kept: the string must outlive this object, and each change to it must be
// reported through reset or changed, or a layout not marked dirty keeps showing the old
// characters.
VisibleLine::VisibleLine(const QString& text) : m_text(text)
{
    m_layout.setCacheEnabled(true);
}

void VisibleLine::setFont(const QFont& font)
{
    m_font = font;
    m_dirty = true;
}

void VisibleLine::reset()
{
    m_direction = caretStops::direction(m_text);
    m_start = 0;
    // A long text starts with the window [0, 4096), or [0, 4095) when characters 4095 and 4096 are
    // the two halves of one surrogate pair.
    m_end = m_text.size() <= kWholeLine ? m_text.size() : snapped(kWindow);
    m_scroll = 0;
    m_dirty = true;
}

// In the window [8000, 12096), typing 3 characters at 10000 gives [8000, 12099), deleting 10 at
// 2000 gives [7990, 12086), and a change wholly after the window leaves it as it is.
void VisibleLine::changed(qsizetype position, qsizetype removed, qsizetype added)
{
    m_direction = caretStops::direction(m_text);
    m_dirty = true;
    const qsizetype length = m_text.size();
    if (length <= kWholeLine) {
        m_start = 0;
        m_end = length;
        return;
    }
    // The characters on either side of the change keep their places in the window.
    const qsizetype delta = added - removed;
    const qsizetype changeEnd = position + removed;
    if (changeEnd <= m_start) {
        m_start += delta;
        m_end += delta;
    } else if (position <= m_end) {
        m_end = changeEnd > m_end ? position + added : m_end + delta;
        m_start = std::min(m_start, position);
    }
    // The end is clamped first, so the start can be clamped against it and never pass it.
    m_end = snapped(std::clamp<qsizetype>(m_end, 0, length));
    m_start = snapped(std::clamp<qsizetype>(m_start, 0, m_end));
}

void VisibleLine::setPreedit(qsizetype position, const QString& preedit, qsizetype preeditCaret,
                             const QList<QTextLayout::FormatRange>& formats)
{
    m_preeditPosition = preedit.isEmpty() ? -1 : position;
    m_preedit = preedit;
    m_preeditCaret = preedit.isEmpty() ? 0 : preeditCaret;
    m_preeditFormats = formats;
    m_dirty = true;
}

void VisibleLine::scrollToShow(qsizetype caret, int width, Qt::Alignment alignment)
{
    windowAround(caret, width);
    layOut();
    const qsizetype length = m_text.size();
    const bool leftToRight = m_direction == Qt::LeftToRight;
    const bool leftIsTextEdge = leftToRight ? m_start == 0 : m_end == length;
    const bool rightIsTextEdge = leftToRight ? m_end == length : m_start == 0;
    // Rounded to whole pixels; the extra pixel in used leaves room for a caret after the last
    // character.
    const qreal caretX = qRound(layoutX(layoutCaret(caret)));
    const qreal used = qRound(m_layout.lineAt(0).naturalTextWidth()) + 1;
    // A negative scroll moves the text right: 50 pixels of text right-aligned in a 100-pixel view
    // give used 51 and scroll -48.
    if (leftIsTextEdge && rightIsTextEdge && used <= width) {
        // The whole text fits: placed by the alignment.
        if (alignment & Qt::AlignRight)
            m_scroll = used - width + 1;
        else if (alignment & Qt::AlignHCenter)
            m_scroll = qRound((used - width) / 2);
        else
            m_scroll = 0;
    } else if (caretX - m_scroll >= width) {
        // Caret x 250 in a view 100 wide gives scroll 151, so the caret lands on the last pixel,
        // 99.
        m_scroll = caretX - width + 1;
    } else if (caretX - m_scroll < 0) {
        m_scroll = caretX;
    } else if (rightIsTextEdge && used - m_scroll < width) {
        // The text's end is on screen with empty space after it: the text is pulled back to fill
        // the view.
        m_scroll = used - width + 1;
    } else if (leftIsTextEdge) {
        m_scroll = std::max<qreal>(0, m_scroll);
    }
}

qreal VisibleLine::xOf(qsizetype position) const
{
    layOut();
    return layoutX(toLayout(position)) - m_scroll;
}

qreal VisibleLine::caretX(qsizetype caret) const
{
    layOut();
    return layoutX(layoutCaret(caret)) - m_scroll;
}

qsizetype VisibleLine::positionAt(qreal x) const
{
    layOut();
    return fromLayout(
        m_layout.lineAt(0).xToCursor(x + m_scroll, QTextLine::CursorBetweenCharacters));
}

void VisibleLine::draw(QPainter& painter, QPointF origin, const Look& look) const
{
    layOut();
    QList<QTextLayout::FormatRange> selections;
    const qsizetype from = std::max(look.selectionStart, m_start);
    const qsizetype to = std::min(look.selectionEnd, m_end);
    if (from < to) {
        QTextLayout::FormatRange selection;
        selection.start = int(toLayout(from));
        selection.length = int(toLayout(to) - selection.start);
        selection.format.setBackground(look.highlight);
        selection.format.setForeground(look.highlightedText);
        selections.append(selection);
    }
    const QPointF topLeft(origin.x() - m_scroll, origin.y());
    m_layout.draw(&painter, topLeft, selections, look.area);
    if (look.caret >= 0)
        m_layout.drawCursor(&painter, topLeft, int(layoutCaret(look.caret)), look.caretWidth);
}

// Shaping covers only the window, plus any composed text, whose formats are shifted from its own
// start to its place in the window.
void VisibleLine::layOut() const
{
    if (!m_dirty)
        return;
    QString shown = m_text.mid(m_start, m_end - m_start);
    blankUnprintable(shown);
    m_layout.clearLayout();
    m_layout.setText(shown);
    m_layout.setFont(m_font);
    QTextOption option;
    option.setTextDirection(m_direction);
    // Trailing blanks count in the line's width, so a caret after them has a place of its own.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    if (preeditShown()) {
        const int at = int(m_preeditPosition - m_start);
        m_layout.setPreeditArea(at, m_preedit);
        for (QTextLayout::FormatRange range : m_preeditFormats) {
            range.start += at;
            formats.append(range);
        }
    } else {
        m_layout.setPreeditArea(-1, QString());
    }
    m_layout.setFormats(formats);
    m_layout.beginLayout();
    m_layout.createLine();
    m_layout.endLayout();
    m_dirty = false;
}

void VisibleLine::windowAround(qsizetype caret, int width)
{
    const qsizetype length = m_text.size();
    if (length <= kWholeLine) {
        if (m_start != 0 || m_end != length) {
            m_start = 0;
            m_end = length;
            m_dirty = true;
        }
        return;
    }
    // A window that changes grew past twice kWindow counts as outside, so it is cut back to
    // kWindow.
    const bool inside = caret >= (m_start == 0 ? 0 : m_start + kMargin) &&
                        caret <= (m_end == length ? length : m_end - kMargin) &&
                        m_end - m_start <= 2 * kWindow;
    if (inside)
        return;

    // The character at the view's left edge stays where it is, if the new window holds it. A
    // window that grew by a long paste is not laid out even once to find it: the caret jumps.
    qsizetype left = -1;
    qreal offset = 0;
    // The view's left edge is kept as a character plus the scroll's distance past that character's
    // x, so the view can be put back on it after the window moves.
    if (m_end - m_start <= 2 * kWindow) {
        layOut();
        left = positionAt(0);
        offset = m_scroll - layoutX(toLayout(left));
    }

    // Caret 50000 in a text of 100000 gives [47952, 52048); caret 99900 is clamped to [95904,
    // 100000).
    m_start = snapped(std::clamp<qsizetype>(caret - kWindow / 2, 0, length - kWindow));
    m_end = snapped(std::min(length, m_start + kWindow));
    m_dirty = true;
    layOut();
    if (left >= m_start && left <= m_end) {
        m_scroll = layoutX(toLayout(left)) + offset;
    } else {
        // A jump: the caret comes in at the side it went out of.
        const bool towardsRight = (caret > left) == (m_direction == Qt::LeftToRight);
        const qreal caretX = layoutX(toLayout(caret));
        m_scroll = towardsRight ? caretX - width : caretX;
    }
}

qsizetype VisibleLine::snapped(qsizetype position) const
{
    // A window never begins or ends between the halves of a surrogate pair.
    return caretStops::characterStart(m_text, position);
}

bool VisibleLine::preeditShown() const
{
    return m_preeditPosition >= m_start && m_preeditPosition <= m_end;
}

// A position equal to the composition's maps before the composed text, and a later one maps after
// it.
qsizetype VisibleLine::toLayout(qsizetype position) const
{
    const qsizetype inWindow = std::clamp(position, m_start, m_end) - m_start;
    const bool afterPreedit = preeditShown() && position > m_preeditPosition;
    return inWindow + (afterPreedit ? m_preedit.size() : 0);
}

// With three characters composed at layout place 5 in a window starting at 0, place 7 gives 5 and
// place 10 gives 7.
qsizetype VisibleLine::fromLayout(qsizetype layoutPosition) const
{
    if (preeditShown()) {
        const qsizetype preeditAt = m_preeditPosition - m_start;
        if (layoutPosition > preeditAt)
            layoutPosition = std::max(preeditAt, layoutPosition - m_preedit.size());
    }
    return m_start + layoutPosition;
}

// While the composition is shown, its caret offset is added: composing three characters at 5, with
// the caret after the second, puts caret 5 at layout place 7.
qsizetype VisibleLine::layoutCaret(qsizetype caret) const
{
    return toLayout(caret) + (preeditShown() ? m_preeditCaret : 0);
}

qreal VisibleLine::layoutX(qsizetype layoutPosition) const
{
    return m_layout.lineAt(0).cursorToX(int(layoutPosition));
}
