// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileSystem.h"

class Dialogs;
class ListModel;

namespace fieldLists {

// Writes the primary list to "Phrase.log", then the secondary list to "Mean.log", showing the
// progress through `dialogs` where given. When the first cannot be written the second is not
// tried. Both go through `files`. Guarded as listFile::writeLists says: where either file needs
// a question and the answer is No, neither is written.
void save(ListModel& primary, ListModel& secondary, Dialogs* dialogs = nullptr,
          const fileio::FileSystem& files = fileio::FileSystem::host());

} // namespace fieldLists
