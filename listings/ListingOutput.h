// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileSystem.h"

#include <QString>

class ByteList;
class Dialogs;
class ListModel;

namespace listing {

// Writes a listing to its list file in the working directory and loads the file back into the
// primary list. A file that cannot be created fails with EFCreateError and the list stays as it
// is; a file that cannot be read back is passed over in silence, the list again unchanged. Both
// the write and the read go through `files` and show their progress through `dialogs` (none:
// nothing is shown).
void writeAndLoad(const ByteList& entries, const QString& fileName, ListModel& primary,
                  Dialogs* dialogs = nullptr,
                  const fileio::FileSystem& files = fileio::FileSystem::host());

} // namespace listing
