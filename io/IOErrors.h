// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

class EInOutError;

// The failures of folder operations, worded as the Windows program worded them. The host's errno
// is first turned into the Windows code it stands for; Windows tells a missing last folder
// ("file not found") from a missing folder on the way to it ("path not found").
namespace ioErrors {

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;

// The Windows code for `errorNumber`, or 0 when it has none. `lastComponentMissing` tells an
// ENOENT about the path's own last component from one about a folder on the way to it.
int windowsCode(int errorNumber, bool lastComponentMissing);

// The failure of an operation on `path` that failed with `errorNumber`. For ENOENT it looks at
// the file system to tell which part of the path is missing.
EInOutError inOutError(int errorNumber, QByteArrayView path);

// The failure for a path that names nothing on this host (a drive other than C).
EInOutError pathNotFound();

} // namespace ioErrors
