// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The host's own wording for an errno value, trimmed the way error messages want it: without
// trailing blanks, control characters or full stops.
QString systemErrorText(int errorNumber);
