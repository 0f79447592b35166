// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QStringView>

// Reading date and time patterns: format letters are ASCII letters, and a token is a run of one
// and the same character.
namespace patternText {

inline bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline qsizetype runLength(QStringView text, qsizetype from)
{
    qsizetype end = from + 1;
    while (end < text.size() && text[end] == text[from])
        ++end;
    return end - from;
}

} // namespace patternText
