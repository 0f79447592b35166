// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/FolderListing.h"

#include "dialogs/BackgroundWork.h"
#include "listings/DirectoryEntries.h"
#include "listings/FileNamePattern.h"
#include "listings/NameOrder.h"

#include <QFile>
#include <QLocale>

namespace folderListing {

ByteList files(const QByteArray& directory, const QString& mask, const QLocale& locale,
               backgroundWork::Meter& meter)
{
    // readDirectory stores the count only every 4096 entries, so the exact total is stored once
    // reading ends.
    const DirectoryEntries entries = readDirectory(directory, &meter.done);
    meter.done = entries.size();

    std::vector<FileNamePattern> patterns;
    // An empty piece, as from ";;" or a trailing ";", matches no non-empty name.
    for (const QStringView pattern : QStringView(mask).split(u';'))
        patterns.emplace_back(pattern);
    // Decoded once, and only where some pattern looks at the names.
    const bool decode = std::any_of(patterns.begin(), patterns.end(),
                                    [](const FileNamePattern& p) { return !p.matchesEveryName(); });
    QList<QString> texts;
    if (decode) {
        texts.reserve(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            texts.append(entries.isDirectory(i) ? QString() : fileNameText(entries.name(i)));
    }

    std::vector<QByteArrayView> matched;
    // Patterns form the outer loop, so a file matched by two patterns is pushed twice. The views
    // point into entries' buffer, which outlives them.
    for (const FileNamePattern& pattern : patterns) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // texts[i] is read only when the pattern is not match-all, and then decode was true
            // and texts was filled.
            if (!entries.isDirectory(i) &&
                (pattern.matchesEveryName() || pattern.matches(texts[i])))
                matched.push_back(entries.name(i));
        }
    }

    ByteList items;
    // Entries are appended in the index order orderIgnoringCase returns for matched.
    for (const qsizetype i : orderIgnoringCase(matched, locale))
        appendShownName(items, matched[size_t(i)]);
    return items;
}

QList<QByteArray> subfolders(const QByteArray& directory, const QLocale& locale,
                             backgroundWork::Meter& meter)
{
    const DirectoryEntries entries = readDirectory(directory, &meter.done);
    meter.done = entries.size();
    std::vector<QByteArrayView> visible;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Unlike files(), hidden names are left out here.
        if (entries.isDirectory(i) && !isHiddenName(entries.name(i)))
            visible.push_back(entries.name(i));
    }
    QList<QByteArray> names;
    for (const qsizetype i : orderIgnoringCase(visible, locale))
        names.append(visible[size_t(i)].toByteArray());
    return names;
}

void read(Dialogs* dialogs, const QByteArray& directory,
          const std::function<void(backgroundWork::Meter&)>& reading)
{
    // The single reading goes in as a one-element list, and its exception comes back as
    // failures[0], to be rethrown on the calling thread.
    const std::vector<std::exception_ptr> failures =
        backgroundWork::run(dialogs,
                            {QStringLiteral("Reading"), QFile::decodeName(directory), -1,
                             ProgressRequest::Unit::Entries, false},
                            {reading});
    if (failures[0])
        std::rethrow_exception(failures[0]);
}

} // namespace folderListing
