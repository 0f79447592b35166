#include "notes/RtfReader.h"

#include "notes/CodePages.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rtfReader {
namespace {

using richText::Alignment;
using richText::CharFormat;
using richText::Document;
using richText::Paragraph;
using richText::Rgb;

// Real documents nest a few dozen groups deep; far deeper is not a document.
constexpr int kMaxDepth = 1000;

enum class Destination { Text, Skip, FontTable, ColourTable };

struct State {
    Destination destination = Destination::Text;
    int font = -1;
    int halfPoints = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int colour = -1;
    int background = -1;
    Alignment alignment = Alignment::Left;
    int unicodeSkip = 1;
    bool fontEntryOpen = false; // inside the font table: an entry is being read
};

struct FormatKey {
    int font, halfPoints;
    bool bold, italic, underline, strikeOut;
    int colour, background;
    int tables;
    friend bool operator==(const FormatKey&, const FormatKey&) = default;
};

struct Font {
    QString family;
    int charset = -1;
};

// A control word compared with a literal of known length.
template <std::size_t N> bool is(QByteArrayView word, const char (&literal)[N])
{
    return word.size() == qsizetype(N - 1) && std::memcmp(word.data(), literal, N - 1) == 0;
}

// Destinations whose text is not part of the document.
bool isSkippedDestination(QByteArrayView word)
{
    static const QByteArrayView kSkipped[] = {
        "stylesheet",   "info",       "pict",       "object",
        "header",       "headerl",    "headerr",    "headerf",
        "footer",       "footerl",    "footerr",    "footerf",
        "footnote",     "annotation", "listtable",  "listoverridetable",
        "revtbl",       "rsidtbl",    "themedata",  "colorschememapping",
        "latentstyles", "datastore",  "xmlnstbl",   "filetbl",
        "fldinst",      "private",    "nonshppict", "userprops",
        "mmathPr",      "xe",         "tc",         "txe",
        "bkmkstart",    "bkmkend",    "template",   "docvar",
        "pgdsctbl",     "atnid",      "atnauthor",  "generator",
    };
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_data(bytes) {}
    std::optional<Document> run();

private:
    // Tokens
    void controlWord(QByteArrayView word, bool hasParameter, int parameter);
    void controlSymbol(char symbol);
    void textByte(char byte);
    void hexByte(int byte);

    // Text
    void flushBytes();
    void appendText(QStringView text);
    void appendChar(char16_t c) { appendText(QStringView(&c, 1)); }
    void endParagraph();
    CharFormat currentFormat() const;
    int currentCodePage() const;

    // Tables
    void finishFontEntry();
    void finishColourEntry();

    bool skipping() const { return m_pendingSkip > 0; }
    bool consumeSkip()
    {
        if (m_pendingSkip == 0)
            return false;
        --m_pendingSkip;
        return true;
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;

    std::vector<State> m_stack;
    State m_state;
    int m_ansiCodePage = 0;
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    std::vector<std::optional<Rgb>> m_colours;

    // The font table entry and colour being read.
    int m_entryFont = 0;
    int m_entryCharset = -1;
    QByteArray m_entryName;
    int m_red = -1, m_green = -1, m_blue = -1;

    int m_pendingSkip = 0; // characters of a \u fallback still to skip
    QByteArray m_bytes;    // text bytes not yet decoded, all in m_bytesCodePage
    int m_bytesCodePage = 0;
    const codePages::Decoder* m_decoder = nullptr;
    int m_decoderCodePage = 0;

    Document m_document;
    int m_tablesChanged = 0; // counts changes of the font and colour tables
    mutable std::optional<std::pair<FormatKey, CharFormat>> m_lastFormat;
};

std::optional<Document> Reader::run()
{
    const qsizetype size = m_data.size();
    const char* data = m_data.data();
    while (m_pos < size) {
        const char c = data[m_pos];
        if (c == '{') {
            ++m_pos;
            flushBytes();
            if (m_stack.size() >= kMaxDepth)
                return std::nullopt;
            m_stack.push_back(m_state);
            m_pendingSkip = 0;
        } else if (c == '}') {
            ++m_pos;
            flushBytes();
            if (m_state.destination == Destination::FontTable && m_state.fontEntryOpen)
                finishFontEntry();
            m_pendingSkip = 0;
            if (m_stack.empty())
                break; // the document's own group has closed; what follows is not read
            const bool leftFontEntry = m_state.destination == Destination::FontTable &&
                                       m_stack.back().destination == Destination::FontTable;
            m_state = m_stack.back();
            m_stack.pop_back();
            if (leftFontEntry)
                m_state.fontEntryOpen = false;
            if (m_stack.empty())
                break;
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= size)
                break;
            const char next = data[m_pos];
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
                const qsizetype start = m_pos;
                while (m_pos < size && ((data[m_pos] >= 'a' && data[m_pos] <= 'z') ||
                                        (data[m_pos] >= 'A' && data[m_pos] <= 'Z')))
                    ++m_pos;
                const QByteArrayView word = m_data.sliced(start, m_pos - start);
                bool negative = false;
                bool hasParameter = false;
                std::int64_t value = 0;
                if (m_pos < size && data[m_pos] == '-') {
                    negative = true;
                    ++m_pos;
                }
                while (m_pos < size && data[m_pos] >= '0' && data[m_pos] <= '9') {
                    hasParameter = true;
                    if (value < 100000000000LL)
                        value = value * 10 + (data[m_pos] - '0');
                    ++m_pos;
                }
                if (m_pos < size && data[m_pos] == ' ')
                    ++m_pos;
                value = std::clamp<std::int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
                controlWord(word, hasParameter, int(value));
            } else if (next == '\'') {
                ++m_pos;
                int byte = 0;
                int digits = 0;
                while (digits < 2 && m_pos < size) {
                    const char h = data[m_pos];
                    int v = -1;
                    if (h >= '0' && h <= '9')
                        v = h - '0';
                    else if (h >= 'a' && h <= 'f')
                        v = h - 'a' + 10;
                    else if (h >= 'A' && h <= 'F')
                        v = h - 'A' + 10;
                    if (v < 0)
                        break;
                    byte = byte * 16 + v;
                    ++digits;
                    ++m_pos;
                }
                if (digits > 0)
                    hexByte(byte);
            } else {
                ++m_pos;
                controlSymbol(next);
            }
        } else if (c == '\r' || c == '\n') {
            ++m_pos;
        } else if (m_state.destination == Destination::Skip) {
            ++m_pos;
        } else if (m_state.destination == Destination::Text && !skipping()) {
            // A stretch of plain text bytes goes in at once.
            const qsizetype start = m_pos;
            while (m_pos < size) {
                const char t = data[m_pos];
                if (t == '{' || t == '}' || t == '\\' || t == '\r' || t == '\n')
                    break;
                ++m_pos;
            }
            const int codePage = currentCodePage();
            if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
                flushBytes();
            m_bytesCodePage = codePage;
            m_bytes.append(m_data.sliced(start, m_pos - start));
        } else {
            ++m_pos;
            textByte(c);
        }
    }
    flushBytes();
    if (m_document.paragraphs.size() > 1 && m_document.paragraphs.back().runs.empty())
        m_document.paragraphs.pop_back(); // the last paragraph mark ends the text
    else
        m_document.paragraphs.back().alignment = m_state.alignment;
    m_document.normalise();
    return std::move(m_document);
}

void Reader::controlWord(QByteArrayView word, bool hasParameter, int parameter)
{
    if (is(word, "bin")) {
        // Binary data: never text, whatever group it stands in.
        flushBytes();
        const qsizetype length = hasParameter && parameter > 0 ? parameter : 0;
        m_pos += std::min<qsizetype>(length, m_data.size() - m_pos);
        return;
    }
    if (m_state.destination == Destination::Skip)
        return;
    if (consumeSkip())
        return;

    if (m_state.destination == Destination::FontTable) {
        if (is(word, "f")) {
            if (m_state.fontEntryOpen && !m_entryName.isEmpty())
                finishFontEntry();
            m_state.fontEntryOpen = true;
            m_entryFont = parameter;
            m_entryCharset = -1;
            m_entryName.clear();
        } else if (is(word, "fcharset")) {
            m_entryCharset = parameter;
        } else if (isSkippedDestination(word) || is(word, "panose") || is(word, "falt")) {
            m_state.destination = Destination::Skip;
        }
        return;
    }
    if (m_state.destination == Destination::ColourTable) {
        const int component = std::clamp(parameter, 0, 255);
        if (is(word, "red"))
            m_red = component;
        else if (is(word, "green"))
            m_green = component;
        else if (is(word, "blue"))
            m_blue = component;
        return;
    }

    // Text destination.
    const bool on = !hasParameter || parameter != 0;
    auto setFormat = [this](auto& field, auto value) {
        if (field != value) {
            flushBytes();
            field = value;
        }
    };
    if (is(word, "par") || is(word, "page") || is(word, "row")) {
        endParagraph();
    } else if (is(word, "line")) {
        appendChar(richText::kLineSeparator);
    } else if (is(word, "tab") || is(word, "cell")) {
        appendChar(u'\t');
    } else if (is(word, "b")) {
        setFormat(m_state.bold, on);
    } else if (is(word, "i")) {
        setFormat(m_state.italic, on);
    } else if (is(word, "ul") || is(word, "uld") || is(word, "uldb") || is(word, "ulw") ||
               is(word, "uldash") || is(word, "ulwave") || is(word, "ulth")) {
        setFormat(m_state.underline, on);
    } else if (is(word, "ulnone")) {
        setFormat(m_state.underline, false);
    } else if (is(word, "strike") || is(word, "striked")) {
        setFormat(m_state.strikeOut, on);
    } else if (is(word, "fs")) {
        setFormat(m_state.halfPoints, hasParameter ? std::clamp(parameter, 1, 3276) : 24);
    } else if (is(word, "f")) {
        setFormat(m_state.font, parameter);
    } else if (is(word, "cf")) {
        setFormat(m_state.colour, parameter);
    } else if (is(word, "highlight") || is(word, "cb") || is(word, "chcbpat")) {
        setFormat(m_state.background, parameter);
    } else if (is(word, "plain")) {
        flushBytes();
        m_state.font = m_defaultFont;
        m_state.halfPoints = 0;
        m_state.bold = m_state.italic = m_state.underline = m_state.strikeOut = false;
        m_state.colour = m_state.background = -1;
    } else if (is(word, "pard")) {
        m_state.alignment = Alignment::Left;
    } else if (is(word, "ql")) {
        m_state.alignment = Alignment::Left;
    } else if (is(word, "qc")) {
        m_state.alignment = Alignment::Center;
    } else if (is(word, "qr")) {
        m_state.alignment = Alignment::Right;
    } else if (is(word, "qj")) {
        m_state.alignment = Alignment::Justify;
    } else if (is(word, "u")) {
        if (hasParameter && parameter >= -32768 && parameter <= 65535) {
            const char16_t c = char16_t(parameter < 0 ? parameter + 65536 : parameter);
            appendChar(c);
        }
        m_pendingSkip = m_state.unicodeSkip;
    } else if (is(word, "uc")) {
        m_state.unicodeSkip = std::clamp(parameter, 0, 16);
    } else if (is(word, "ansicpg")) {
        m_ansiCodePage = parameter;
    } else if (is(word, "ansi")) {
        m_ansiCodePage = m_ansiCodePage ? m_ansiCodePage : codePages::kWindows1252;
    } else if (is(word, "mac")) {
        m_ansiCodePage = 10000;
    } else if (is(word, "pc")) {
        m_ansiCodePage = 437;
    } else if (is(word, "pca")) {
        m_ansiCodePage = 850;
    } else if (is(word, "deff")) {
        m_defaultFont = parameter;
        if (m_stack.size() <= 1)
            m_state.font = parameter;
    } else if (is(word, "fonttbl")) {
        flushBytes();
        m_state.destination = Destination::FontTable;
        m_state.fontEntryOpen = false;
    } else if (is(word, "colortbl")) {
        flushBytes();
        m_state.destination = Destination::ColourTable;
        m_colours.clear();
        ++m_tablesChanged;
        m_red = m_green = m_blue = -1;
    } else if (is(word, "emdash")) {
        appendChar(u'\x2014');
    } else if (is(word, "endash")) {
        appendChar(u'\x2013');
    } else if (is(word, "bullet")) {
        appendChar(u'\x2022');
    } else if (is(word, "lquote")) {
        appendChar(u'\x2018');
    } else if (is(word, "rquote")) {
        appendChar(u'\x2019');
    } else if (is(word, "ldblquote")) {
        appendChar(u'\x201c');
    } else if (is(word, "rdblquote")) {
        appendChar(u'\x201d');
    } else if (isSkippedDestination(word)) {
        flushBytes();
        m_state.destination = Destination::Skip;
    }
}

void Reader::controlSymbol(char symbol)
{
    if (m_state.destination == Destination::Skip)
        return;
    if (symbol == '*') {
        // An optional destination: this program knows none of them.
        flushBytes();
        m_state.destination = Destination::Skip;
        return;
    }
    if (consumeSkip())
        return;
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        textByte(symbol);
        break;
    case '~':
        appendChar(u'\xa0');
        break;
    case '-':
        appendChar(u'\xad');
        break;
    case '_':
        appendChar(u'\x2011');
        break;
    case '\r':
    case '\n':
        if (m_state.destination == Destination::Text)
            endParagraph();
        break;
    case '\t':
        appendChar(u'\t');
        break;
    default:
        break;
    }
}

void Reader::textByte(char byte)
{
    if (m_state.destination == Destination::Skip || consumeSkip())
        return;
    if (m_state.destination == Destination::FontTable) {
        if (byte == ';')
            finishFontEntry();
        else if (m_state.fontEntryOpen)
            m_entryName.append(byte);
        return;
    }
    if (m_state.destination == Destination::ColourTable) {
        if (byte == ';')
            finishColourEntry();
        return;
    }
    const int codePage = currentCodePage();
    if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = codePage;
    m_bytes.append(byte);
}

void Reader::hexByte(int byte)
{
    if (m_state.destination == Destination::Skip || consumeSkip())
        return;
    textByte(char(byte));
}

int Reader::currentCodePage() const
{
    if (const auto font = m_fonts.constFind(m_state.font); font != m_fonts.cend()) {
        if (const int codePage = codePages::fromCharset(font->charset))
            return codePage;
    }
    return m_ansiCodePage ? m_ansiCodePage : codePages::kWindows1252;
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    if (m_decoder == nullptr || m_decoderCodePage != m_bytesCodePage) {
        m_decoder = &codePages::decoder(m_bytesCodePage);
        m_decoderCodePage = m_bytesCodePage;
    }
    QString text;
    m_decoder->appendDecoded(m_bytes, text);
    m_bytes.clear();
    m_document.paragraphs.back().append(text, currentFormat());
}

void Reader::appendText(QStringView text)
{
    flushBytes();
    m_document.paragraphs.back().append(text, currentFormat());
}

void Reader::endParagraph()
{
    flushBytes();
    m_document.paragraphs.back().alignment = m_state.alignment;
    m_document.paragraphs.emplace_back();
}

CharFormat Reader::currentFormat() const
{
    // Most text comes in the format of the text before it.
    const FormatKey key{m_state.font,   m_state.halfPoints, m_state.bold,
                        m_state.italic, m_state.underline,  m_state.strikeOut,
                        m_state.colour, m_state.background, m_tablesChanged};
    if (m_lastFormat && key == m_lastFormat->first)
        return m_lastFormat->second;
    CharFormat format;
    if (const auto font = m_fonts.constFind(m_state.font); font != m_fonts.cend())
        format.family = font->family;
    format.halfPoints = m_state.halfPoints;
    format.bold = m_state.bold;
    format.italic = m_state.italic;
    format.underline = m_state.underline;
    format.strikeOut = m_state.strikeOut;
    if (m_state.colour > 0 && std::size_t(m_state.colour) < m_colours.size())
        format.colour = m_colours[std::size_t(m_state.colour)];
    if (m_state.background > 0 && std::size_t(m_state.background) < m_colours.size())
        format.background = m_colours[std::size_t(m_state.background)];
    m_lastFormat.emplace(key, format);
    return format;
}

void Reader::finishFontEntry()
{
    if (!m_state.fontEntryOpen)
        return;
    m_state.fontEntryOpen = false;
    int codePage = codePages::fromCharset(m_entryCharset);
    if (codePage == 0)
        codePage = m_ansiCodePage ? m_ansiCodePage : codePages::kWindows1252;
    QString family;
    codePages::decoder(codePage).appendDecoded(m_entryName, family);
    m_fonts.insert(m_entryFont, Font{family.trimmed(), m_entryCharset});
    ++m_tablesChanged;
    m_entryName.clear();
    m_entryCharset = -1;
}

void Reader::finishColourEntry()
{
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_colours.emplace_back(); // "auto"
    else
        m_colours.emplace_back(Rgb(std::max(m_red, 0)) << 16 | Rgb(std::max(m_green, 0)) << 8 |
                               Rgb(std::max(m_blue, 0)));
    m_red = m_green = m_blue = -1;
    ++m_tablesChanged;
    if (m_colours.size() > 65536)
        m_colours.pop_back(); // no document needs more; the table cannot grow for ever
}

} // namespace

bool looksLikeRtf(QByteArrayView bytes)
{
    return bytes.startsWith("{\\rtf");
}

std::optional<Document> read(QByteArrayView bytes)
{
    if (!looksLikeRtf(bytes))
        return std::nullopt;
    return Reader(bytes).run();
}

} // namespace rtfReader
