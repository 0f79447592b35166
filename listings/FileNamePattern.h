// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QStringView>

// Whether a file name matches a pattern the way Windows matches them: "*" stands for any run of
// characters, "?" for one character, letter case does not count, and a pattern ending in ".*"
// also matches names without that dot ("*.*" matches every name, "readme.*" matches "readme").
bool matchesFileNamePattern(QStringView name, QStringView pattern);

// One pattern, folded once, for matching the many names of a folder.
class FileNamePattern {
public:
    explicit FileNamePattern(QStringView pattern);

    bool matches(QStringView name) const;
    // Whether the pattern matches every name ("*", "*.*"), so no name needs to be looked at.
    bool matchesEveryName() const { return m_everyName; }

private:
    QList<char32_t> m_folded;
    bool m_dotStar = false; // ends in ".*": also tried without it
    bool m_everyName = false;
};
