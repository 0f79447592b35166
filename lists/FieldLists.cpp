// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/FieldLists.h"

#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"

namespace fieldLists {

void save(ListModel& primary, ListModel& secondary, Dialogs* dialogs,
          const fileio::FileSystem& files)
{
    // Passing each list's files() records makes writeLists guard both writes and record each file
    // written. The order of the two entries is the order of writing. Synced durability holds for
    // both files.
    listFile::writeLists(
        {{&primary.entries(), QString::fromLatin1(listFile::primaryFile), &primary.files()},
         {&secondary.entries(), QString::fromLatin1(listFile::secondaryFile), &secondary.files()}},
        dialogs, fileio::Durability::Synced, files);
}

} // namespace fieldLists
