// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/RtfWriter.h"

#include "notes/CodePages.h"

#include <QHash>

#include <charconv>
#include <vector>

namespace rtfWriter {
namespace {

using richText::Alignment;
using richText::CharFormat;
using richText::Document;
using richText::Rgb;

// The code pages a run's text may be written in, most wanted first: the document's own comes
// first, so text it can hold never switches font entries.
constexpr int kCodePages[] = {1250, 1252, 1251, 1253, 1254, 1257, 1255, 1256, 1258, 874};

// Identifies one font-table entry: the same family used in two code pages gets two entries, each
// later written with its own \fcharset.
struct FontKey {
    QString family;
    int codePage;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};

// Hashes both fields so that QHash lookups in fontIndex match exactly what the defaulted
// operator== compares.
size_t qHash(const FontKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.family, key.codePage);
}

// A stretch of one run written in one code page.
struct Segment {
    // Half-open range [from, to) of UTF-16 indices into the run's text.
    qsizetype from, to;
    int codePage;
};

// Builds the body first and collects the fonts and colours it uses along the way; run() writes the
// font and colour tables ahead of the body only afterwards, once both are complete.
class Writer {
public:
    explicit Writer(const Document& document) : m_document(document) {}
    QByteArray run();

private:
    std::vector<Segment> segments(const QString& text) const;
    int fontIndex(const QString& family, int codePage);
    int colourIndex(Rgb colour);
    void writeBody();
    void writeSpacing(const richText::ParagraphSpacing& spacing);
    void writeText(QStringView text, const codePages::Encoder& encoder);

    const Document& m_document;
    QByteArray m_body;
    std::vector<FontKey> m_fonts;
    QHash<FontKey, int> m_fontIndex;
    std::vector<Rgb> m_colours;
    QHash<Rgb, int> m_colourIndex;
    // Parallel to kCodePages: m_encoders[i] encodes kCodePages[i], and segments relies on that
    // index match.
    std::vector<const codePages::Encoder*> m_encoders;
};

QByteArray number(int value)
{
    return QByteArray::number(value);
}

// Appends a control word with its number, without a temporary.
void appendWord(QByteArray& out, const char* word, int value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(word);
    out.append(digits, end - digits);
}

// Starts each run in kCodePages[0] and keeps the current page while it can hold the character;
// otherwise it switches to the first page in kCodePages order that can. For "aЖb": 'a' is ASCII,
// 'Ж' is not in 1250 or 1252 but is in 1251 (index 2), giving {0,1,1250} and {1,3,1251}. A
// character no page holds stays in the current segment and is written by writeText with '?' as its
// fallback.
std::vector<Segment> Writer::segments(const QString& text) const
{
    std::vector<Segment> result;
    std::size_t current = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || m_encoders[current]->byteFor(c) >= 0)
            continue;
        for (std::size_t other = 0; other < m_encoders.size(); ++other) {
            if (m_encoders[other]->byteFor(c) >= 0) {
                // Skips the empty segment that a switch at the very start of the text would
                // otherwise produce.
                if (i > start)
                    result.push_back(Segment{start, i, kCodePages[current]});
                start = i;
                current = other;
                break;
            }
        }
    }
    // Always pushed, so even empty text yields one segment {0,0,1250} and its formatting is still
    // written.
    result.push_back(Segment{start, text.size(), kCodePages[current]});
    return result;
}

// Indices count from 0 in order of first use, and run() writes the \fN entries in that same order.
int Writer::fontIndex(const QString& family, int codePage)
{
    const FontKey key{family, codePage};
    if (const auto found = m_fontIndex.constFind(key); found != m_fontIndex.cend())
        return *found;
    const int index = int(m_fonts.size());
    m_fonts.push_back(key);
    m_fontIndex.insert(key, index);
    return index;
}

// The colour table opens with an empty "auto" entry, so the size after the push is the index: the
// first colour gets 1.
int Writer::colourIndex(Rgb colour)
{
    if (const auto found = m_colourIndex.constFind(colour); found != m_colourIndex.cend())
        return *found;
    m_colours.push_back(colour);
    const int index = int(m_colours.size()); // entry 0 is "auto"
    m_colourIndex.insert(colour, index);
    return index;
}

void Writer::writeText(QStringView text, const codePages::Encoder& encoder)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // Printable ASCII is written as is, except backslash and braces, which RTF requires to be
        // escaped.
        if (c >= 0x20 && c < 0x80) {
            if (c == u'\\' || c == u'{' || c == u'}')
                m_body.append('\\');
            m_body.append(char(c));
            continue;
        }
        switch (c) {
        case u'\t':
            m_body.append("\\tab ");
            continue;
        case richText::kLineSeparator:
            m_body.append("\\line ");
            continue;
        case u'\xa0':
            m_body.append("\\~");
            continue;
        case u'\xad':
            m_body.append("\\-");
            continue;
        case u'\x2011':
            m_body.append("\\_");
            continue;
        default:
            break;
        }
        appendWord(m_body, "\\u", c > 0x7fff ? int(c) - 0x10000 : int(c));
        const int byte = encoder.byteFor(c);
        if (byte < 0) {
            m_body.append('?');
        } else {
            static const char kHex[] = "0123456789abcdef";
            m_body.append("\\'");
            m_body.append(kHex[byte >> 4]);
            m_body.append(kHex[byte & 15]);
        }
    }
}

void Writer::writeSpacing(const richText::ParagraphSpacing& spacing)
{
    const std::pair<const char*, int> words[] = {
        {"\\li", spacing.leftIndent},      {"\\ri", spacing.rightIndent},
        {"\\fi", spacing.firstLineIndent}, {"\\sb", spacing.spaceBefore},
        {"\\sa", spacing.spaceAfter},      {"\\sl", spacing.lineSpacing},
    };
    for (const auto& [word, value] : words) {
        if (value != 0)
            appendWord(m_body, word, value);
    }
    // \slmult goes out only together with \sl, because on its own it has nothing to qualify.
    if (spacing.lineSpacing != 0)
        appendWord(m_body, "\\slmult", spacing.lineMultiple ? 1 : 0);
}

void Writer::writeBody()
{
    qsizetype characters = 0;
    for (const richText::Paragraph& paragraph : m_document.paragraphs) {
        for (const richText::Run& run : paragraph.runs)
            characters += run.text.size() + 40;
    }
    // The size is only an estimate (text plus 40 bytes of control words per run, doubled) and
    // serves to avoid repeated regrowth.
    m_body.reserve(characters * 2);
    for (const richText::Paragraph& paragraph : m_document.paragraphs) {
        m_body.append("\\pard");
        switch (paragraph.alignment) {
        case Alignment::Left:
            m_body.append("\\ql");
            break;
        case Alignment::Center:
            m_body.append("\\qc");
            break;
        case Alignment::Right:
            m_body.append("\\qr");
            break;
        case Alignment::Justify:
            m_body.append("\\qj");
            break;
        }
        writeSpacing(paragraph.spacing);
        for (const richText::Run& run : paragraph.runs) {
            const CharFormat& format = run.format;
            for (const Segment& segment : segments(run.text)) {
                // \plain resets character formatting for each segment, so the full format is
                // written again and nothing is inherited from the previous run or segment.
                m_body.append("\\plain");
                if (!format.family.isEmpty())
                    appendWord(m_body, "\\f", fontIndex(format.family, segment.codePage));
                if (format.halfPoints > 0)
                    appendWord(m_body, "\\fs", format.halfPoints);
                if (format.bold)
                    m_body.append("\\b");
                if (format.italic)
                    m_body.append("\\i");
                if (format.underline)
                    m_body.append("\\ul");
                if (format.strikeOut)
                    m_body.append("\\strike");
                if (format.colour)
                    appendWord(m_body, "\\cf", colourIndex(*format.colour));
                if (format.background)
                    appendWord(m_body, "\\highlight", colourIndex(*format.background));
                // The space ends the last control word so that text starting with a letter or
                // digit is not read as part of it.
                m_body.append(' ');
                writeText(QStringView(run.text).sliced(segment.from, segment.to - segment.from),
                          codePages::encoder(segment.codePage));
            }
        }
        m_body.append("\\par\r\n");
    }
}

QByteArray Writer::run()
{
    // Must come before writeBody, because segments indexes m_encoders.
    for (const int codePage : kCodePages)
        m_encoders.push_back(&codePages::encoder(codePage));
    writeBody();

    QByteArray out;
    out.reserve(m_body.size() + 256 + qsizetype(m_fonts.size() + m_colours.size()) * 48);
    out.append("{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1\r\n{\\fonttbl");
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        out.append("{\\f" + number(int(i)) + "\\fnil\\fcharset" +
                   number(codePages::toCharset(m_fonts[i].codePage)) + ' ');
        // A font name is written in its own code page; what that cannot hold becomes "?".
        const codePages::Encoder& encoder = codePages::encoder(m_fonts[i].codePage);
        for (const QChar c : m_fonts[i].family) {
            const char16_t u = c.unicode();
            // These characters are dropped because ';' ends a font-table entry and braces or
            // backslashes would break the group.
            if (u == u';' || u == u'{' || u == u'}' || u == u'\\' || u < 0x20)
                continue;
            if (u < 0x80) {
                out.append(char(u));
            } else {
                const int byte = encoder.byteFor(u);
                out.append(byte < 0 ? QByteArray("?") : "\\'" + QByteArray::number(byte, 16));
            }
        }
        out.append(";}");
    }
    out.append("}\r\n{\\colortbl ;");
    for (const Rgb colour : m_colours) {
        // Rgb is packed as 0xRRGGBB, so 0xFF8000 gives \red255\green128\blue0.
        out.append("\\red" + number(int(colour >> 16 & 0xff)) + "\\green" +
                   number(int(colour >> 8 & 0xff)) + "\\blue" + number(int(colour & 0xff)) + ';');
    }
    out.append("}\r\n");
    out.append(m_body);
    out.append("}\r\n");
    return out;
}

} // namespace

// Uses a fresh Writer for each call; it holds only a reference to the document, which must outlive
// the call.
QByteArray write(const Document& document)
{
    return Writer(document).run();
}

} // namespace rtfWriter
