// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// A rich-text document as paragraphs of formatted runs: what the notes file codec reads and
// writes, free of any widget so it can be tested and fuzzed without a display. Text is UTF-16; a
// line break inside a paragraph is U+2028, a tab is U+0009.
namespace richText {

enum class Alignment { Left, Center, Right, Justify };

// An RGB colour, 0xRRGGBB.
using Rgb = std::uint32_t;

struct CharFormat {
    QString family;     // empty: the editor's own font
    int halfPoints = 0; // font size in half points; 0: the editor's own size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::optional<Rgb> colour;     // none: the editor's text colour
    std::optional<Rgb> background; // none: no highlight

    friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct Run {
    QString text;
    CharFormat format;

    friend bool operator==(const Run&, const Run&) = default;
};

// A paragraph's indents and spacing in twips (1/1440 inch), as RTF gives them.
struct ParagraphSpacing {
    int leftIndent = 0;
    int rightIndent = 0;
    int firstLineIndent = 0; // from the left indent; below 0 the first line hangs
    int spaceBefore = 0;
    int spaceAfter = 0;
    // 0: single lines. Otherwise lines at least lineSpacing apart, or exactly -lineSpacing when
    // it is below 0; with lineMultiple, lineSpacing / 240 single lines apart.
    int lineSpacing = 0;
    bool lineMultiple = false;

    friend bool operator==(const ParagraphSpacing&, const ParagraphSpacing&) = default;
};

// The largest indent or spacing kept, 22 inches (what word processors allow).
inline constexpr int kMaxTwips = 31680;

struct Paragraph {
    Alignment alignment = Alignment::Left;
    ParagraphSpacing spacing;
    std::vector<Run> runs; // never two neighbours with the same format, never an empty run

    QString text() const;
    // Adds text at the end, joining the last run when the format is the same.
    void append(QStringView text, const CharFormat& format);

    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

// Always at least one paragraph.
struct Document {
    std::vector<Paragraph> paragraphs{Paragraph{}};

    QString plainText() const; // paragraphs joined by "\n"

    // Makes the text what a document may hold: no control character but the tab, no surrogate
    // without its partner (U+FFFD instead), no empty run, no two neighbour runs of one format.
    void normalise();

    friend bool operator==(const Document&, const Document&) = default;
};

inline constexpr char16_t kLineSeparator = u'\x2028';

// Makes `text` what a run may hold, as Document::normalise does.
void normaliseText(QString& text);

} // namespace richText
