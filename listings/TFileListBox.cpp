// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/TFileListBox.h"

#include "io/FileIO.h"
#include "io/WindowsPath.h"
#include "io/WorkingDirectory.h"
#include "listings/DirectoryEntries.h"
#include "listings/FileNamePattern.h"
#include "listings/PathRequest.h"

#include <QFile>
#include <QLocale>

TFileListBox::TFileListBox(QByteArray directory)
{
    m_state.directory = std::move(directory);
}

void TFileListBox::read(State& state)
{
    workingDirectory::Restorer restorer; // only for a reading that fails
    workingDirectory::change(state.directory);
    const QList<DirectoryEntry> entries = readDirectory(state.directory);
    QList<QString> names;
    names.reserve(entries.size());
    for (const DirectoryEntry& entry : entries)
        names.append(entry.isDirectory ? QString() : fileNameText(entry.name));

    QList<QByteArray> matched;
    for (const QStringView pattern : QStringView(state.mask).split(u';')) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!entries[i].isDirectory && matchesFileNamePattern(names[i], pattern))
                matched.append(entries[i].name);
        }
    }
    sortIgnoringCase(matched, QLocale());

    state.items.clear();
    for (QByteArray& name : matched)
        state.items.append(shownName(std::move(name)));
    state.itemIndex = -1;
    restorer.keep();
}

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
    if (!path.endsWith('/'))
        path += '/';
    return path + m_state.items.at(m_state.itemIndex).toByteArray();
}

void TFileListBox::applyRequest(const QString& request)
{
    if (!m_read) {
        read(m_state);
        m_read = true;
    }
    if (request.isEmpty())
        return;
    if (m_state.itemIndex >= 0) {
        const std::optional<QByteArray> host = windowsPath::toHost(request);
        if (host && fileio::fullPath(QFile::decodeName(*host)) == QFile::decodeName(selectedPath()))
            return;
    }

    const PathRequest target = PathRequest::resolve(request);
    workingDirectory::Restorer restorer;
    State next = m_state;
    if (target.directory != next.directory) {
        workingDirectory::change(target.directory);
        next.directory = workingDirectory::current();
        read(next);
    }
    if (target.nameIsPattern && target.name != next.mask) {
        next.mask = target.name;
        read(next);
    } else if (!target.nameIsPattern && !target.name.isEmpty()) {
        next.itemIndex = indexOf(next, target.name);
        if (next.itemIndex < 0) {
            next.mask = target.name;
            read(next);
            next.itemIndex = indexOf(next, target.name);
        }
    }
    restorer.keep();
    m_state = std::move(next);
}
