// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/FieldLists.h"

#include "lists/ListFile.h"

namespace fieldLists {

void save(const ByteList& primary, const ByteList& secondary, Dialogs* dialogs,
          const fileio::FileSystem& files)
{
    listFile::writeLists({{&primary, QString::fromLatin1(listFile::primaryFile)},
                          {&secondary, QString::fromLatin1(listFile::secondaryFile)}},
                         dialogs, fileio::Durability::Synced, files);
}

} // namespace fieldLists
