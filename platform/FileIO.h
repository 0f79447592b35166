#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

#include <sys/types.h>

// Whole-file reads and writes with the messages the commands report.
namespace fileio {

// The full path a (possibly relative) file name stands for in the working directory right now.
QString fullPath(const QString& fileName);

// Reads the whole file. Fails with EFOpenError ("Cannot open file ...") when it cannot be opened
// or read; a folder, device or pipe of that name cannot be opened either.
QByteArray readWholeFile(const QString& fileName);

// Reads the file in bounded chunks, handing each to `consume` in order; fails as readWholeFile.
// What `consume` throws ends the read and passes on.
void readFileChunks(const QString& fileName, const std::function<void(QByteArrayView)>& consume);

enum class Durability { Synced, Unsynced };

// Replaces the file's contents with `bytes` atomically: the bytes go to a temporary file in the
// same folder, which is synced and renamed over the old file, so a failed write never leaves a
// half-written or emptied file behind. A target that cannot be written in place (a read-only
// file, a folder of that name, a missing folder) fails with EFCreateError before anything is
// written. In a folder where no temporary file can be made, a writable file is written in place.
// A device or pipe standing at the file's place is written in place, never replaced.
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

} // namespace fileio
