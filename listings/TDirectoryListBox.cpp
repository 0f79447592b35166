// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/TDirectoryListBox.h"

#include "io/WorkingDirectory.h"
#include "listings/DirectoryEntries.h"
#include "listings/FolderListing.h"
#include "listings/PathRequest.h"

#include <QFile>
#include <QLocale>

TDirectoryListBox::TDirectoryListBox(QByteArray directory) : m_directory(std::move(directory)) {}

void TDirectoryListBox::setDirectory(const QString& request, Dialogs* dialogs)
{
    if (request.isEmpty())
        return;
    const Qt::CaseSensitivity sensitivity =
        m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Only the stored path as typed is caught here; the same folder spelled otherwise still goes
    // through resolving and a new reading.
    if (request.compare(QFile::decodeName(m_directory), sensitivity) == 0)
        return;

    const PathRequest target = PathRequest::resolve(request);
    // The restorer puts the working directory back if the change or the listing throws; keep()
    // runs only after both succeed, and the members are set only after that, so a failure leaves
    // the lister untouched.
    workingDirectory::Restorer restorer;
    workingDirectory::change(target.directory);
    // Read back after entering, so the stored path is spelled as the system reports it.
    QByteArray directory = workingDirectory::current();
    ByteList items = listingOf(directory, dialogs);
    restorer.keep();
    m_directory = std::move(directory);
    m_items = std::move(items);
    m_listed = true;
}

const ByteList& TDirectoryListBox::items(Dialogs* dialogs)
{
    if (!m_listed) {
        m_items = listingOf(m_directory, dialogs);
        m_listed = true;
    }
    return m_items;
}

ByteList TDirectoryListBox::listingOf(const QByteArray& directory, Dialogs* dialogs)
{
    const QLocale locale;
    QList<QByteArray> subfolders;
    folderListing::read(dialogs, directory, [&](backgroundWork::Meter& meter) {
        subfolders = folderListing::subfolders(directory, locale, meter);
    });

    ByteList items;
    // The root entry comes first, then one per component: "/home/ann/words" splits into "",
    // "home", "ann", "words", and empty pieces from the leading or doubled slashes are skipped.
    items.append("/");
    for (QByteArray& component : directory.split('/')) {
        if (!component.isEmpty())
            items.append(shownName(std::move(component)));
    }
    for (QByteArray& name : subfolders)
        items.append(shownName(std::move(name)));
    return items;
}
