// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/FileNamePattern.h"

#include <QList>
#include <QString>

namespace {

QList<char32_t> folded(QStringView text)
{
    QList<char32_t> characters;
    characters.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        characters.append(QChar::toCaseFolded(c));
    return characters;
}

// Wildcard matching that goes back only to the last "*", so it stays linear in practice.
bool matches(const QList<char32_t>& name, const QList<char32_t>& pattern)
{
    qsizetype n = 0, p = 0;
    qsizetype starAt = -1, nameAtStar = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starAt = p++;
            nameAtStar = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++nameAtStar;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchesFileNamePattern(QStringView name, QStringView pattern)
{
    const QList<char32_t> foldedName = folded(name);
    const QList<char32_t> foldedPattern = folded(pattern);
    if (matches(foldedName, foldedPattern))
        return true;
    return pattern.endsWith(u".*") &&
           matches(foldedName, foldedPattern.first(foldedPattern.size() - 2));
}
