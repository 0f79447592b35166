#include "lists/ListFile.h"

#include "io/FileIO.h"
#include "lists/storage/ByteList.h"
#include "lists/storage/ListModel.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace listFile {

namespace {

qsizetype writtenSize(const ByteList& entries)
{
    return entries.byteSize() + 2 * entries.size();
}

// Thrown past the reader once a NUL has ended the text: the rest of the file is not needed.
struct TextEnded {};

} // namespace

QByteArray writtenForm(const ByteList& entries)
{
    QByteArray bytes;
    bytes.reserve(writtenSize(entries));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        bytes.append(entries.at(i));
        bytes.append("\r\n", 2);
    }
    return bytes;
}

void writeList(const ByteList& entries, const QString& fileName, fileio::Durability durability)
{
    fileio::writeFileFrom(
        fileName, writtenSize(entries),
        [&entries](const fileio::PieceWriter& write) {
            // Entries and line ends gather in a buffer of about a megabyte, written whole; an
            // entry longer than the buffer goes out on its own.
            constexpr qsizetype kPiece = qsizetype(1) << 20;
            QByteArray buffer(kPiece, Qt::Uninitialized);
            char* const begin = buffer.data();
            char* out = begin;
            for (qsizetype i = 0; i < entries.size(); ++i) {
                const QByteArrayView entry = entries.at(i);
                if (out - begin + entry.size() + 2 > kPiece) {
                    write(QByteArrayView(begin, out - begin));
                    out = begin;
                    if (entry.size() + 2 > kPiece) {
                        write(entry);
                        write(QByteArrayView("\r\n", 2));
                        continue;
                    }
                }
                if (!entry.isEmpty()) // an empty entry may have no storage to copy from
                    std::memcpy(out, entry.data(), size_t(entry.size()));
                out += entry.size();
                *out++ = '\r';
                *out++ = '\n';
            }
            if (out > begin)
                write(QByteArrayView(begin, out - begin));
        },
        durability);
}

void readList(ListModel& list, const QString& fileName)
{
    // The list is emptied only once the file is open, which the first chunk shows, or which a
    // read that returns without one (an empty file) shows.
    std::optional<ListModel::BulkAppend> bulk;
    const auto start = [&] {
        if (!bulk) {
            list.clear();
            bulk.emplace(list);
        }
    };
    try {
        fileio::readFileChunks(fileName, [&](QByteArrayView chunk) {
            start();
            if (const void* nul = std::memchr(chunk.data(), '\0', size_t(chunk.size()))) {
                bulk->appendLines(chunk.first(static_cast<const char*>(nul) - chunk.data()));
                throw TextEnded{};
            }
            bulk->appendLines(chunk);
        });
    } catch (const TextEnded&) {
    }
    start();
    bulk->finishLines();
}

} // namespace listFile
