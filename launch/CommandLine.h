// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QByteArrayView>

// A Windows command line split the way Windows splits it: the program name runs to the first
// blank, or between quotes when it starts with one; the arguments follow the C runtime's rules
// (blanks separate outside quotes, 2n backslashes before a quote give n and the quote toggles
// quoting, 2n+1 give n and a literal quote, "" inside quotes gives a quote, other backslashes
// are literal). Nothing here is ever handed to a shell.
QByteArrayList splitWindowsCommandLine(QByteArrayView commandLine);
