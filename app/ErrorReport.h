// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/MessageText.h" // applicationTitle, the caption of the program's boxes

#include <QString>

// The error report's text: a "." is added when the message's last character sorts after ".".
QString withClosingFullStop(const QString& message);
