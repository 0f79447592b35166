// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "notes/RichText.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextBlockFormat>

#include <chrono>
#include <cstddef>
#include <functional>

class QTextDocument;
class TextCodec;

// Moves the plain document model into and out of the notes editor's QTextDocument.
namespace editorDocument {

// A paragraph longer than this many characters goes into the editor as several blocks of about
// this length, each after the first marked as going on with the paragraph before it: Qt lays a
// block out whole, again on every key typed in it, which takes seconds for a paragraph of 200 KB
// and minutes for one of megabytes. The pieces are one paragraph again when the content is read.
inline constexpr int kDisplayPieceCharacters = 4096;

// Whether the block goes on with the paragraph of the block before it.
bool continuesParagraph(const QTextBlock& block);

// Cuts the blocks from the one at `from` to the one at `to` (positions) into pieces where they are
// longer than kDisplayPieceCharacters, as a load would have put them in.
void cutLongBlocks(QTextDocument& document, int from, int to);

// Makes the pieces of each paragraph in `document` one block again.
void joinPieces(QTextDocument& document);

// The format for a new paragraph made from a block of `format`: a paragraph of its own.
QTextBlockFormat newParagraphFormat(QTextBlockFormat format);

// Plain text for the editor, in the fields' code page or in UTF-8 after a UTF-8 byte-order mark:
// CR, LF and CR LF each end a line, which becomes a paragraph in `alignment`.
struct PlainText {
    PlainText(QByteArray bytes, const TextCodec& fieldsCodec, richText::Alignment alignment);
    QByteArray bytes;
    qsizetype start = 0; // after the byte-order mark
    const TextCodec* codec;
    richText::Alignment alignment;
};

// Appends the lines of `text` from byte `first` on (text.start at first) to `target`, until
// `enough` says so after a line; returns the byte where the next line starts, the size of the
// text once all are in. What the document holds is what notesFile::fromPlainText reads.
qsizetype append(QTextDocument& target, const PlainText& text, qsizetype first,
                 const std::function<bool()>& enough);

// Appends the paragraphs of `document` from `first` on to `target`, which holds those before it
// (nothing when `first` is 0), until `enough` says so after a paragraph; returns the index of
// the next paragraph. Unset fonts and sizes take the editor's own font.
std::size_t append(QTextDocument& target, const richText::Document& document, std::size_t first,
                   const std::function<bool()>& enough);

// The content of `source` with every run's font resolved against the editor's font, so each run
// names its family and size.
richText::Document read(const QTextDocument& source);

// Takes the content of `source` as `read` does, a stretch of blocks at a time, so the window
// may handle its events between stretches. `source` must not change until all is read.
// kReadStretch is how long a save lets the window go without handling its events meanwhile.
inline constexpr std::chrono::milliseconds kReadStretch{40};
class Reader {
public:
    explicit Reader(const QTextDocument& source);
    // Reads blocks until `budget` has passed, one at least; true once all are read.
    bool readFor(std::chrono::nanoseconds budget);
    // The content, once all is read.
    richText::Document take();
    // Characters of the document read so far, and in all.
    qint64 done() const;
    qint64 total() const { return m_total; }

private:
    void readBlock();

    QFont m_base;
    // A document has few formats and many fragments: each format is resolved once.
    QHash<int, richText::CharFormat> m_formats;
    richText::Document m_document;
    QTextBlock m_block;
    qint64 m_total;
};

// RTF sizes are half points; a font given in pixels (as the window's are) is taken at 96 dots
// per inch, rounded as Windows rounds a point size to pixels (11 pixels: 8 points).
int halfPointsForPixels(int pixels);

} // namespace editorDocument
