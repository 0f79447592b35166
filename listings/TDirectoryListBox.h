// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/storage/ByteList.h"

#include <QByteArray>
#include <QString>

class Dialogs;

// The directory lister: a folder and its listing, kept for the whole run and never shown. The
// listing is the folder's path, one entry per component from the root ("/", "home", "ann",
// "words"), followed by the names of its visible subfolders in the user's collation order, each
// name shown as shownName() shows it.
//
// A request that moves the lister to another folder makes that folder the working directory and
// leaves it there.
class TDirectoryListBox {
public:
    // `directory`: the working directory when the window is created.
    explicit TDirectoryListBox(QByteArray directory);

    const QByteArray& directory() const { return m_directory; }
    // Whether the volume of the folder listed last tells letter case apart: folders on this host
    // do, from the start.
    bool caseSensitive() const { return m_caseSensitive; }

    // Moves the lister to the folder a path text names (see PathRequest; a final file name or
    // pattern is ignored), makes that folder the working directory and lists it. An empty text,
    // or the lister's own directory as typed, changes nothing. Fails with EInOutError and then
    // leaves the lister and the working directory as they were. The reading runs beside the
    // window, which shows its progress through `dialogs` (none: nothing is shown).
    void setDirectory(const QString& request, Dialogs* dialogs = nullptr);

    // The listing; until the first move, that of the start-up folder, made when first asked for
    // without touching the working directory. Fails with EInOutError when that folder cannot be
    // read. That reading shows its progress through `dialogs`, as setDirectory does.
    const ByteList& items(Dialogs* dialogs = nullptr);

private:
    static ByteList listingOf(const QByteArray& directory, Dialogs* dialogs);

    QByteArray m_directory;
    ByteList m_items;
    bool m_listed = false;
    bool m_caseSensitive = true;
};
