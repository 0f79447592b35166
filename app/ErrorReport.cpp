// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ErrorReport.h"

// An empty message stays empty; "done" becomes "done.", while "done!" stays as it is.
QString withClosingFullStop(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
