// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where a caret may stop in a one-line text, as a line edit has it: between code points, between
// characters as the user sees them, and at the edges of words. Each is looked for only near the
// position asked about: a text may be a hundred million characters long, and a key must cost no
// more than what it does.
namespace caretStops {

// How far a word step looks for the edge of a word: a run of letters without a blank or a
// punctuation mark over more characters than this is crossed this many at a time.
inline constexpr qsizetype kWordReach = 65536;

// `position`, or the one before it where it falls between the halves of a surrogate pair: where
// a piece of text may begin or end.
qsizetype characterStart(const QString& text, qsizetype position);

// `position`, or the next place after it where a character as the user sees it begins: never
// between a letter and its accent, or inside an emoji with its modifier.
qsizetype graphemeStart(const QString& text, qsizetype position);

// The caret's next and previous stop a character away, a character as the user sees it.
qsizetype nextCharacter(const QString& text, qsizetype position);
qsizetype previousCharacter(const QString& text, qsizetype position);

// The caret's next stop a word away: past the rest of the word (or of the run of punctuation
// marks) and the blanks after it.
qsizetype nextWord(const QString& text, qsizetype position);
// The previous one: back over the blanks before the caret, then over the word (or the run of
// punctuation marks) before them.
qsizetype previousWord(const QString& text, qsizetype position);

// Characters with no glyph in most fonts, which a line edit shows as blanks and steps over as
// blanks.
bool shownAsBlank(QChar c);

// The direction the text reads in: that of its first letter that has one, looked for only in its
// beginning (a hundred megabytes of digits would take a while).
Qt::LayoutDirection direction(const QString& text);

} // namespace caretStops
