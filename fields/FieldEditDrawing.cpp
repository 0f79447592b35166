// SPDX-License-Identifier: GPL-3.0-or-later
// How the field's text box looks: its frame, text, selection and caret, its size and the caret's
// blinking.
#include "fields/FieldEdit.h"

#include "fields/FieldColours.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// The room a line edit leaves between its frame and its text.
constexpr int kHorizontalMargin = 2;
// Each margin is taken off both sides of the style's contents rectangle in textArea and added
// twice in sizeHint, so the text area and the size hint agree.
constexpr int kVerticalMargin = 1;

} // namespace

// Describes the widget to the style as a sunken line-edit frame with no extra features, so the
// style draws and measures it as it would a line edit. Every measurement below starts from this
// option.
void FieldEdit::initStyleOption(QStyleOptionFrame* option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    option->features = QStyleOptionFrame::None;
}

// The style's line-edit contents shrunk by the margins on all sides. For example, a 100x24
// contents rectangle at (3,3) gives 96x22 at (5,4).
QRect FieldEdit::textArea() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin,
                             -kVerticalMargin);
}

QRect FieldEdit::textLine() const
{
    const QRect area = textArea();
    const int height = fontMetrics().height();
    // The line is one font height tall and centred in the area, with any odd pixel put above. An
    // area 22 high at y 4 with a font 17 high gives (22-17+1)/2 = 3, so the line starts at y 7.
    return QRect(area.x(), area.y() + (area.height() - height + 1) / 2, area.width(), height);
}

qsizetype FieldEdit::positionAt(QPoint point) const
{
    return m_line.positionAt(point.x() - textArea().x());
}

// The caret's x widened by the cursor width on each side, so repainting this rectangle covers the
// caret however its x was rounded. An x of 40 with width 1 gives a 3-pixel strip starting at 39.
QRect FieldEdit::caretRect() const
{
    const QRect line = textLine();
    const int x = line.x() + qRound(m_line.caretX(m_model.caret()));
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    return QRect(x - width, line.y(), 2 * width + 1, line.height());
}

void FieldEdit::scrollToCaret()
{
    m_line.scrollToShow(m_model.caret(), textArea().width(),
                        QStyle::visualAlignment(m_line.direction(), Qt::AlignLeft));
}

void FieldEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QRect area = textArea();
    // Scrolled before drawing, so a caret that an edit moved out of view is drawn inside the text
    // area.
    scrollToCaret();
    painter.setClipRect(area);
    painter.setPen(palette().color(QPalette::Text));
    VisibleLine::Look look;
    look.area = area;
    look.selectionStart = m_model.selectionStart();
    look.selectionEnd = m_model.selectionEnd();
    // Seen on any background, the secondary field's highlight-coloured one included.
    const fieldColours::Selection selection = fieldColours::selection(palette());
    look.highlight = selection.background;
    look.highlightedText = selection.text;
    // While text is dragged over the text box, the caret shows where it would go.
    look.caret = m_dropCaret >= 0 ? m_dropCaret : m_caretShown && hasFocus() ? m_model.caret() : -1;
    look.caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    m_line.draw(painter, textLine().topLeft(), look);
}

void FieldEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scrollToCaret();
}

void FieldEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_line.setFont(font());
        scrollToCaret();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

QSize FieldEdit::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Room for 17 'x' characters and a font at least 14 high. A 7-pixel x and a 16-pixel font give
    // 123x18 before the style adds its frame.
    const int height = std::max(metrics.height(), 14) + 2 * kVerticalMargin;
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMargin;
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize FieldEdit::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int height = metrics.height() + std::max(2 * kVerticalMargin, metrics.leading());
    const int width = metrics.maxWidth();
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

void FieldEdit::restartBlinking()
{
    // The caret is shown at once on every restart. A period below 2, zero included, stops the
    // timer and leaves the caret steady; otherwise the caret toggles every half period, so 1000
    // gives a 500 ms timer.
    const int period = QApplication::cursorFlashTime();
    m_caretShown = true;
    if (hasFocus() && period >= 2)
        m_blink.start(period / 2, this);
    else
        m_blink.stop();
}

void FieldEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_blink.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Each toggle repaints only the caret's rectangle; timers other than the blink go on to
    // QWidget.
    m_caretShown = !m_caretShown;
    update(caretRect());
}
