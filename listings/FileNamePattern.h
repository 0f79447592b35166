// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// Whether a file name matches a pattern the way Windows matches them: "*" stands for any run of
// characters, "?" for one character, letter case does not count, and a pattern ending in ".*"
// also matches names without that dot ("*.*" matches every name, "readme.*" matches "readme").
bool matchesFileNamePattern(QStringView name, QStringView pattern);
