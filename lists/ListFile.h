// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileIO.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <exception>
#include <vector>

class ByteList;
class Dialogs;
class FileRecords;
class ListModel;

// The list file: one entry per line, every line ending in CR LF, bytes kept exactly, no header.
// Every read and write goes through `files` (see fileio::FileSystem).
namespace listFile {

// The written form of a list: each entry followed by CR LF.
QByteArray writtenForm(const ByteList& entries);

// Splits the text of a list file into entries: a NUL ends the text; CR LF, a lone CR and a lone
// LF each end one line (so LF CR ends two); a final line end adds no empty entry; nothing is
// trimmed. `add` is called once per entry, in order.
template <typename Add> void split(QByteArrayView text, Add&& add)
{
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        text = text.first(nul);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        add(QByteArrayView(p, lineEnd - p));
        p = lineEnd;
        if (p < end && *p == '\r') {
            ++p;
            if (p < end && *p == '\n')
                ++p;
        } else if (p < end) {
            ++p;
        }
    }
}

// Write list: replaces the file with the list's written form (atomically; see fileio), built
// in pieces, so the whole form is never held in memory. With `dialogs` the write runs beside the
// window, which shows its progress (with no Cancel: a save stopped part-way would lose the file's
// new contents) and stays painted; the list must not change meanwhile, which no command can do
// while a progress lives.
void writeList(const ByteList& entries, const QString& fileName,
               fileio::Durability durability = fileio::Durability::Synced,
               Dialogs* dialogs = nullptr,
               const fileio::FileSystem& files = fileio::FileSystem::host());
// The same for a field's list, guarded and recorded as writeLists says.
void writeList(ListModel& list, const QString& fileName, Dialogs* dialogs,
               const fileio::FileSystem& files = fileio::FileSystem::host());

// Writes each list to its file, in order, as writeList, with one progress for all: a file that
// cannot be written ends the whole, and the files after it are not tried.
// A write that carries the list's file records is guarded: where the list holds only part of the
// file it would replace, or that file changed on disk since the list was read from or written
// to it, the user is asked first (through `dialogs`; none: the answer is No). A No ends the whole
// with EAbort before any file is written. Each file written is recorded.
struct ListWrite {
    const ByteList* entries;
    QString fileName;
    FileRecords* records = nullptr;
};
void writeLists(const std::vector<ListWrite>& writes, Dialogs* dialogs,
                fileio::Durability durability = fileio::Durability::Synced,
                const fileio::FileSystem& files = fileio::FileSystem::host());

// Read list: the file's entries, chunk by chunk, go into storage of their own, which replaces
// the list's (with one view update) only once the read is over, so a file that cannot be opened
// (EFOpenError) or a read that fails part-way (EReadError) leaves the list as it was. Only the
// bytes the file had when it was opened are read. A full list fails with "Unable to insert a
// line": the entries read before it replace the list's all the same. With `dialogs` the read
// runs beside the window, which shows its progress and stays painted; the user may cancel it,
// and the entries read by then (whole lines only) replace the list's. The list records how the
// read of the file ended (see FileRecords), a file that could not be opened included.
void readList(ListModel& list, const QString& fileName, Dialogs* dialogs = nullptr,
              const fileio::FileSystem& files = fileio::FileSystem::host());

// Reads each file into its list as readList, all at once, each on a thread of its own, with one
// progress for all. Returns per read what ended it early (null when it did not), in order.
// `Cancel::NotOffered` shows no Cancel: for reads the user did not ask for (the start load).
struct ListRead {
    ListModel* list;
    QString fileName;
};
enum class Cancel { Offered, NotOffered };
std::vector<std::exception_ptr>
readLists(const std::vector<ListRead>& reads, Dialogs* dialogs, Cancel cancel = Cancel::Offered,
          const fileio::FileSystem& files = fileio::FileSystem::host());

// Fixed list file names, resolved in the working directory at each use.
inline constexpr char primaryFile[] = "Phrase.log";
inline constexpr char secondaryFile[] = "Mean.log";

} // namespace listFile
