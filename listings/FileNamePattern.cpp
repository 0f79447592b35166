// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/FileNamePattern.h"

#include <QChar>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// Names of a folder are short: folding one needs no allocation.
using Folded = QVarLengthArray<char32_t, 256>;

// The characters of a text, case folded; a surrogate without its pair is U+FFFD, as
// QStringView::toUcs4 has it.
void fold(QStringView text, Folded& out)
{
    out.clear();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) { // ASCII folds to its small letter
            out.append(unit >= 'A' && unit <= 'Z' ? unit + 32 : unit);
            continue;
        }
        char32_t c = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(unit, text[++i].unicode());
        else if (QChar::isSurrogate(unit))
            c = QChar::ReplacementCharacter;
        out.append(QChar::toCaseFolded(c));
    }
}

// Wildcard matching that goes back only to the last "*", so it stays linear in practice.
bool matches(const char32_t* name, qsizetype nameSize, const char32_t* pattern,
             qsizetype patternSize)
{
    qsizetype n = 0, p = 0;
    qsizetype starAt = -1, nameAtStar = 0;
    while (n < nameSize) {
        if (p < patternSize && pattern[p] == U'*') {
            starAt = p++;
            nameAtStar = n;
        } else if (p < patternSize && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++nameAtStar;
        } else {
            return false;
        }
    }
    while (p < patternSize && pattern[p] == U'*')
        ++p;
    return p == patternSize;
}

bool onlyStars(const char32_t* begin, const char32_t* end)
{
    return std::all_of(begin, end, [](char32_t c) { return c == U'*'; });
}

} // namespace

FileNamePattern::FileNamePattern(QStringView pattern)
{
    Folded folded;
    fold(pattern, folded);
    m_folded = QList<char32_t>(folded.begin(), folded.end());
    m_dotStar = pattern.endsWith(u".*");
    const char32_t* const begin = m_folded.constData();
    const char32_t* const end = begin + m_folded.size();
    m_everyName = (!m_folded.isEmpty() && onlyStars(begin, end)) ||
                  (m_dotStar && m_folded.size() > 2 && onlyStars(begin, end - 2));
}

bool FileNamePattern::matches(QStringView name) const
{
    Folded folded;
    fold(name, folded);
    const char32_t* const pattern = m_folded.constData();
    const qsizetype size = m_folded.size();
    return ::matches(folded.constData(), folded.size(), pattern, size) ||
           (m_dotStar && ::matches(folded.constData(), folded.size(), pattern, size - 2));
}

bool matchesFileNamePattern(QStringView name, QStringView pattern)
{
    return FileNamePattern(pattern).matches(name);
}
