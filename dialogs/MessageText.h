// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <limits>

// The caption of the program's message boxes (the error report, its questions): the executable's
// file name cut at its first ".", every character after the first in lower case.
QString applicationTitle(const QString& executablePath);

// A message as a message box can lay out at once, whatever its length: lines of at most `width`
// characters, broken at the last blank of the line where there is one in its second half and
// anywhere else (never inside a surrogate pair), and at most `lines` of them; when that leaves
// part of the text out, the last line ends in an ellipsis. Lines that fit are kept as they are.
// Qt lays out a line of a million characters in seconds, a thousand lines of a thousand at once.
QString messageBoxText(const QString& text, qsizetype width,
                       qsizetype lines = std::numeric_limits<qsizetype>::max());

// What a message box shows of `text`: the text itself, for the box to wrap at its blanks, when
// it takes at most `lines` lines of `width` characters; a run of more than `width` characters
// without a blank (a long path) is broken, after its last "/" that leaves it at least half a
// line long, so that the box need not grow past the screen. A longer text is cut as
// messageBoxText() cuts it, and `whole` is false.
struct BoxText {
    QString shown;
    bool whole = true;
};
BoxText messageBoxShown(const QString& text, qsizetype width, qsizetype lines);
