// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// A list entry is one line: text put into a field or a prompt, by pasting, dropping or any
// other way, is kept up to its first line break (CR or LF) or NUL, the rest is left out.
inline QStringView firstLine(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return text.first(i);
    }
    return text;
}
