// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/LazyLayout.h"

#include "notes/EditorDocument.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Paragraphs that keep their lines while others are laid out; beyond that the oldest give them
// back, so paging through a whole document costs no more memory than showing its beginning.
constexpr std::size_t kKeptLayouts = 3000;
// An edit this small lays its paragraphs out at once, so the lines under the caret are right.
constexpr int kLaidOutAtOnce = 64;

// Line height by the block's line-height type, with lineHeight() read as percent for proportional,
// as extra distance for line-distance, and as a floor or fixed value otherwise: a natural 14 at
// proportional 150 gives 21, at minimum 18 gives 18.
qreal lineHeight(const QTextLine& line, const QTextBlockFormat& format)
{
    const qreal natural = line.height();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        return natural * format.lineHeight() / 100;
    case QTextBlockFormat::FixedHeight:
        return format.lineHeight();
    case QTextBlockFormat::MinimumHeight:
        return std::max(natural, format.lineHeight());
    case QTextBlockFormat::LineDistanceHeight:
        return natural + format.lineHeight();
    default:
        return natural;
    }
}

} // namespace

LazyLayout::LazyLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}

// Without a page width the layout takes 1 << 24 as its width, so a line practically never wraps.
qreal LazyLayout::width() const
{
    const qreal page = document()->pageSize().width();
    return page > 0 ? page : qreal(1 << 24);
}

// A paragraph not laid out yet is guessed from the default font's metrics, without its lines:
// width 800, margin 4 and character width 8 give 99 characters a line, so 200 characters (length
// 201 with the separator) make ceil(200 / 99) = 3 lines. An empty paragraph still counts as one
// line.
float LazyLayout::estimate(const QTextBlock& block) const
{
    const qreal room = width() - 2 * document()->documentMargin();
    const qreal perLine = std::max<qreal>(1, std::floor(room / m_charWidth));
    const qreal lines = std::max<qreal>(1, std::ceil((block.length() - 1) / perLine));
    return float(lines * m_lineHeight);
}

// Starts every paragraph over as an estimate, with line height and character width measured anew
// from the default font; the character width is at least 1, so estimate never divides by zero.
void LazyLayout::rebuildAll()
{
    const QFontMetricsF metrics(document()->defaultFont());
    m_lineHeight = metrics.height();
    m_charWidth = std::max<qreal>(1, metrics.averageCharWidth());
    // Lines laid out for another width must not outlive it: the caret's moves read them.
    for (const int number : m_laidOut) {
        const QTextBlock block = document()->findBlockByNumber(number);
        if (block.isValid() && block.layout() != nullptr)
            block.layout()->clearLayout();
    }
    // Heights and states are sized to the block count, and the loop stops there even if the blocks
    // run on.
    const int count = document()->blockCount();
    m_heights.assign(std::size_t(count), 0);
    m_states.assign(std::size_t(count), State::Estimated);
    m_laidOut.clear();
    int number = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && number < count;
         block = block.next())
        m_heights[std::size_t(number++)] = estimate(block);
    rebuildSums();
}

// Builds the Fenwick tree over m_heights in one pass: each entry adds its running sum to its
// parent i | (i + 1). For four heights, 0 goes into 1, 1 (now h0 + h1) into 3, and 2 into 3, so
// entry 3 holds h0 to h3.
void LazyLayout::rebuildSums() const
{
    const std::size_t count = m_heights.size();
    m_sums.assign(m_heights.begin(), m_heights.end());
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t parent = i | (i + 1);
        if (parent < count)
            m_sums[parent] += m_sums[i];
    }
}

// Replaces one paragraph's height and adds the difference to every tree entry covering it, walking
// up by i |= i + 1; an unchanged height sends no size signal.
void LazyLayout::setHeight(int number, float height) const
{
    const std::size_t index = std::size_t(number);
    const double change = double(height) - double(m_heights[index]);
    if (change == 0)
        return;
    m_heights[index] = height;
    for (std::size_t i = index; i < m_sums.size(); i |= i + 1)
        m_sums[i] += change;
    sizeChangedSoon();
}

// Top of paragraph `number`: the sum of the heights before it, gathered by clearing the lowest set
// bit each step. For 6 that is entry 5 (h4 + h5) then entry 3 (h0 to h3), plus the document
// margin.
qreal LazyLayout::topOf(int number) const
{
    double sum = 0;
    for (int i = number; i > 0; i &= i - 1)
        sum += m_sums[std::size_t(i - 1)];
    return document()->documentMargin() + sum;
}

// The margin counts once above (in topOf) and once again below.
qreal LazyLayout::totalHeight() const
{
    return topOf(int(m_heights.size())) + document()->documentMargin();
}

int LazyLayout::numberAt(qreal y) const
{
    // The last paragraph whose top is at or above y: the descent of a Fenwick tree.
    double left = y - document()->documentMargin();
    std::size_t position = 0;
    std::size_t step = 1;
    while (step * 2 <= m_sums.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        if (position + step <= m_sums.size() && m_sums[position + step - 1] <= left) {
            position += step;
            left -= m_sums[position - 1];
        }
    }
    // A y above the first paragraph gives 0 and one past the end gives the last paragraph; an
    // empty layout gives 0.
    return int(std::min(position, m_heights.empty() ? 0 : m_heights.size() - 1));
}

// Lays out one paragraph's lines for real, stacked from y 0 within the paragraph (draw offsets
// them by topOf), and puts the measured height in place of the estimate. Out-of-range numbers and
// paragraphs already laid out are left as they are.
void LazyLayout::ensureLaidOut(const QTextBlock& block, int number) const
{
    if (number < 0 || std::size_t(number) >= m_states.size() ||
        m_states[std::size_t(number)] == State::LaidOut)
        return;
    QTextLayout* layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(block.textDirection());
    option.setAlignment(QStyle::visualAlignment(block.textDirection(), format.alignment()));
    layout->setTextOption(option);

    // The pieces of a long paragraph show as one: space before and the first line's indent at its
    // first piece only, space after at its last.
    const bool continues = editorDocument::continuesParagraph(block);
    const QTextBlock next = block.next();
    const bool goesOn = next.isValid() && editorDocument::continuesParagraph(next);
    const qreal margin = document()->documentMargin();
    const qreal room = width() - 2 * margin - format.leftMargin() - format.rightMargin();
    qreal y = continues ? 0 : format.topMargin();
    bool first = !continues;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const qreal indent = first ? format.textIndent() : 0;
        line.setLeadingIncluded(true);
        // A line keeps a width of at least 1 even when margins and indent leave no room.
        line.setLineWidth(std::max<qreal>(1, room - indent));
        line.setPosition(QPointF(margin + format.leftMargin() + indent, y));
        y += lineHeight(line, format);
        first = false;
    }
    layout->endLayout();
    m_states[std::size_t(number)] = State::LaidOut;
    // A piece followed by another piece of the same paragraph gets no bottom margin, so the gap
    // shows only after the last piece.
    setHeight(number, float(y + (goesOn ? 0 : format.bottomMargin())));
    m_laidOut.push_back(number);
    // The list may grow to twice kKeptLayouts before it is cut back to kKeptLayouts, so the cut,
    // with its search for later entries, runs once per 3000 layouts and not on each.
    if (m_laidOut.size() > 2 * kKeptLayouts)
        giveBackLines();
}

// Clears the lines of the oldest entries but keeps their measured heights: the state Measured
// keeps the tops of the paragraphs after them exact, while ensureLaidOut still lays them out again
// when they are needed.
void LazyLayout::giveBackLines() const
{
    const std::size_t drop = m_laidOut.size() - kKeptLayouts;
    for (std::size_t i = 0; i < drop; ++i) {
        const int number = m_laidOut[i];
        if (std::size_t(number) >= m_states.size() ||
            m_states[std::size_t(number)] != State::LaidOut)
            continue;
        // Kept by a later entry: laid out again since.
        if (std::find(m_laidOut.begin() + qsizetype(drop), m_laidOut.end(), number) !=
            m_laidOut.end())
            continue;
        // In the middle of an edit the numbers may name no block yet.
        const QTextBlock block = document()->findBlockByNumber(number);
        if (block.isValid() && block.layout() != nullptr)
            block.layout()->clearLayout();
        m_states[std::size_t(number)] = State::Measured;
    }
    m_laidOut.erase(m_laidOut.begin(), m_laidOut.begin() + qsizetype(drop));
}

// Many height changes within one paint or edit bring a single documentSizeChanged, sent once
// control is back in the event loop; the flag keeps further timers from being queued meanwhile.
void LazyLayout::sizeChangedSoon() const
{
    if (m_sizeSignalDue)
        return;
    m_sizeSignalDue = true;
    auto* self = const_cast<LazyLayout*>(this);
    QTimer::singleShot(0, self, [self] {
        self->m_sizeSignalDue = false;
        emit self->documentSizeChanged(self->documentSize());
    });
}

// Maps the old paragraphs of an edit to the new ones by the change in block count: with 10
// paragraphs, Enter in paragraph 3 gives count 11, first 3, lastNew 4 and lastOld 4 - 1 = 3, so
// the one old entry becomes two estimated ones.
void LazyLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    const QTextDocument* doc = document();
    const int count = doc->blockCount();
    const QTextBlock firstBlock = doc->findBlock(from);
    const QTextBlock lastBlock = doc->findBlock(from + charsAdded);
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : 0;
    const int lastNew = lastBlock.isValid() ? lastBlock.blockNumber() : count - 1;
    const int lastOld = lastNew - (count - int(m_heights.size()));
    // Content inserted into an empty document, as a load does first, is taken as all new.
    const bool whole = from == 0 && charsRemoved == 0 && charsAdded >= doc->characterCount() - 1;
    // When the counts do not fit a range of the old entries, everything is estimated anew rather
    // than spliced.
    if (whole || m_heights.empty() || lastOld < first - 1 ||
        std::size_t(lastOld) >= m_heights.size()) {
        rebuildAll();
    } else {
        // The paragraphs from `first` to `lastOld` became those from `first` to `lastNew`.
        const auto begin = std::ptrdiff_t(first);
        m_heights.erase(m_heights.begin() + begin, m_heights.begin() + lastOld + 1);
        m_states.erase(m_states.begin() + begin, m_states.begin() + lastOld + 1);
        const std::size_t added = std::size_t(lastNew - first + 1);
        m_heights.insert(m_heights.begin() + begin, added, 0.0f);
        m_states.insert(m_states.begin() + begin, added, State::Estimated);
        QTextBlock block = firstBlock;
        for (int number = first; number <= lastNew && block.isValid();
             ++number, block = block.next())
            m_heights[std::size_t(number)] = estimate(block);
        rebuildSums();
        // The laid-out list keeps naming the same paragraphs: the changed ones leave it (they
        // are laid out anew), those after the change have moved.
        const int moved = lastNew - lastOld;
        std::erase_if(m_laidOut, [&](int number) { return number >= first && number <= lastOld; });
        for (int& number : m_laidOut) {
            if (number > lastOld)
                number += moved;
        }
        // An edit of fewer than 64 paragraphs is laid out now; a large paste stays estimated until
        // it is drawn.
        if (lastNew - first < kLaidOutAtOnce) {
            block = firstBlock;
            for (int number = first; number <= lastNew && block.isValid();
                 ++number, block = block.next())
                ensureLaidOut(block, number);
        }
    }
    sizeChangedSoon();
    emit update();
}

// Walks from the paragraph at the top of the clip, laying out each one it reaches, until a top
// lies below the clip; an invalid clip means the full width and an effectively unbounded height.
void LazyLayout::draw(QPainter* painter, const PaintContext& context)
{
    if (m_heights.empty())
        return;
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(0, 0, width(), 1e12);
    int number = numberAt(clip.top());
    QTextBlock block = document()->findBlockByNumber(number);
    const int cursor = context.cursorPosition;
    for (; block.isValid() && std::size_t(number) < m_heights.size();
         block = block.next(), ++number) {
        ensureLaidOut(block, number);
        const qreal top = topOf(number);
        if (top > clip.bottom())
            break;
        const int start = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        // Each selection is cut to this paragraph: a paragraph at 100 of length 50 and a selection
        // from 120 to 200 give from 20 and to 100, so a range starting at 20 of length 30.
        for (const Selection& selection : context.selections) {
            const int from = selection.cursor.selectionStart() - start;
            const int to = selection.cursor.selectionEnd() - start;
            if (from < length && to > 0 && to > from) {
                QTextLayout::FormatRange range;
                range.start = std::max(from, 0);
                range.length = std::min(to, length) - range.start;
                range.format = selection.format;
                selections.append(range);
            }
        }
        QTextLayout* layout = block.layout();
        const QPointF offset(0, top);
        layout->draw(painter, offset, selections, clip);
        // The length includes the block separator, so a caret at the end of the paragraph's text
        // is drawn here.
        if (cursor >= start && cursor < start + length)
            layout->drawCursor(painter, offset, cursor - start);
    }
}

// Finds the paragraph under the point, lays it out, and takes the first line whose bottom lies
// below the point, or the last line when the point is beneath them all.
int LazyLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    if (m_heights.empty())
        return -1;
    const int number = numberAt(point.y());
    const QTextBlock block = document()->findBlockByNumber(number);
    if (!block.isValid())
        return -1;
    ensureLaidOut(block, number);
    const QTextLayout* layout = block.layout();
    const QPointF local = point - QPointF(0, topOf(number));
    // A paragraph without lines answers its own start position.
    if (layout->lineCount() == 0)
        return block.position();
    QTextLine line = layout->lineAt(layout->lineCount() - 1);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine candidate = layout->lineAt(i);
        if (local.y() < candidate.y() + candidate.height()) {
            line = candidate;
            break;
        }
    }
    // An exact hit must fall on a line's text and not below the document.
    if (accuracy == Qt::ExactHit &&
        (!line.naturalTextRect().contains(local) || point.y() > totalHeight()))
        return -1;
    return block.position() + line.xToCursor(local.x());
}

// With no page width, the width is reported as 0 rather than the 1 << 24 used for layout.
QSizeF LazyLayout::documentSize() const
{
    return QSizeF(document()->pageSize().width() > 0 ? width() : 0, totalHeight());
}

// Every frame is given the whole document's rectangle.
QRectF LazyLayout::frameBoundingRect(QTextFrame*) const
{
    return QRectF(QPointF(0, 0), documentSize());
}

// Lays the paragraph out first, so the height returned is measured rather than estimated.
QRectF LazyLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid())
        return QRectF();
    const int number = block.blockNumber();
    if (number < 0 || std::size_t(number) >= m_heights.size())
        return QRectF();
    ensureLaidOut(block, number);
    return QRectF(0, topOf(number), width(), m_heights[std::size_t(number)]);
}

// Installs a LazyLayout only when the editor's document does not already use one, so a second call
// changes nothing.
void useLazyLayout(QTextEdit& editor)
{
    QTextDocument* document = editor.document();
    if (qobject_cast<LazyLayout*>(document->documentLayout()) == nullptr)
        document->setDocumentLayout(new LazyLayout(document));
}
