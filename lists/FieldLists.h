// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileSystem.h"

class ByteList;
class Dialogs;

namespace fieldLists {

// Writes the primary list to "Phrase.log", then the secondary list to "Mean.log", showing the
// progress through `dialogs` where given. When the first cannot be written the second is not
// tried. Both go through `files`.
void save(const ByteList& primary, const ByteList& secondary, Dialogs* dialogs = nullptr,
          const fileio::FileSystem& files = fileio::FileSystem::host());

} // namespace fieldLists
