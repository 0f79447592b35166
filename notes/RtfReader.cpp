// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/RtfReader.h"

#include "notes/CodePages.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace rtfReader {
namespace {

using richText::Alignment;
using richText::CharFormat;
using richText::Document;
using richText::Rgb;

// Real documents nest a few dozen groups deep; far deeper is not a document.
constexpr int kMaxDepth = 1000;
// RTF's size where a document names none: 12 points.
constexpr int kDefaultHalfPoints = 24;

// This is where a group's text goes: Text goes into the document, Skip is discarded, and FontTable
// and ColourTable fill the reader's tables.
enum class Destination { Text, Skip, FontTable, ColourTable };

// Each group's state is pushed on '{' and restored on '}', so formats and destinations set inside
// a group end with it. `font`, `colour` and `background` are indices into the tables, with -1 for
// none.
struct State {
    Destination destination = Destination::Text;
    int font = -1;
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool hidden = false;
    int colour = -1;
    int background = -1;
    Alignment alignment = Alignment::Left;
    richText::ParagraphSpacing spacing;
    int unicodeSkip = 1;
    bool fontEntryOpen = false; // inside the font table: an entry is being read
};

// These are the state fields that decide a CharFormat, plus the table change count. A cached
// format is reused only while neither the state nor the tables have changed.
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
    // The list is searched linearly. It is consulted only for control words that no keyword table
    // knows.
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// A control word as read: its letters and its number, when it has one.
struct ControlWord {
    QByteArrayView word;
    bool hasParameter = false;
    int parameter = 0;

    // A style switch without a number, or with one other than 0, turns the style on.
    bool on() const { return !hasParameter || parameter != 0; }
};

class Reader;
// What a control word does in one destination; `argument` tells apart the words that share it.
using Action = void (Reader::*)(const ControlWord& word, int argument);

// A keyword table entry. One action serves several words through `argument`, for example setStyle
// with Bold or Italic.
struct Keyword {
    QByteArrayView word;
    Action action;
    int argument = 0;
};

// The character styles a style switch names, by index.
enum Style { Bold, Italic, Underline, StrikeOut, Hidden };

// The paragraph indents and spacings a control word sets, by index.
enum Spacing { LeftIndent, RightIndent, FirstLineIndent, SpaceBefore, SpaceAfter, LineSpacing };

// Reads one RTF byte array into a Document in a single pass. run() is called once per Reader.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_data(bytes) {}
    std::optional<Document> run();

private:
    // The keyword tables of the three destinations this reader reads.
    static const std::vector<Keyword>& textKeywords();
    static const std::vector<Keyword>& fontTableKeywords();
    static const std::vector<Keyword>& colourTableKeywords();

    // Readers of one token each; m_pos stands on its first byte.
    bool openGroup();  // false: the document is too deep
    bool closeGroup(); // false: the document's own group has closed
    void readControl();
    void readControlWord();
    void readHexEscape();
    void readText();

    // Tokens
    void controlWord(const ControlWord& word);
    void controlSymbol(char symbol);
    void textByte(char byte);
    void hexByte(int byte);

    // Actions of the keyword tables
    void paragraphMark(const ControlWord&, int);
    void insertCharacter(const ControlWord&, int character);
    void setStyle(const ControlWord& word, int style);
    void clearStyle(const ControlWord&, int style);
    void setSize(const ControlWord& word, int);
    void setFont(const ControlWord& word, int);
    void setColour(const ControlWord& word, int);
    void setBackground(const ControlWord& word, int);
    void plainCharacters(const ControlWord&, int);
    void setAlignment(const ControlWord&, int alignment);
    void resetParagraph(const ControlWord&, int);
    void setSpacing(const ControlWord& word, int which);
    void setLineMultiple(const ControlWord& word, int);
    void unicodeCharacter(const ControlWord& word, int);
    void setUnicodeSkip(const ControlWord& word, int);
    void setAnsiCodePage(const ControlWord& word, int);
    void declareAnsi(const ControlWord&, int);
    void setCodePage(const ControlWord&, int codePage);
    void setDefaultFont(const ControlWord& word, int);
    void beginFontTable(const ControlWord&, int);
    void beginColourTable(const ControlWord&, int);
    void skipDestination(const ControlWord&, int);
    void beginFontEntry(const ControlWord& word, int);
    void setFontCharset(const ControlWord& word, int);
    void setColourComponent(const ControlWord& word, int component);

    // Changes a character format field, ending the text run before it when the value differs.
    template <typename T> void change(T& field, T value)
    {
        // The pending bytes are decoded before the field changes, so they keep the old format. For
        // example, "a\b b" gives a plain "a" run and a bold "b" run.
        if (field != value) {
            flushBytes();
            field = value;
        }
    }

    // Text
    // Decodes the text bytes read so far; a double-byte character whose second byte has not
    // come yet waits for it, unless the text ends here (Whole).
    enum class Flush { KeepSplitCharacter, Whole };
    void flushBytes(Flush mode = Flush::KeepSplitCharacter);
    void addTextBytes(QByteArrayView bytes);
    void addDecoded(QStringView text);
    void appendText(QStringView text);
    void appendChar(char16_t c) { appendText(QStringView(&c, 1)); }
    void endParagraph();
    // The paragraph format is taken when the paragraph ends, so the state at its mark decides the
    // format, not the state at its start.
    void takeParagraphFormat(richText::Paragraph& paragraph) const
    {
        paragraph.alignment = m_state.alignment;
        paragraph.spacing = m_state.spacing;
    }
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

    // Group states saved by openGroup. Its size is the nesting depth.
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
    int m_rgb[3] = {-1, -1, -1};

    int m_pendingSkip = 0; // characters of a \u fallback still to skip
    // Bytes are held back so that a double-byte character split across two escapes or stretches
    // can be decoded whole.
    QByteArray m_bytes;    // text bytes not yet decoded, all in m_bytesCodePage
    int m_bytesCodePage = 0;
    // The decoder is looked up again only when the code page of the pending bytes changes.
    const codePages::Decoder* m_decoder = nullptr;
    int m_decoderCodePage = 0;

    // Starts with one empty paragraph, so back() always has a paragraph to append to.
    Document m_document;
    int m_tablesChanged = 0; // counts changes of the font and colour tables
    // The last key and the format built from it, kept so that consecutive text in one format does
    // not rebuild it.
    mutable std::optional<std::pair<FormatKey, CharFormat>> m_lastFormat;
};

// Sorted once, so that a control word is found by halving.
std::vector<Keyword> sortedTable(std::initializer_list<Keyword> keywords)
{
    // Sorted by the words' byte order, which is the order find's lower_bound relies on.
    std::vector<Keyword> table(keywords);
    std::sort(table.begin(), table.end(),
              [](const Keyword& a, const Keyword& b) { return a.word < b.word; });
    return table;
}

const Keyword* find(const std::vector<Keyword>& table, QByteArrayView word)
{
    // Returns null for a word that is absent; a word that is only a prefix of another does not
    // match.
    const auto it = std::lower_bound(table.begin(), table.end(), word,
                                     [](const Keyword& k, QByteArrayView w) { return k.word < w; });
    return it != table.end() && it->word == word ? &*it : nullptr;
}

const std::vector<Keyword>& Reader::textKeywords()
{
    // \page, \sect and \row end a paragraph as \par does, and \cell becomes a tab.
    static const std::vector<Keyword> kTable = sortedTable({
        {"par", &Reader::paragraphMark},
        {"page", &Reader::paragraphMark},
        {"sect", &Reader::paragraphMark},
        {"row", &Reader::paragraphMark},
        {"line", &Reader::insertCharacter, richText::kLineSeparator},
        {"tab", &Reader::insertCharacter, u'\t'},
        {"cell", &Reader::insertCharacter, u'\t'},
        {"emdash", &Reader::insertCharacter, u'\x2014'},
        {"endash", &Reader::insertCharacter, u'\x2013'},
        {"bullet", &Reader::insertCharacter, u'\x2022'},
        {"lquote", &Reader::insertCharacter, u'\x2018'},
        {"rquote", &Reader::insertCharacter, u'\x2019'},
        {"ldblquote", &Reader::insertCharacter, u'\x201c'},
        {"rdblquote", &Reader::insertCharacter, u'\x201d'},
        {"b", &Reader::setStyle, Bold},
        {"i", &Reader::setStyle, Italic},
        {"ul", &Reader::setStyle, Underline},
        {"uld", &Reader::setStyle, Underline},
        {"uldb", &Reader::setStyle, Underline},
        {"ulw", &Reader::setStyle, Underline},
        {"uldash", &Reader::setStyle, Underline},
        {"ulwave", &Reader::setStyle, Underline},
        {"ulth", &Reader::setStyle, Underline},
        {"ulnone", &Reader::clearStyle, Underline},
        {"strike", &Reader::setStyle, StrikeOut},
        {"striked", &Reader::setStyle, StrikeOut},
        {"v", &Reader::setStyle, Hidden},
        {"fs", &Reader::setSize},
        {"f", &Reader::setFont},
        {"cf", &Reader::setColour},
        {"highlight", &Reader::setBackground},
        {"cb", &Reader::setBackground},
        {"chcbpat", &Reader::setBackground},
        {"plain", &Reader::plainCharacters},
        {"pard", &Reader::resetParagraph},
        {"li", &Reader::setSpacing, LeftIndent},
        {"lin", &Reader::setSpacing, LeftIndent},
        {"ri", &Reader::setSpacing, RightIndent},
        {"rin", &Reader::setSpacing, RightIndent},
        {"fi", &Reader::setSpacing, FirstLineIndent},
        {"sb", &Reader::setSpacing, SpaceBefore},
        {"sa", &Reader::setSpacing, SpaceAfter},
        {"sl", &Reader::setSpacing, LineSpacing},
        {"slmult", &Reader::setLineMultiple},
        {"ql", &Reader::setAlignment, int(Alignment::Left)},
        {"qc", &Reader::setAlignment, int(Alignment::Center)},
        {"qr", &Reader::setAlignment, int(Alignment::Right)},
        {"qj", &Reader::setAlignment, int(Alignment::Justify)},
        {"u", &Reader::unicodeCharacter},
        {"uc", &Reader::setUnicodeSkip},
        {"ansicpg", &Reader::setAnsiCodePage},
        {"ansi", &Reader::declareAnsi},
        {"mac", &Reader::setCodePage, 10000},
        {"pc", &Reader::setCodePage, 437},
        {"pca", &Reader::setCodePage, 850},
        {"deff", &Reader::setDefaultFont},
        {"fonttbl", &Reader::beginFontTable},
        {"colortbl", &Reader::beginColourTable},
    });
    return kTable;
}

const std::vector<Keyword>& Reader::fontTableKeywords()
{
    // \panose and \falt send the rest of their group to Skip, so their text does not join the
    // font's name.
    static const std::vector<Keyword> kTable = sortedTable({
        {"f", &Reader::beginFontEntry},
        {"fcharset", &Reader::setFontCharset},
        {"panose", &Reader::skipDestination},
        {"falt", &Reader::skipDestination},
    });
    return kTable;
}

const std::vector<Keyword>& Reader::colourTableKeywords()
{
    static const std::vector<Keyword> kTable = sortedTable({
        {"red", &Reader::setColourComponent, 0},
        {"green", &Reader::setColourComponent, 1},
        {"blue", &Reader::setColourComponent, 2},
    });
    return kTable;
}

std::optional<Document> Reader::run()
{
    while (m_pos < m_data.size()) {
        switch (m_data[m_pos]) {
        case '{':
            // A nesting deeper than kMaxDepth makes the whole read give nothing, and the bytes are
            // then loaded as plain text.
            if (!openGroup())
                return std::nullopt;
            break;
        case '}':
            // A false return means the outermost group has closed or a stray '}' was met with no
            // group open. Reading stops there.
            if (!closeGroup())
                m_pos = m_data.size(); // what follows the document's group is not read
            break;
        case '\\':
            readControl();
            break;
        // Bare line ends in RTF are not text. Only a backslash before one makes it a paragraph
        // mark.
        case '\r':
        case '\n':
            ++m_pos;
            break;
        default:
            readText();
            break;
        }
    }
    // Bytes still pending at the end are decoded now; half a character becomes U+FFFD.
    flushBytes(Flush::Whole);
    // "{\rtf1 a\par}" leaves an empty paragraph after the mark, and it is dropped; "a" already
    // took its format at \par. A last paragraph without a mark takes the state as it stands at the
    // end.
    if (m_document.paragraphs.size() > 1 && m_document.paragraphs.back().runs.empty())
        m_document.paragraphs.pop_back(); // the last paragraph mark ends the text
    else
        takeParagraphFormat(m_document.paragraphs.back());
    m_document.normalise();
    return std::move(m_document);
}

bool Reader::openGroup()
{
    ++m_pos;
    // Pending bytes are decoded in the enclosing group's format before the new group can change
    // it.
    flushBytes();
    if (m_stack.size() >= kMaxDepth)
        return false;
    m_stack.push_back(m_state);
    m_pendingSkip = 0;
    return true;
}

bool Reader::closeGroup()
{
    ++m_pos;
    flushBytes();
    // An entry still open when its group closes is finished even without its ';'.
    if (m_state.destination == Destination::FontTable && m_state.fontEntryOpen)
        finishFontEntry();
    m_pendingSkip = 0;
    // The first '{' pushed the state from before the document. Closing down to it keeps the
    // current state for the last paragraph.
    if (m_stack.size() <= 1)
        return false; // the document's group: its state is the last paragraph's
    // Closing a group nested inside the font table restores the table's state, which may say an
    // entry is open. The entry just finished is kept closed.
    const bool leftFontEntry = m_state.destination == Destination::FontTable &&
                               m_stack.back().destination == Destination::FontTable;
    m_state = m_stack.back();
    m_stack.pop_back();
    if (leftFontEntry)
        m_state.fontEntryOpen = false;
    return true;
}

// Only ASCII letters form control words; bytes with the high bit set are not letters.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void Reader::readControl()
{
    ++m_pos;
    // A backslash as the last byte is ignored.
    if (m_pos >= m_data.size())
        return;
    const char next = m_data[m_pos];
    if (isLetter(next)) {
        readControlWord();
    } else if (next == '\'') {
        readHexEscape();
    } else {
        ++m_pos;
        controlSymbol(next);
    }
}

// The word's letters run up to the first non-letter. An optional '-' and digits then form its
// parameter, and one space after them belongs to the word.
void Reader::readControlWord()
{
    const qsizetype size = m_data.size();
    const qsizetype start = m_pos;
    while (m_pos < size && isLetter(m_data[m_pos]))
        ++m_pos;
    ControlWord word;
    word.word = m_data.sliced(start, m_pos - start);
    bool negative = false;
    std::int64_t value = 0;
    if (m_pos < size && m_data[m_pos] == '-') {
        negative = true;
        ++m_pos;
    }
    while (m_pos < size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
        word.hasParameter = true;
        // Digits past 1e11 are read but no longer change the value, so it cannot overflow before
        // it is clamped to the int range. "\fs99999999999999" gives INT32_MAX.
        if (value < 100000000000LL)
            value = value * 10 + (m_data[m_pos] - '0');
        ++m_pos;
    }
    if (m_pos < size && m_data[m_pos] == ' ')
        ++m_pos;
    // A lone '-' without digits gives parameter 0 and hasParameter false.
    word.parameter = int(std::clamp<std::int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
    controlWord(word);
}

int hexDigit(char h)
{
    if (h >= '0' && h <= '9')
        return h - '0';
    if (h >= 'a' && h <= 'f')
        return h - 'a' + 10;
    if (h >= 'A' && h <= 'F')
        return h - 'A' + 10;
    return -1;
}

// Up to two hex digits are read. "\'4z" gives byte 4 and leaves the "z" as text, and "\'" with no
// digit adds nothing.
void Reader::readHexEscape()
{
    ++m_pos;
    int byte = 0;
    int digits = 0;
    for (; digits < 2 && m_pos < m_data.size(); ++digits, ++m_pos) {
        const int value = hexDigit(m_data[m_pos]);
        if (value < 0)
            break;
        byte = byte * 16 + value;
    }
    if (digits > 0)
        hexByte(byte);
}

void Reader::readText()
{
    const qsizetype size = m_data.size();
    const char* data = m_data.data();
    // Skipped text is passed over one byte at a time, leaving braces and backslashes to run so
    // that the group depth stays right.
    if (m_state.destination == Destination::Skip) {
        ++m_pos;
    } else if (m_state.destination == Destination::Text && !skipping()) {
        // A stretch of plain text bytes goes in at once.
        const qsizetype start = m_pos;
        // The stretch ends at every byte that run handles itself, including bare line ends.
        while (m_pos < size) {
            const char t = data[m_pos];
            if (t == '{' || t == '}' || t == '\\' || t == '\r' || t == '\n')
                break;
            ++m_pos;
        }
        addTextBytes(m_data.sliced(start, m_pos - start));
    } else {
        // Table text and text under a pending skip go byte by byte, so each byte is counted or
        // checked for ';'.
        textByte(data[m_pos++]);
    }
}

void Reader::controlWord(const ControlWord& word)
{
    // \bin is handled before the destination checks, because its bytes must be stepped over even
    // in skipped groups or a brace among them would be read as one. The length is clamped to the
    // data's end.
    if (word.word == "bin") {
        // Binary data: never text, whatever group it stands in.
        flushBytes();
        const qsizetype length = word.hasParameter && word.parameter > 0 ? word.parameter : 0;
        m_pos += std::min<qsizetype>(length, m_data.size() - m_pos);
        return;
    }
    if (m_state.destination == Destination::Skip)
        return;
    if (consumeSkip())
        return;
    switch (m_state.destination) {
    case Destination::Text:
        // Unknown words are ignored unless they open a destination whose text must not show. The
        // colour table does not check for such destinations.
        if (const Keyword* keyword = find(textKeywords(), word.word))
            (this->*keyword->action)(word, keyword->argument);
        else if (isSkippedDestination(word.word))
            skipDestination(word, 0);
        break;
    case Destination::FontTable:
        if (const Keyword* keyword = find(fontTableKeywords(), word.word))
            (this->*keyword->action)(word, keyword->argument);
        else if (isSkippedDestination(word.word))
            skipDestination(word, 0);
        break;
    case Destination::ColourTable:
        if (const Keyword* keyword = find(colourTableKeywords(), word.word))
            (this->*keyword->action)(word, keyword->argument);
        break;
    case Destination::Skip:
        break;
    }
}

void Reader::paragraphMark(const ControlWord&, int)
{
    endParagraph();
}

void Reader::insertCharacter(const ControlWord&, int character)
{
    appendChar(char16_t(character));
}

bool& styleOf(State& state, int style)
{
    // Returns a reference to the flag the index names; Hidden and any other index give the hidden
    // flag.
    switch (Style(style)) {
    case Bold:
        return state.bold;
    case Italic:
        return state.italic;
    case Underline:
        return state.underline;
    case StrikeOut:
        return state.strikeOut;
    case Hidden:
        break;
    }
    return state.hidden;
}

void Reader::setStyle(const ControlWord& word, int style)
{
    // "\b" and "\b1" turn bold on, and "\b0" turns it off.
    change(styleOf(m_state, style), word.on());
}

void Reader::clearStyle(const ControlWord&, int style)
{
    change(styleOf(m_state, style), false);
}

void Reader::setSize(const ControlWord& word, int)
{
    // A size without a number resets to 12 points. Otherwise it is clamped to 1..3276 half points,
    // so "\fs0" gives half a point.
    change(m_state.halfPoints,
           word.hasParameter ? std::clamp(word.parameter, 1, 3276) : kDefaultHalfPoints);
}

void Reader::setFont(const ControlWord& word, int)
{
    // A \f without a number selects font 0.
    change(m_state.font, word.parameter);
}

void Reader::setColour(const ControlWord& word, int)
{
    change(m_state.colour, word.parameter);
}

void Reader::setBackground(const ControlWord& word, int)
{
    // \highlight, \cb and \chcbpat all set the same colour table index for the highlight.
    change(m_state.background, word.parameter);
}

void Reader::plainCharacters(const ControlWord&, int)
{
    // The flush is unconditional here, since the reset usually changes several fields at once.
    flushBytes();
    m_state.font = m_defaultFont;
    m_state.halfPoints = kDefaultHalfPoints;
    m_state.bold = m_state.italic = m_state.underline = m_state.strikeOut = false;
    m_state.hidden = false;
    m_state.colour = m_state.background = -1;
}

void Reader::setAlignment(const ControlWord&, int alignment)
{
    // No flush is needed, because the paragraph format is only taken when the paragraph ends.
    m_state.alignment = Alignment(alignment);
}

void Reader::resetParagraph(const ControlWord&, int)
{
    m_state.alignment = Alignment::Left;
    m_state.spacing = richText::ParagraphSpacing{};
}

void Reader::setSpacing(const ControlWord& word, int which)
{
    using richText::kMaxTwips;
    richText::ParagraphSpacing& spacing = m_state.spacing;
    // Values are clamped to the kept range, so "\li50000" gives 31680. The spacing before and
    // after a paragraph is also kept at 0 or more, so "\sb-100" gives 0.
    const int value = std::clamp(word.parameter, -kMaxTwips, kMaxTwips);
    switch (Spacing(which)) {
    case LeftIndent:
        spacing.leftIndent = value;
        break;
    case RightIndent:
        spacing.rightIndent = value;
        break;
    case FirstLineIndent:
        spacing.firstLineIndent = value;
        break;
    case SpaceBefore:
        spacing.spaceBefore = std::max(value, 0);
        break;
    case SpaceAfter:
        spacing.spaceAfter = std::max(value, 0);
        break;
    case LineSpacing:
        spacing.lineSpacing = value;
        break;
    }
}

void Reader::setLineMultiple(const ControlWord& word, int)
{
    m_state.spacing.lineMultiple = word.on();
}

void Reader::unicodeCharacter(const ControlWord& word, int)
{
    if (word.hasParameter && word.parameter >= -32768 && word.parameter <= 65535)
        appendChar(char16_t(word.parameter < 0 ? word.parameter + 65536 : word.parameter));
    m_pendingSkip = m_state.unicodeSkip;
}

void Reader::setUnicodeSkip(const ControlWord& word, int)
{
    m_state.unicodeSkip = std::clamp(word.parameter, 0, 16);
}

void Reader::setAnsiCodePage(const ControlWord& word, int)
{
    m_ansiCodePage = word.parameter;
}

void Reader::declareAnsi(const ControlWord&, int)
{
    // Whether written "\ansi\ansicpg1251" or "\ansicpg1251\ansi", the code page ends as 1251;
    // \ansi gives 1252 only when none was set.
    if (m_ansiCodePage == 0)
        m_ansiCodePage = codePages::kWindows1252;
}

void Reader::setCodePage(const ControlWord&, int codePage)
{
    // \mac, \pc and \pca always overwrite the code page, even one set by \ansicpg.
    m_ansiCodePage = codePage;
}

void Reader::setDefaultFont(const ControlWord& word, int)
{
    m_defaultFont = word.parameter;
    // The default font becomes the current font only at the document's level. Inside a nested
    // group it waits for a \plain.
    if (m_stack.size() <= 1)
        m_state.font = word.parameter;
}

void Reader::beginFontTable(const ControlWord&, int)
{
    // Existing fonts are kept. An entry with the same number replaces the older one when it
    // finishes.
    flushBytes();
    m_state.destination = Destination::FontTable;
    m_state.fontEntryOpen = false;
}

void Reader::beginColourTable(const ControlWord&, int)
{
    flushBytes();
    m_state.destination = Destination::ColourTable;
    // A new colour table replaces the old one. The change count is bumped so that cached formats
    // are not reused with the old indices.
    m_colours.clear();
    ++m_tablesChanged;
    std::fill(std::begin(m_rgb), std::end(m_rgb), -1);
}

void Reader::skipDestination(const ControlWord&, int)
{
    flushBytes();
    // Only this group's state changes, so the skip ends at the group's '}'.
    m_state.destination = Destination::Skip;
}

void Reader::beginFontEntry(const ControlWord& word, int)
{
    // A new \f finishes an entry that already has a name. An entry with no name is simply replaced
    // by the new one.
    if (m_state.fontEntryOpen && !m_entryName.isEmpty())
        finishFontEntry();
    m_state.fontEntryOpen = true;
    m_entryFont = word.parameter;
    m_entryCharset = -1;
    m_entryName.clear();
}

void Reader::setFontCharset(const ControlWord& word, int)
{
    m_entryCharset = word.parameter;
}

void Reader::setColourComponent(const ControlWord& word, int component)
{
    // Components are clamped to 0..255 and are kept until the ';' that ends the entry.
    m_rgb[component] = std::clamp(word.parameter, 0, 255);
}

void Reader::controlSymbol(char symbol)
{
    if (m_state.destination == Destination::Skip)
        return;
    // "\*" is checked before the pending skip, so an optional destination is skipped whole even in
    // the middle of a fallback.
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
        // Escaped braces and backslashes are text bytes, so in the font table they become part of
        // the name.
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
    // A backslash before a line end is a paragraph mark, but only in the document's text.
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
    // Bytes in the font table before any \f are dropped, and ';' ends the entry.
    if (m_state.destination == Destination::FontTable) {
        if (byte == ';')
            finishFontEntry();
        else if (m_state.fontEntryOpen)
            m_entryName.append(byte);
        return;
    }
    if (m_state.destination == Destination::ColourTable) {
        // Only ';' matters in the colour table. "{\colortbl;\red255\green0\blue0;}" gives an
        // automatic colour at index 0 and 0xFF0000 at index 1.
        if (byte == ';')
            finishColourEntry();
        return;
    }
    addTextBytes(QByteArrayView(&byte, 1));
}

void Reader::hexByte(int byte)
{
    if (m_state.destination == Destination::Skip || consumeSkip())
        return;
    textByte(char(byte));
}

int Reader::currentCodePage() const
{
    // The current font's charset decides the code page when it maps to one. Otherwise the
    // document's ANSI code page is used, and 1252 when there is none.
    if (const auto font = m_fonts.constFind(m_state.font); font != m_fonts.cend()) {
        if (const int codePage = codePages::fromCharset(font->charset))
            return codePage;
    }
    return m_ansiCodePage ? m_ansiCodePage : codePages::kWindows1252;
}

void Reader::flushBytes(Flush mode)
{
    if (m_bytes.isEmpty())
        return;
    if (m_decoder == nullptr || m_decoderCodePage != m_bytesCodePage) {
        m_decoder = &codePages::decoder(m_bytesCodePage);
        m_decoderCodePage = m_bytesCodePage;
    }
    // Only the bytes up to the last whole character are decoded. The rest waits for its next byte
    // unless the text ends here.
    const qsizetype complete = m_decoder->completeLength(m_bytes);
    QString text;
    m_decoder->appendDecoded(QByteArrayView(m_bytes).first(complete), text);
    if (complete == m_bytes.size()) {
        m_bytes.clear();
    } else if (mode == Flush::Whole) {
        text += u'\xfffd'; // half a character is not nothing
        m_bytes.clear();
    } else {
        m_bytes.remove(0, complete);
    }
    addDecoded(text);
}

void Reader::addTextBytes(QByteArrayView bytes)
{
    const int codePage = currentCodePage();
    // Pending bytes in another code page are decoded whole first, so m_bytes always holds a single
    // code page.
    if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
        flushBytes(Flush::Whole);
    m_bytesCodePage = codePage;
    m_bytes.append(bytes);
}

void Reader::addDecoded(QStringView text)
{
    // Hidden text is dropped. The text joins the last paragraph in the format current at flush
    // time, which is why every format change flushes first.
    if (!m_state.hidden)
        m_document.paragraphs.back().append(text, currentFormat());
}

void Reader::appendText(QStringView text)
{
    // Bytes still pending came before this text, so they are decoded first to keep the order.
    flushBytes(Flush::Whole);
    addDecoded(text);
}

void Reader::endParagraph()
{
    flushBytes(Flush::Whole);
    takeParagraphFormat(m_document.paragraphs.back());
    m_document.paragraphs.emplace_back();
}

CharFormat Reader::currentFormat() const
{
    // Most text comes in the format of the text before it.
    const FormatKey key{m_state.font,   m_state.halfPoints, m_state.bold,
                        m_state.italic, m_state.underline,  m_state.strikeOut,
                        m_state.colour, m_state.background, m_tablesChanged};
    // The cached format is reused only for the same key, which includes the table change count.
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
    // Colour index 0 or below, or an index past the table, leaves the colour unset, and so does an
    // automatic entry.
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
    // The entry's name is decoded in its charset's code page, or else in the document's code page.
    // Font families from other code pages are then read correctly.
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
    const auto [red, green, blue] = m_rgb;
    // An entry with no component is automatic. Once any component is given, the missing ones count
    // as 0, so "\red255;" gives 0xFF0000.
    if (red < 0 && green < 0 && blue < 0)
        m_colours.emplace_back(); // "auto"
    else
        m_colours.emplace_back(Rgb(std::max(red, 0)) << 16 | Rgb(std::max(green, 0)) << 8 |
                               Rgb(std::max(blue, 0)));
    std::fill(std::begin(m_rgb), std::end(m_rgb), -1);
    ++m_tablesChanged;
    // Past 65536 entries, each new colour is dropped again, so later indices stay unset.
    if (m_colours.size() > 65536)
        m_colours.pop_back(); // no document needs more; the table cannot grow for ever
}

} // namespace

bool looksLikeRtf(QByteArrayView bytes)
{
    // Only the "{\rtf" prefix is checked. Anything after it is left to the reader, which can still
    // give nothing.
    return bytes.startsWith("{\\rtf");
}

std::optional<Document> read(QByteArrayView bytes)
{
    if (!looksLikeRtf(bytes))
        return std::nullopt;
    return Reader(bytes).run();
}

} // namespace rtfReader
