#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>
#include <sys/types.h>

// The one file reader and the one file writer, with the messages the commands report. Names
// resolve against the working directory (however long its path), and symbolic links are
// followed only where the kernel's protected_symlinks rule would follow them: in a sticky
// world-writable folder such as /tmp, only a link of the user's own or of the folder's owner.
namespace fileio {

// The full path a (possibly relative) file name stands for in the working directory right now.
QString fullPath(const QString& fileName);

// Reads the file in bounded chunks, handing each to `consume` in order, and never past the size
// the file had when it was opened, which `opened` (where given) is told first. Fails with
// EFOpenError ("Cannot open file ...") before `consume` is first called when it cannot be
// opened; a folder, device or pipe of that name, or a link that may not be followed, cannot be
// opened either. A read error later fails with EReadError, carrying the same message. What
// `consume` throws ends the read and passes on. Safe to call from any thread.
void readFileChunks(const QString& fileName, const std::function<void(QByteArrayView)>& consume,
                    const std::function<void(qint64 size)>& opened = {});

// Reads the whole file, as readFileChunks. A file larger than 1 GiB (the most a list holds) is
// refused before anything is read ("File too large").
QByteArray readWholeFile(const QString& fileName);

enum class Durability { Synced, Unsynced };

// Replaces the file's contents with `bytes` atomically: the bytes go to an unnamed temporary file
// in the same folder, which gets the old file's owner, group and mode (never setuid or setgid),
// is synced, linked in under a temporary name and renamed over the old file, so a failed write
// never leaves a half-written or emptied file behind. A target that cannot be written (a
// read-only file, a folder of that name, a missing folder, a link that may not be followed)
// fails with EFCreateError before anything is written. A file that cannot be replaced keeping
// its owner and every name (other owner, several hard links, a read-only folder) is written in
// place: its new size is reserved first, so a full disk leaves it untouched. A device or pipe
// standing at the file's place is written in place, never replaced, and never blocks for long.
// A write that does not complete fails with EWriteError ("Stream write error").
// `Unsynced` skips the sync to disk; only the benchmarks use it, to time the sync on its own.
void writeWholeFile(const QString& fileName, QByteArrayView bytes,
                    Durability durability = Durability::Synced);

// Writes a file whose bytes come in pieces: `produce` calls the writer it is given once per piece,
// in order, and `size` is their total. The same promises as writeWholeFile hold.
using PieceWriter = std::function<void(QByteArrayView)>;
void writeFileFrom(const QString& fileName, qsizetype size,
                   const std::function<void(const PieceWriter&)>& produce,
                   Durability durability = Durability::Synced);

// Test seam: the function every write goes through. Returns the previous one.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
WriteFunction setWriteFunctionForTesting(WriteFunction function);

// Test seam: the function every read goes through. Returns the previous one.
using ReadFunction = ssize_t (*)(int fd, void* data, size_t size);
ReadFunction setReadFunctionForTesting(ReadFunction function);

// Test seam: the function that reserves room for an in-place write (fallocate). Returns the
// previous one.
using ReserveFunction = int (*)(int fd, int mode, off_t offset, off_t length);
ReserveFunction setReserveFunctionForTesting(ReserveFunction function);

// Test seam: how long a write into a pipe or device may wait without progress before it fails.
// Returns the previous limit.
std::chrono::milliseconds setStallLimitForTesting(std::chrono::milliseconds limit);

} // namespace fileio
