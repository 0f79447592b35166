// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/ListingOutput.h"

#include "io/Exceptions.h"
#include "lists/ListFile.h"

namespace listing {

void writeAndLoad(const ByteList& entries, const QString& fileName, ListModel& primary,
                  Dialogs* dialogs, const fileio::FileSystem& files)
{
    listFile::writeList(entries, fileName, fileio::Durability::Synced, dialogs, files);
    try {
        listFile::readList(primary, fileName, dialogs, files);
    } catch (const EFOpenError&) {
        // Another program may hold or have removed the file in between; the listing was saved.
    }
}

} // namespace listing
