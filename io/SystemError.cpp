// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/SystemError.h"

#include <cstring>

QString systemErrorText(int errorNumber)
{
    // strerror follows the user's locale once QApplication has set it; its text is UTF-8.
    QString text = QString::fromUtf8(std::strerror(errorNumber));
    while (!text.isEmpty()) {
        const QChar last = text.back();
        if (last == u' ' || last == u'.' || last.unicode() < 32)
            text.chop(1);
        else
            break;
    }
    return text;
}
