// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/EditorDocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace editorDocument {
namespace {

using richText::Alignment;

Qt::Alignment toQt(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Justify:
        return Qt::AlignJustify;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

Alignment fromQt(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return Alignment::Center;
    if (alignment & Qt::AlignRight)
        return Alignment::Right;
    if (alignment & Qt::AlignJustify)
        return Alignment::Justify;
    return Alignment::Left;
}

// The editor measures in pixels of 1/96 inch, RTF in twips of 1/1440: 15 twips a pixel, kept as
// a fraction so that every twip comes back.
constexpr qreal kTwipsPerPixel = 15;

qreal pixels(int twips)
{
    return twips / kTwipsPerPixel;
}

int twips(qreal pixels)
{
    return int(std::lround(pixels * kTwipsPerPixel));
}

// A line of 240 twips in RTF's line spacing is one single line, 100 % to the editor.
constexpr qreal kTwipsPerPercent = 2.4;

QTextBlockFormat toQt(const richText::Paragraph& paragraph)
{
    QTextBlockFormat block;
    block.setAlignment(toQt(paragraph.alignment));
    const richText::ParagraphSpacing& spacing = paragraph.spacing;
    if (spacing == richText::ParagraphSpacing{})
        return block;
    block.setLeftMargin(pixels(spacing.leftIndent));
    block.setRightMargin(pixels(spacing.rightIndent));
    block.setTextIndent(pixels(spacing.firstLineIndent));
    block.setTopMargin(pixels(spacing.spaceBefore));
    block.setBottomMargin(pixels(spacing.spaceAfter));
    if (spacing.lineSpacing != 0 && spacing.lineMultiple)
        block.setLineHeight(std::abs(spacing.lineSpacing) / kTwipsPerPercent,
                            QTextBlockFormat::ProportionalHeight);
    else if (spacing.lineSpacing > 0)
        block.setLineHeight(pixels(spacing.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (spacing.lineSpacing < 0)
        block.setLineHeight(pixels(-spacing.lineSpacing), QTextBlockFormat::FixedHeight);
    return block;
}

richText::ParagraphSpacing spacingOf(const QTextBlockFormat& block)
{
    richText::ParagraphSpacing spacing;
    spacing.leftIndent = twips(block.leftMargin());
    spacing.rightIndent = twips(block.rightMargin());
    spacing.firstLineIndent = twips(block.textIndent());
    spacing.spaceBefore = twips(block.topMargin());
    spacing.spaceAfter = twips(block.bottomMargin());
    switch (block.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (block.lineHeight() != 100) {
            spacing.lineSpacing = int(std::lround(block.lineHeight() * kTwipsPerPercent));
            spacing.lineMultiple = true;
        }
        break;
    case QTextBlockFormat::MinimumHeight:
        spacing.lineSpacing = twips(block.lineHeight());
        break;
    case QTextBlockFormat::FixedHeight:
        spacing.lineSpacing = -twips(block.lineHeight());
        break;
    default:
        break;
    }
    return spacing;
}

QTextCharFormat toQt(const richText::CharFormat& format)
{
    QTextCharFormat result;
    if (!format.family.isEmpty())
        result.setFontFamilies({format.family});
    if (format.halfPoints > 0)
        result.setFontPointSize(format.halfPoints / 2.0);
    if (format.bold)
        result.setFontWeight(QFont::Bold);
    if (format.italic)
        result.setFontItalic(true);
    if (format.underline)
        result.setFontUnderline(true);
    if (format.strikeOut)
        result.setFontStrikeOut(true);
    if (format.colour)
        result.setForeground(QColor(QRgb(*format.colour)));
    if (format.background)
        result.setBackground(QColor(QRgb(*format.background)));
    return result;
}

// Characters that would make blocks or frames of their own in a QTextDocument.
QString asRunText(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\x2029' || u == u'\xfdd0' || u == u'\xfdd1')
            c = u' ';
    }
    return result;
}

std::optional<richText::Rgb> brushColour(const QTextCharFormat& format, int property)
{
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    if (brush.style() == Qt::NoBrush)
        return std::nullopt;
    return richText::Rgb(brush.color().rgb() & 0xffffff);
}

} // namespace

int halfPointsForPixels(int pixels)
{
    // The smallest half-point size that Windows shows at this many pixels.
    return int(std::ceil(pixels * 1.5 - 0.75));
}

std::size_t append(QTextDocument& target, const richText::Document& document, std::size_t first,
                   const std::function<bool()>& enough)
{
    QTextCursor cursor(&target);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    std::size_t next = first;
    while (next < document.paragraphs.size()) {
        const richText::Paragraph& paragraph = document.paragraphs[next];
        const QTextBlockFormat block = toQt(paragraph);
        if (next == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, QTextCharFormat());
        for (const richText::Run& run : paragraph.runs)
            cursor.insertText(asRunText(run.text), toQt(run.format));
        ++next;
        if (enough())
            break;
    }
    cursor.endEditBlock();
    return next;
}

richText::Document read(const QTextDocument& source)
{
    const QFont base = source.defaultFont();
    richText::Document document;
    document.paragraphs.clear();
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        richText::Paragraph paragraph;
        paragraph.alignment = fromQt(block.blockFormat().alignment());
        paragraph.spacing = spacingOf(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QFont font = format.font().resolve(base);
            richText::CharFormat run;
            run.family = font.family();
            run.halfPoints = font.pointSizeF() > 0 ? int(std::lround(font.pointSizeF() * 2))
                                                   : halfPointsForPixels(font.pixelSize());
            run.bold = font.bold();
            run.italic = font.italic();
            run.underline = font.underline();
            run.strikeOut = font.strikeOut();
            run.colour = brushColour(format, QTextFormat::ForegroundBrush);
            run.background = brushColour(format, QTextFormat::BackgroundBrush);
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter); // pictures are not kept
            paragraph.append(text, run);
        }
        document.paragraphs.push_back(std::move(paragraph));
    }
    document.normalise();
    return document;
}

} // namespace editorDocument
