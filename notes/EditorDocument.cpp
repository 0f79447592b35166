// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/EditorDocument.h"

#include "io/TextCodec.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace editorDocument {
namespace {

using richText::Alignment;

// Left, and any value outside the enumeration, ends as AlignLeft.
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

// The flags are tested in this order, so a set holding several horizontal flags reads as the first
// match. A set without center, right or justify reads as Left.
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

// Rounds to the nearest twip. One twip is 1/15 pixel and comes back as 1, and 10 pixels give 150
// twips.
int twips(qreal pixels)
{
    return int(std::lround(pixels * kTwipsPerPixel));
}

// A line of 240 twips in RTF's line spacing is one single line, 100 % to the editor.
constexpr qreal kTwipsPerPercent = 2.4;

// Default spacing leaves margins and line height unset, so the block keeps Qt's defaults. Line
// spacing has three forms. A multiple becomes a proportional height: 360 twips gives 150 %. A
// positive exact value becomes a minimum height, and a negative one a fixed height of its
// magnitude.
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

// Reverses toQt. A proportional 100 % stays as no line spacing, and 150 % gives 360 twips with
// lineMultiple. Minimum heights come back positive and fixed heights negative, so the kind of
// spacing survives a round trip.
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

// Only attributes that are set become properties. An empty family, a size of zero or less, or a
// missing colour leaves Qt's default. halfPoints 21 gives 10.5 points.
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
        // Each such character is replaced one for one, so the run keeps its length and stays in
        // its paragraph.
        if (u == u'\n' || u == u'\r' || u == u'\x2029' || u == u'\xfdd0' || u == u'\xfdd1')
            c = u' ';
    }
    return result;
}

std::optional<richText::Rgb> brushColour(const QTextCharFormat& format, int property)
{
    // An absent brush or NoBrush means no colour, so the run's colour stays unset. The mask drops
    // the alpha byte and keeps red, green and blue.
    if (!format.hasProperty(property))
        return std::nullopt;
    const QBrush brush = format.brushProperty(property);
    if (brush.style() == Qt::NoBrush)
        return std::nullopt;
    return richText::Rgb(brush.color().rgb() & 0xffffff);
}

// A run's format with its font resolved against the editor's, so it names family and size.
richText::CharFormat runFormat(const QTextCharFormat& format, const QFont& base)
{
    const QFont font = format.font().resolve(base);
    richText::CharFormat run;
    run.family = font.family();
    // A font sized in pixels has no point size, so pointSizeF() is not positive; its pixel size is
    // converted instead. 16 pixels give 24 half points.
    run.halfPoints = font.pointSizeF() > 0 ? int(std::lround(font.pointSizeF() * 2))
                                           : halfPointsForPixels(font.pixelSize());
    run.bold = font.bold();
    run.italic = font.italic();
    run.underline = font.underline();
    run.strikeOut = font.strikeOut();
    run.colour = brushColour(format, QTextFormat::ForegroundBrush);
    run.background = brushColour(format, QTextFormat::BackgroundBrush);
    return run;
}

// Marks the blocks that go on with the paragraph before them.
constexpr int kContinuation = QTextFormat::UserProperty + 30;

// Where to cut `text` when `room` characters fit in the block: after a space not too far back,
// so the seam falls where a line may end anyway, and never inside a surrogate pair.
qsizetype cutPoint(QStringView text, qsizetype room)
{
    // Looks back through at most 256 positions for a space. With room 100 and a space at index 89,
    // the cut is 90, so the space ends the first piece. With no space found, a high surrogate just
    // before the cut moves the cut back one.
    for (qsizetype i = room; i > 0 && i > room - 256; --i) {
        if (text[i - 1] == u' ')
            return i;
    }
    if (room > 0 && text[room - 1].isHighSurrogate())
        return room - 1;
    return room;
}

// Writes paragraphs at the end of a document in one edit, cutting long ones into pieces.
class BlockWriter {
public:
    // One edit block spans the whole write. m_length starts at the last block's text length
    // (length() counts the block separator), so text added to that block counts toward its piece
    // limit.
    explicit BlockWriter(QTextDocument& target) : m_cursor(&target)
    {
        m_cursor.movePosition(QTextCursor::End);
        m_cursor.beginEditBlock();
        m_length = m_cursor.block().length() - 1;
        m_format = m_cursor.blockFormat();
    }
    ~BlockWriter() { m_cursor.endEditBlock(); }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Starts a paragraph; the first of a document takes the block that is already there.
    void paragraph(const QTextBlockFormat& format, bool first)
    {
        // The document's last block is reused for the first paragraph, so no empty block is left
        // before it.
        if (first)
            m_cursor.setBlockFormat(format);
        else
            m_cursor.insertBlock(format, QTextCharFormat());
        // Remembered so that the pieces cut from this paragraph repeat its format.
        m_format = format;
        m_length = 0;
    }

    void text(QStringView text, const QTextCharFormat& format)
    {
        // Each pass fills the current block up to kDisplayPieceCharacters, cuts at cutPoint and
        // opens a marked continuation block with the paragraph's format. The loop then goes on
        // with the rest. A cut of 0, when the block is already full, only opens the new block.
        while (m_length + text.size() > kDisplayPieceCharacters) {
            const qsizetype cut = cutPoint(text, kDisplayPieceCharacters - m_length);
            if (cut > 0)
                m_cursor.insertText(text.first(cut).toString(), format);
            QTextBlockFormat piece = m_format;
            piece.setProperty(kContinuation, true);
            // The character format passed here becomes the new block's, so the text that follows
            // keeps the run's format.
            m_cursor.insertBlock(piece, format);
            m_length = 0;
            text = text.sliced(cut);
        }
        if (!text.isEmpty()) {
            m_cursor.insertText(text.toString(), format);
            m_length += text.size();
        }
    }

private:
    QTextCursor m_cursor;
    QTextBlockFormat m_format;
    qsizetype m_length = 0;
};

} // namespace

bool continuesParagraph(const QTextBlock& block)
{
    return block.blockFormat().boolProperty(kContinuation);
}

void cutLongBlocks(QTextDocument& document, int from, int to)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    int end = to;
    QTextBlock block = document.findBlock(from);
    // Only blocks that begin by `end` are visited. A block that began before `from` but reaches
    // into it is found by findBlock.
    while (block.isValid() && block.position() <= end) {
        if (block.length() - 1 <= kDisplayPieceCharacters) {
            block = block.next();
            continue;
        }
        // Only the head of the block is looked at: a block of megabytes is cut many times.
        cursor.setPosition(block.position());
        // Only the first kDisplayPieceCharacters characters are selected, so the text copied for
        // cutPoint stays small.
        cursor.setPosition(block.position() + kDisplayPieceCharacters, QTextCursor::KeepAnchor);
        const qsizetype cut = cutPoint(cursor.selectedText(), kDisplayPieceCharacters);
        QTextBlockFormat piece = block.blockFormat();
        piece.setProperty(kContinuation, true);
        cursor.setPosition(block.position() + int(cut));
        // The format at the cut starts the new block, so the rest keeps the text's format.
        cursor.insertBlock(piece, cursor.charFormat());
        // Each inserted block adds one separator character, so `end` moves on by one to keep
        // covering the same text.
        ++end;
        block = cursor.block(); // the rest, cut again while it is too long
    }
    cursor.endEditBlock();
}

// Walks from the last block back, so merging a piece never shifts blocks still to be visited.
// Deleting the character before a piece merges it into the block before it, which keeps its own
// format. A marked block with nothing before it cannot merge, so it only loses the mark.
void joinPieces(QTextDocument& document)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (QTextBlock block = document.lastBlock(); block.isValid();) {
        const QTextBlock previous = block.previous(); // the one a piece joins stays
        if (continuesParagraph(block)) {
            cursor.setPosition(block.position());
            if (previous.isValid())
                cursor.deletePreviousChar();
            else
                cursor.setBlockFormat(newParagraphFormat(block.blockFormat()));
        }
        block = previous;
    }
    cursor.endEditBlock();
}

// The format is taken by value, so the caller's format is left as it was.
QTextBlockFormat newParagraphFormat(QTextBlockFormat format)
{
    format.clearProperty(kContinuation);
    return format;
}

PlainText::PlainText(QByteArray text, const TextCodec& fieldsCodec, richText::Alignment align)
    : bytes(std::move(text)), codec(&fieldsCodec), alignment(align)
{
    // A UTF-8 byte-order mark is no text: it says how the rest is written.
    static const TextCodec utf8(TextCodec::Kind::Utf8);
    // `start` skips the three mark bytes. append treats the line that begins there as the
    // document's first paragraph. The UTF-8 codec is one static object shared by every PlainText.
    if (bytes.startsWith("\xef\xbb\xbf")) {
        start = 3;
        codec = &utf8;
    }
}

// Writes one paragraph per line from `first`, ending lines at CR LF, lone CR or lone LF, and asks
// `enough` after each line. It returns where the next call resumes, or the size when done. For
// "a\r\nb" from 0: line "a" ends at 1, start passes both break bytes to 3, then "b" ends at 4, the
// size. A text that ends in a break gets no empty paragraph after it.
qsizetype append(QTextDocument& target, const PlainText& text, qsizetype first,
                 const std::function<bool()>& enough)
{
    BlockWriter writer(target);
    QTextBlockFormat format;
    format.setAlignment(toQt(text.alignment));
    const QTextCharFormat plain;
    const char* data = text.bytes.constData();
    const qsizetype size = text.bytes.size();
    qsizetype start = first;
    for (;;) {
        qsizetype end = start;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        QString line = text.codec->decode(QByteArrayView(data + start, end - start));
        richText::normaliseText(line);
        // Only the line at text.start takes over the document's existing block; a resumed call
        // always opens new blocks.
        writer.paragraph(format, start == text.start);
        writer.text(line, plain);
        start = end;
        if (start < size && data[start] == '\r' && start + 1 < size && data[start + 1] == '\n')
            ++start;
        if (start < size)
            ++start;
        // A last line without its end still is a line; an empty file is one empty paragraph.
        if (start >= size || enough())
            return start;
    }
}

// For 16 pixels, 24 − 0.75 = 23.25, which rounds up to 24 half points, or 12 points.
int halfPointsForPixels(int pixels)
{
    // The smallest half-point size that Windows shows at this many pixels.
    return int(std::ceil(pixels * 1.5 - 0.75));
}

// Resumable like the plain-text append, it returns the index of the next paragraph. Only paragraph
// 0 takes over the existing block.
std::size_t append(QTextDocument& target, const richText::Document& document, std::size_t first,
                   const std::function<bool()>& enough)
{
    BlockWriter writer(target);
    std::size_t next = first;
    while (next < document.paragraphs.size()) {
        const richText::Paragraph& paragraph = document.paragraphs[next];
        writer.paragraph(toQt(paragraph), next == 0);
        for (const richText::Run& run : paragraph.runs)
            writer.text(asRunText(run.text), toQt(run.format));
        ++next;
        if (enough())
            break;
    }
    return next;
}

richText::Document read(const QTextDocument& source)
{
    Reader reader(source);
    // An unlimited budget reads every block in one call.
    reader.readFor(std::chrono::nanoseconds::max());
    return reader.take();
}

Reader::Reader(const QTextDocument& source)
    : m_base(source.defaultFont()), m_block(source.begin()), m_total(source.characterCount())
{
    // Emptied so that the first block always starts a paragraph of its own rather than joining one
    // already in the document.
    m_document.paragraphs.clear();
}

// Reads in groups of 64 blocks and stops once the budget has passed, so a call can run up to one
// group over it. It returns true when every block is read; further calls go on from m_block.
bool Reader::readFor(std::chrono::nanoseconds budget)
{
    QElapsedTimer timer;
    timer.start();
    // The clock is asked once every few blocks: a block is a few microseconds of work.
    constexpr int kBlocksBetweenLooks = 64;
    while (m_block.isValid()) {
        for (int i = 0; i < kBlocksBetweenLooks && m_block.isValid(); ++i) {
            readBlock();
            m_block = m_block.next();
        }
        if (std::chrono::nanoseconds(timer.nsecsElapsed()) >= budget)
            break;
    }
    return !m_block.isValid();
}

void Reader::readBlock()
{
    // A continuation block adds its runs to the previous paragraph, and the alignment and spacing
    // stay as its first piece set them.
    const bool goesOn = !m_document.paragraphs.empty() && continuesParagraph(m_block);
    if (!goesOn)
        m_document.paragraphs.emplace_back();
    richText::Paragraph& paragraph = m_document.paragraphs.back();
    if (!goesOn) {
        paragraph.alignment = fromQt(m_block.blockFormat().alignment());
        paragraph.spacing = spacingOf(m_block.blockFormat());
    }
    for (auto it = m_block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int index = fragment.charFormatIndex();
        // Run formats are cached by the document's format index, so runFormat, which resolves
        // fonts, runs once per distinct format.
        auto known = m_formats.constFind(index);
        if (known == m_formats.cend())
            known = m_formats.insert(index, runFormat(fragment.charFormat(), m_base));
        const richText::CharFormat& run = *known;
        QString text = fragment.text();
        text.remove(QChar::ObjectReplacementCharacter); // pictures are not kept
        paragraph.append(text, run);
    }
}

richText::Document Reader::take()
{
    // Normalised just before it is moved out. After take, the reader holds a moved-from document.
    m_document.normalise();
    return std::move(m_document);
}

qint64 Reader::done() const
{
    // Progress in characters: the position of the next block to read, or the total once every
    // block is read.
    return m_block.isValid() ? m_block.position() : m_total;
}

} // namespace editorDocument
