// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/TFileListBox.h"

#include "io/FileIO.h"
#include "io/WindowsPath.h"
#include "io/WorkingDirectory.h"
#include "listings/DirectoryEntries.h"
#include "listings/FolderListing.h"
#include "listings/PathRequest.h"

#include <QFile>
#include <QLocale>

TFileListBox::TFileListBox(QByteArray directory)
{
    m_state.directory = std::move(directory);
}

void TFileListBox::read(State& state, Dialogs* dialogs)
{
    workingDirectory::Restorer restorer; // only for a reading that fails
    workingDirectory::change(state.directory);
    const QLocale locale;
    ByteList items;
    folderListing::read(dialogs, state.directory, [&](backgroundWork::Meter& meter) {
        items = folderListing::files(state.directory, state.mask, locale, meter);
    });
    // Items change only once the reading has succeeded; the old selection is dropped because
    // positions no longer hold.
    state.items = std::move(items);
    state.itemIndex = -1;
    restorer.keep();
}

// An exact byte match wins wherever it lies; otherwise the first caseless match, else -1. With
// items "A.txt", "a.txt" and name "a.txt", the result is 1, not 0.
int TFileListBox::indexOf(const State& state, const QString& name)
{
    // The name was found on disk as typed; another name that differs only in letter case is
    // taken only when that exact one is not listed.
    const QByteArray exact = QFile::encodeName(name);
    int folded = -1;
    for (qsizetype i = 0; i < state.items.size(); ++i) {
        if (state.items.at(i) == exact)
            return int(i);
        if (folded < 0 && fileNameText(state.items.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            folded = int(i);
    }
    return folded;
}

QByteArray TFileListBox::selectedPath() const
{
    if (m_state.itemIndex < 0)
        return {};
    QByteArray path = m_state.directory;
    // Avoids a doubled slash when the folder is the root: "/" and "x" give "/x".
    if (!path.endsWith('/'))
        path += '/';
    return path + m_state.items.at(m_state.itemIndex).toByteArray();
}

void TFileListBox::applyRequest(const QString& request, Dialogs* dialogs)
{
    // The first reading always comes before anything else, even for an empty request.
    if (!m_read) {
        read(m_state, dialogs);
        m_read = true;
    }
    if (request.isEmpty())
        return;
    if (m_state.itemIndex >= 0) {
        const std::optional<QByteArray> host = windowsPath::toHost(request);
        // A request naming the already selected file, compared as full host paths, changes
        // nothing.
        if (host && fileio::fullPath(QFile::decodeName(*host)) == QFile::decodeName(selectedPath()))
            return;
    }

    const PathRequest target = PathRequest::resolve(request);
    workingDirectory::Restorer restorer;
    // All changes go to a copy, so a throwing reading leaves m_state as it was.
    State next = m_state;
    // A new folder and a new pattern make one reading, not two: the second would replace all
    // the first found.
    bool stale = false;
    if (target.directory != next.directory) {
        workingDirectory::change(target.directory);
        next.directory = workingDirectory::current();
        stale = true;
    }
    // A pattern equal to the current one makes no reading by itself.
    if (target.nameIsPattern && target.name != next.mask) {
        next.mask = target.name;
        stale = true;
    }
    if (stale)
        read(next, dialogs);
    if (!target.nameIsPattern && !target.name.isEmpty()) {
        next.itemIndex = indexOf(next, target.name);
        // The name is not matched by the current pattern: it becomes the pattern and the folder is
        // read again before selecting.
        if (next.itemIndex < 0) {
            next.mask = target.name;
            read(next, dialogs);
            next.itemIndex = indexOf(next, target.name);
        }
    }
    // Reached only when every reading succeeded; the new folder then stays the working directory.
    restorer.keep();
    m_state = std::move(next);
}
