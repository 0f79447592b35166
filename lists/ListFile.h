#pragma once

#include "io/FileIO.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class ByteList;
class ListModel;

// The list file: one entry per line, every line ending in CR LF, bytes kept exactly, no header.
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
// in pieces, so the whole form is never held in memory.
void writeList(const ByteList& entries, const QString& fileName,
               fileio::Durability durability = fileio::Durability::Synced);

// Read list: a file that cannot be opened (EFOpenError) leaves the list unchanged; once it is
// open the list is emptied and the file's entries are added, chunk by chunk straight into the
// list's storage, with one view update. Only the bytes the file had when it was opened are read.
// A full list fails with "Unable to insert a line", keeping the entries added so far.
void readList(ListModel& list, const QString& fileName);

// Fixed list file names, resolved in the working directory at each use.
inline constexpr char primaryFile[] = "Phrase.log";
inline constexpr char secondaryFile[] = "Mean.log";

} // namespace listFile
