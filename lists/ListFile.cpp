// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/ListFile.h"

#include "dialogs/BackgroundWork.h"
#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "lists/storage/ByteList.h"
#include "lists/storage/ListModel.h"

#include <QStringList>

#include <atomic>
#include <cstring>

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

// Appends the written form of `entries` to `out`, which has room for it and for one block more:
// each entry goes out as whole blocks of 16 bytes, the line end after it overwriting what went
// past its end.
char* putWrittenForm(const ByteList& entries, qsizetype from, qsizetype to, char* out)
{
    constexpr qsizetype kBlock = 16;
    const char* const stored = entries.isEmpty() ? nullptr : entries.at(0).data();
    const char* const storedEnd = stored + entries.byteSize();
    for (qsizetype i = from; i < to; ++i) {
        const QByteArrayView entry = entries.at(i);
        const char* p = entry.data();
        const char* const end = p + entry.size();
        // A block may be read past the entry only where the stored text goes on that far.
        while (end - p > 0 && storedEnd - p >= kBlock) {
            std::memcpy(out, p, kBlock);
            const qsizetype step = qMin<qsizetype>(kBlock, end - p);
            out += step;
            p += step;
        }
        if (end > p) {
            std::memcpy(out, p, size_t(end - p));
            out += end - p;
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    return out;
}

// Writes the list's written form through `write` in pieces of about a megabyte, counting the
// bytes in `done`.
void produceWrittenForm(const ByteList& entries, const fileio::PieceWriter& write,
                        std::atomic<qint64>& done)
{
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    constexpr qsizetype kRoom = kPiece + 64;
    QByteArray buffer(kRoom, Qt::Uninitialized);
    char* const begin = buffer.data();
    char* out = begin;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qsizetype length = entries.at(i).size() + 2;
        if (out - begin + length + 16 > kRoom) {
            if (out > begin) {
                write(QByteArrayView(begin, out - begin));
                done += out - begin;
                out = begin;
            }
            if (length + 16 > kRoom) { // an entry longer than the buffer goes out on its own
                write(entries.at(i));
                write(QByteArrayView("\r\n", 2));
                done += length;
                continue;
            }
        }
        out = putWrittenForm(entries, i, i + 1, out);
    }
    if (out > begin) {
        write(QByteArrayView(begin, out - begin));
        done += out - begin;
    }
}

void writeLists(const std::vector<ListWrite>& writes, Dialogs* dialogs,
                fileio::Durability durability, const fileio::FileSystem& files)
{
    QStringList paths;
    for (const ListWrite& one : writes)
        paths << fileio::fullPath(one.fileName);
    const backgroundWork::Work work = [&](backgroundWork::Meter& meter) {
        qint64 total = 0;
        for (const ListWrite& one : writes)
            total += writtenSize(*one.entries);
        meter.total = total;
        for (const ListWrite& one : writes) {
            fileio::writeFileFrom(
                one.fileName, writtenSize(*one.entries),
                [&](const fileio::PieceWriter& write) {
                    produceWrittenForm(*one.entries, write, meter.done);
                },
                durability, files);
        }
    };
    const std::vector<std::exception_ptr> failures = backgroundWork::run(
        dialogs,
        {QStringLiteral("Saving"), paths.join(u'\n'), 0, ProgressRequest::Unit::Bytes, false},
        {work});
    if (failures[0])
        std::rethrow_exception(failures[0]);
}

void writeList(const ByteList& entries, const QString& fileName, fileio::Durability durability,
               Dialogs* dialogs, const fileio::FileSystem& files)
{
    writeLists({{&entries, fileName}}, dialogs, durability, files);
}

namespace {

// Thrown past the reader when the user cancels.
struct ReadCancelled {};

// Reads the file's entries into `entries`, which only this thread touches meanwhile, and waits
// for their completion index, sorted as they come in.
void readEntries(ListModel::Replacement& entries, const QString& fileName,
                 backgroundWork::Meter& meter, const fileio::FileSystem& files)
{
    try {
        fileio::readFileChunks(
            fileName,
            [&](QByteArrayView chunk) {
                if (meter.cancelRequested)
                    throw ReadCancelled{};
                if (const void* nul = std::memchr(chunk.data(), '\0', size_t(chunk.size()))) {
                    entries.appendLines(chunk.first(static_cast<const char*>(nul) - chunk.data()));
                    throw TextEnded{};
                }
                entries.appendLines(chunk);
                meter.done += chunk.size();
            },
            [&](qint64 size) { meter.total = size; }, files);
    } catch (const TextEnded&) {
    } catch (const ReadCancelled&) {
        entries.dropOpenLine(); // a line cut short is not an entry of the file
        return;
    } catch (const EStringListError&) {
        entries.finishIndex(&meter.cancelRequested); // a full list keeps what was read
        throw;
    }
    entries.finishLines();
    entries.finishIndex(&meter.cancelRequested);
}

// Whether a read that ended with `failure` still replaces the list: a full list keeps what was
// read before it, every other failure leaves the list as it was.
bool keepsWhatWasRead(const std::exception_ptr& failure)
{
    if (!failure)
        return true;
    try {
        std::rethrow_exception(failure);
    } catch (const EStringListError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::vector<std::exception_ptr> readLists(const std::vector<ListRead>& reads, Dialogs* dialogs,
                                          Cancel cancel, const fileio::FileSystem& files)
{
    std::vector<ListModel::Replacement> read;
    read.reserve(reads.size());
    QStringList paths;
    std::vector<backgroundWork::Work> works;
    for (const ListRead& one : reads) {
        read.emplace_back(*one.list);
        paths << fileio::fullPath(one.fileName);
    }
    for (size_t i = 0; i < reads.size(); ++i) {
        works.push_back([&, i](backgroundWork::Meter& meter) {
            readEntries(read[i], reads[i].fileName, meter, files);
        });
    }
    const std::vector<std::exception_ptr> failures =
        backgroundWork::run(dialogs,
                            {QStringLiteral("Reading"), paths.join(u'\n'), 0,
                             ProgressRequest::Unit::Bytes, cancel == Cancel::Offered},
                            std::move(works));
    for (size_t i = 0; i < reads.size(); ++i) {
        if (keepsWhatWasRead(failures[i]))
            reads[i].list->replaceEntries(std::move(read[i]));
    }
    return failures;
}

void readList(ListModel& list, const QString& fileName, Dialogs* dialogs,
              const fileio::FileSystem& files)
{
    const std::vector<std::exception_ptr> failures =
        readLists({{&list, fileName}}, dialogs, Cancel::Offered, files);
    if (failures[0])
        std::rethrow_exception(failures[0]);
}

} // namespace listFile
