// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The error report's caption: the executable's file name cut at its first ".", every character
// after the first in lower case.
QString applicationTitle(const QString& executablePath);

// The error report's text: a "." is added when the message's last character sorts after ".".
QString withClosingFullStop(const QString& message);
