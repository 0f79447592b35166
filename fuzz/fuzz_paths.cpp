// SPDX-License-Identifier: GPL-3.0-or-later
// Windows path texts and file name patterns. Drive C holds the working directory, so "c:name"
// goes on from it. A path on drive C stays under
// the drive's root whatever "." and ".." it holds; other drives name nothing; the last component
// is the text after the last separator. Pattern matching agrees with a plain table of which
// pattern prefix matches which name prefix, and a pattern found to match every name matches it.
#include "FuzzText.h"
#include "io/WindowsPath.h"
#include "listings/FileNamePattern.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

void checkPath(QStringView path)
{
    const std::optional<QByteArray> host = windowsPath::toHost(path);
    const bool driveLetter =
        path.size() >= 2 && path[1] == u':' && path[0].unicode() < 128 && path[0].isLetter();
    if (!driveLetter) {
        fuzzText::require(host.has_value(), "a host path names nothing");
    } else if (path[0].toLower() != u'c') {
        fuzzText::require(!host.has_value(), "another drive names a folder");
    } else {
        fuzzText::require(host.has_value(), "a path on drive C names nothing");
        const QByteArray root = windowsPath::driveC();
        fuzzText::require(host->startsWith(root), "a path on drive C leaves the drive");
        const QByteArray below = host->sliced(root.size());
        fuzzText::require(below.isEmpty() || below.startsWith('/'),
                          "a path on drive C leaves the drive");
        for (const QByteArray& part : below.split('/'))
            fuzzText::require(part != "." && part != "..", "a resolved path keeps . or ..");
    }

    const QStringView last = windowsPath::lastComponent(path);
    fuzzText::require(path.endsWith(last), "the last component is not the path's end");
    for (const QChar c : last)
        fuzzText::require(!isSeparator(c), "the last component holds a separator");
    fuzzText::require(last.size() == path.size() ||
                          isSeparator(path[path.size() - last.size() - 1]) ||
                          (driveLetter && path.size() - last.size() == 2),
                      "the last component does not follow a separator");
}

// Whether `name` matches `pattern` ("*" any run, "?" one character), by a table over prefixes.
bool tableMatches(const QList<char32_t>& name, const QList<char32_t>& pattern)
{
    std::vector<bool> row(std::size_t(name.size()) + 1, false), next(row.size());
    row[0] = true;
    for (const char32_t p : pattern) {
        next.assign(row.size(), false);
        for (std::size_t n = 0; n < row.size(); ++n) {
            if (p == U'*')
                next[n] = row[n] || (n > 0 && next[n - 1]);
            else if (n > 0 && row[n - 1])
                next[n] = p == U'?' || p == name[qsizetype(n) - 1];
        }
        row.swap(next);
    }
    return row.back();
}

QList<char32_t> folded(QStringView text)
{
    QList<char32_t> characters;
    for (const char32_t c : text.toUcs4())
        characters.append(QChar::toCaseFolded(c));
    return characters;
}

void checkPattern(QStringView name, QStringView pattern)
{
    const QList<char32_t> foldedName = folded(name);
    const QList<char32_t> foldedPattern = folded(pattern);
    const bool expected = tableMatches(foldedName, foldedPattern) ||
                          (pattern.endsWith(u".*") &&
                           tableMatches(foldedName, foldedPattern.first(foldedPattern.size() - 2)));
    fuzzText::require(matchesFileNamePattern(name, pattern) == expected,
                      "pattern matching disagrees with the table");
    fuzzText::require(matchesFileNamePattern(name, u"*"), "\"*\" misses a name");
    fuzzText::require(matchesFileNamePattern(name, u"*.*"), "\"*.*\" misses a name");
    // A pattern taken to match every name is never asked about one: it must match them all.
    fuzzText::require(!FileNamePattern(pattern).matchesEveryName() || expected,
                      "a pattern for every name misses one");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Drive C is the working directory's parent, so the working directory lies on it; nothing
    // here touches the files, only the path texts are worked out.
    ::setenv("LEXMORIX_DRIVE_C",
             QFile::encodeName(QDir::currentPath() + QStringLiteral("/..")).constData(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString first = fuzzText::consume(input);
    const QString second = fuzzText::consume(input);
    checkPath(first);
    checkPattern(first, second);
    return 0;
}
