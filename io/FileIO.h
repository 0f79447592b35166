// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileStamp.h"
#include "io/FileSystem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// The one file reader and the one file writer, with the messages the commands report. Names
// resolve against the working directory (however long its path), and symbolic links are
// followed only where the kernel's protected_symlinks rule would follow them: in a sticky
// world-writable folder such as /tmp, only a link of the user's own or of the folder's owner.
namespace fileio {

// The full path a (possibly relative) file name stands for in the working directory right now.
// A working directory removed meanwhile is named as the kernel names it: "/path (deleted)".
QString fullPath(const QString& fileName);

// Reads the file in bounded chunks, handing each to `consume` in order, and never past the size
// the file had when it was opened, which `opened` (where given) is told first; a file whose size
// says 0 (as those in /proc) is read to its end, up to a little over 1 GiB. Fails with
// EFOpenError ("Cannot open file ...") before `consume` is first called when it cannot be
// opened; a folder, device or pipe of that name, or a link that may not be followed, cannot be
// opened either. A read error later fails with EReadError, carrying the same message. What
// `consume` throws ends the read and passes on. Safe to call from any thread. Every reader and
// writer here reads and writes through `system`.
void readFileChunks(const QString& fileName, const std::function<void(QByteArrayView)>& consume,
                    const std::function<void(qint64 size)>& opened = {},
                    const FileSystem& system = FileSystem::host());
// The same, telling `opened` the file's whole stamp as opened.
void readStampedChunks(const QString& fileName, const std::function<void(QByteArrayView)>& consume,
                       const std::function<void(const FileStamp& opened)>& opened,
                       const FileSystem& system = FileSystem::host());

// Reads the whole file, as readFileChunks. A file larger than 1 GiB (the most a list holds) is
// refused before anything is read ("File too large"), one whose size said 0 once it reaches that.
QByteArray readWholeFile(const QString& fileName, const FileSystem& system = FileSystem::host());

enum class Durability { Synced, Unsynced };

// Replaces the file's contents with `bytes` atomically: the bytes go to an unnamed temporary file
// in the same folder, which gets the old file's owner, group, mode (never setuid or setgid),
// ACL, extended attributes and security label (never file capabilities), is synced, linked in
// under a temporary name and renamed over the old file, so a failed write never leaves a
// half-written or emptied file behind. A target that cannot be written (a read-only file, a
// folder of that name, a missing folder, a link that may not be followed, another user's file
// or pipe in a sticky world-writable folder, as the kernel's protected_regular rule has it)
// fails with EFCreateError before anything is written. A file that cannot be replaced keeping
// its owner, attributes and every name (other owner, a label the user may not set, several hard
// links, a read-only folder) is written in place: its new size is reserved first, so a full disk
// leaves it untouched. A device or pipe standing at the file's place is written in place, never
// replaced, and fails when the write is not done within ten seconds in all (the file system's
// limit).
// A write that does not complete fails with EWriteError ("Stream write error"). Once the new
// contents have their name, the folder is synced too, so the new name survives a power cut.
// Returns the stamp of the file as written (a device or pipe has none).
// `Unsynced` skips the sync to disk; only the benchmarks use it, to time the sync on its own.
FileStamp writeWholeFile(const QString& fileName, QByteArrayView bytes,
                         Durability durability = Durability::Synced,
                         const FileSystem& system = FileSystem::host());

// Writes a file whose bytes come in pieces: `produce` calls the writer it is given once per piece,
// in order, and `size` is their total. The same promises as writeWholeFile hold.
using PieceWriter = std::function<void(QByteArrayView)>;
FileStamp writeFileFrom(const QString& fileName, qsizetype size,
                        const std::function<void(const PieceWriter&)>& produce,
                        Durability durability = Durability::Synced,
                        const FileSystem& system = FileSystem::host());

} // namespace fileio
