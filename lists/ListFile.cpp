// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/ListFile.h"

#include "dialogs/BackgroundWork.h"
#include "dialogs/Dialogs.h"
#include "dialogs/MessageText.h"
#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "lists/ListTexts.h"
#include "lists/storage/ByteList.h"
#include "lists/storage/FileRecords.h"
#include "lists/storage/ListModel.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <atomic>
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

namespace {

// What a save over `path` must ask first, if anything: the list holds only part of the file, or
// the file is not as the list last saw it.
std::optional<QString> replaceQuestion(const FileRecords& records, const QString& path,
                                       const FileStamp& now)
{
    const FileRecords::Record* known = records.find(path);
    // What is no file (a folder, a device, a pipe) is the writer's to refuse or to write into.
    if (!known || (now.exists && !now.regular))
        return std::nullopt;
    const QLocale locale;
    const auto partial = [&](const char* why) {
        return QString::fromLatin1(listTexts::readInPart)
            .arg(path, locale.toString(qint64(known->lines)), QString::fromLatin1(why),
                 locale.toString(qint64(known->stamp.size)));
    };
    switch (known->reading) {
    case FileRecords::Reading::Cancelled:
        return partial(listTexts::readCancelled);
    case FileRecords::Reading::ListFull:
        return partial(listTexts::readListFull);
    case FileRecords::Reading::TextEnded:
        return partial(listTexts::readTextEnded);
    case FileRecords::Reading::Failed:
        return QString::fromLatin1(listTexts::readFailed).arg(path);
    case FileRecords::Reading::Whole:
        break;
    }
    if (known->stamp == now)
        return std::nullopt;
    if (!known->stamp.exists)
        return QString::fromLatin1(listTexts::appearedOnDisk).arg(path);
    if (!now.exists)
        return QString::fromLatin1(listTexts::vanishedFromDisk).arg(path);
    return QString::fromLatin1(listTexts::changedOnDisk).arg(path);
}

// Asks, for every guarded write, what must be asked; any No ends the save before it writes.
void askBeforeReplacing(const std::vector<ListWrite>& writes, const QStringList& paths,
                        Dialogs* dialogs)
{
    for (size_t i = 0; i < writes.size(); ++i) {
        if (!writes[i].records)
            continue;
        const std::optional<QString> question = replaceQuestion(
            *writes[i].records, paths[qsizetype(i)], FileStamp::at(writes[i].fileName));
        if (question &&
            !(dialogs && dialogs->askYesNo(
                             applicationTitle(QCoreApplication::applicationFilePath()), *question)))
            throw EAbort();
    }
}

} // namespace

void writeLists(const std::vector<ListWrite>& writes, Dialogs* dialogs,
                fileio::Durability durability, const fileio::FileSystem& files)
{
    QStringList paths;
    for (const ListWrite& one : writes)
        paths << fileio::fullPath(one.fileName);
    askBeforeReplacing(writes, paths, dialogs);
    std::vector<FileStamp> written; // of the files written so far, in order
    const backgroundWork::Work work = [&](backgroundWork::Meter& meter) {
        qint64 total = 0;
        for (const ListWrite& one : writes)
            total += writtenSize(*one.entries);
        meter.total = total;
        for (const ListWrite& one : writes) {
            written.push_back(fileio::writeFileFrom(
                one.fileName, writtenSize(*one.entries),
                [&](const fileio::PieceWriter& write) {
                    produceWrittenForm(*one.entries, write, meter.done);
                },
                durability, files));
        }
    };
    const std::vector<std::exception_ptr> failures = backgroundWork::run(
        dialogs,
        {QStringLiteral("Saving"), paths.join(u'\n'), 0, ProgressRequest::Unit::Bytes, false},
        {work});
    for (size_t i = 0; i < written.size(); ++i) {
        if (writes[i].records)
            writes[i].records->written(paths[qsizetype(i)], written[i]);
    }
    if (failures[0])
        std::rethrow_exception(failures[0]);
}

void writeList(const ByteList& entries, const QString& fileName, fileio::Durability durability,
               Dialogs* dialogs, const fileio::FileSystem& files)
{
    writeLists({{&entries, fileName}}, dialogs, durability, files);
}

void writeList(ListModel& list, const QString& fileName, Dialogs* dialogs,
               const fileio::FileSystem& files)
{
    writeLists({{&list.entries(), fileName, &list.files()}}, dialogs, fileio::Durability::Synced,
               files);
}

namespace {

// Thrown past the reader when the user cancels.
struct ReadCancelled {};

// How one read went, as far as the list's file records care.
struct ReadOutcome {
    FileStamp opened;
    FileRecords::Reading reading = FileRecords::Reading::Whole;
    qint64 bytes = 0; // of the file, read so far
};

// Reads the file's entries into `entries`, which only this thread touches meanwhile, and waits
// for their completion index, sorted as they come in.
void readEntries(ListModel::Replacement& entries, const QString& fileName,
                 backgroundWork::Meter& meter, ReadOutcome& outcome,
                 const fileio::FileSystem& files)
{
    try {
        fileio::readStampedChunks(
            fileName,
            [&](QByteArrayView chunk) {
                if (meter.cancelRequested)
                    throw ReadCancelled{};
                if (const void* nul = std::memchr(chunk.data(), '\0', size_t(chunk.size()))) {
                    const qsizetype before = static_cast<const char*>(nul) - chunk.data();
                    entries.appendLines(chunk.first(before));
                    outcome.bytes += before;
                    throw TextEnded{};
                }
                entries.appendLines(chunk);
                meter.done += chunk.size();
                outcome.bytes += chunk.size();
            },
            [&](const FileStamp& opened) {
                outcome.opened = opened;
                meter.total = opened.size;
            },
            files);
    } catch (const TextEnded&) {
        // A NUL as the file's last byte leaves nothing unread behind it.
        if (outcome.bytes + 1 < outcome.opened.size)
            outcome.reading = FileRecords::Reading::TextEnded;
    } catch (const ReadCancelled&) {
        entries.dropOpenLine(); // a line cut short is not an entry of the file
        outcome.reading = FileRecords::Reading::Cancelled;
        return;
    } catch (const EStringListError&) {
        outcome.reading = FileRecords::Reading::ListFull;
        entries.finishIndex(&meter.cancelRequested); // a full list keeps what was read
        throw;
    } catch (...) {
        outcome.reading = FileRecords::Reading::Failed;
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

// What the list records of a read that could not open its file: where nothing stands there,
// the list (as it is) may replace nothing; a file that stands there but could not be read is
// not in the list.
FileRecords::Record unopened(const QString& fileName)
{
    const FileStamp now = FileStamp::at(fileName);
    return {now, now.exists ? FileRecords::Reading::Failed : FileRecords::Reading::Whole, 0};
}

bool isOpenFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EFOpenError&) {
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
    std::vector<ReadOutcome> outcomes(reads.size());
    QStringList paths;
    std::vector<backgroundWork::Work> works;
    for (const ListRead& one : reads) {
        read.emplace_back(*one.list);
        paths << fileio::fullPath(one.fileName);
    }
    for (size_t i = 0; i < reads.size(); ++i) {
        works.push_back([&, i](backgroundWork::Meter& meter) {
            readEntries(read[i], reads[i].fileName, meter, outcomes[i], files);
        });
    }
    const std::vector<std::exception_ptr> failures =
        backgroundWork::run(dialogs,
                            {QStringLiteral("Reading"), paths.join(u'\n'), 0,
                             ProgressRequest::Unit::Bytes, cancel == Cancel::Offered},
                            std::move(works));
    for (size_t i = 0; i < reads.size(); ++i) {
        const QString& path = paths[qsizetype(i)];
        FileRecords& records = reads[i].list->files();
        if (keepsWhatWasRead(failures[i])) {
            reads[i].list->replaceEntries(std::move(read[i]));
            records.read(path, {outcomes[i].opened, outcomes[i].reading, reads[i].list->size()});
        } else if (isOpenFailure(failures[i])) {
            records.read(path, unopened(reads[i].fileName));
        } else {
            records.read(path, {outcomes[i].opened, FileRecords::Reading::Failed, 0});
        }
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
