// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/NotesFile.h"

#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "notes/NotesTexts.h"
#include "notes/RtfReader.h"
#include "notes/RtfWriter.h"

#include <algorithm>
#include <limits>
#include <new>

namespace notesFile {

using richText::Document;

// Each line is decoded on its own. For example, "a\r\nb\n" gives the paragraphs "a" and "b" with
// no empty one after them, "a\n\nb" gives "a", "" and "b", and a lone "\r" counts as one line end.
Document fromPlainText(QByteArrayView bytes, const TextCodec& fieldsCodec,
                       richText::Alignment alignment)
{
    // A UTF-8 byte-order mark is no text: it says how the rest is written.
    static const TextCodec utf8(TextCodec::Kind::Utf8);
    constexpr QByteArrayView kUtf8Mark("\xef\xbb\xbf");
    // Only a leading mark counts. Without it, every byte, including one that merely looks like a
    // mark further on, is decoded in the fields' code page.
    const bool marked = bytes.startsWith(kUtf8Mark);
    if (marked)
        bytes = bytes.sliced(kUtf8Mark.size());
    const TextCodec& codec = marked ? utf8 : fieldsCodec;
    Document document;
    // A Document starts with one empty paragraph. It is cleared so that the first line read
    // becomes the first paragraph and no extra empty one stays in front.
    document.paragraphs.clear();
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    auto addLine = [&](qsizetype end) {
        richText::Paragraph paragraph;
        paragraph.alignment = alignment;
        paragraph.append(codec.decode(bytes.sliced(start, end - start)), richText::CharFormat{});
        document.paragraphs.push_back(std::move(paragraph));
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        addLine(i);
        // A CR directly followed by LF is one line end, not two, so the LF is stepped over here.
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without its end still is a line; an empty file is one empty paragraph.
    if (start < size || document.paragraphs.empty())
        addLine(size);
    // Control characters other than the tab and unpaired surrogates that the codec produced are
    // removed or replaced here.
    document.normalise();
    return document;
}

Document fromBytes(QByteArrayView bytes, const TextCodec& codec, richText::Alignment plainAlignment)
{
    // The RTF reader gives nothing when the bytes do not start as RTF or when its groups nest too
    // deep. Such bytes are then loaded as plain text, not refused.
    if (std::optional<Document> rich = rtfReader::read(bytes))
        return std::move(*rich);
    return fromPlainText(bytes, codec, plainAlignment);
}

namespace {

[[noreturn]] void failLoad()
{
    throw EOutOfResources(QString::fromLatin1(notesTexts::failedToLoadStream));
}

// MemAvailable of /proc/meminfo: what the system can give without swapping. Without it, nothing
// stops a load here (the reader's own bounds still hold).
qint64 availableMemory()
{
    // An unknown amount is the largest qint64, so fitsInMemory is then bounded by kTextLimit
    // alone.
    static const qint64 kUnknown = std::numeric_limits<qint64>::max();
    QByteArray info;
    try {
        info = fileio::readWholeFile(QStringLiteral("/proc/meminfo"));
    } catch (const Exception&) {
        return kUnknown;
    }
    const qsizetype at = info.indexOf("MemAvailable:");
    if (at < 0)
        return kUnknown;
    const qsizetype end = info.indexOf('\n', at);
    bool ok = false;
    // The number follows the 13 characters of "MemAvailable:". Its trailing unit is chopped off,
    // so a line "MemAvailable:   8000000 kB" gives 8000000 * 1024 bytes.
    const qint64 kilobytes =
        info.mid(at + 13, end - at - 13).trimmed().chopped(2).trimmed().toLongLong(&ok);
    return ok ? kilobytes * 1024 : kUnknown;
}

} // namespace

bool fitsInMemory(qint64 bytes)
{
    // With 1 GiB available and 8 bytes of memory per file byte, the largest file allowed is
    // 134217728 bytes.
    return bytes <= kTextLimit && bytes <= availableMemory() / kMemoryPerFileByte;
}

QByteArray readBytes(const QString& fileName, const fileio::FileSystem& files,
                     const std::function<void(qint64 done, qint64 total)>& progress)
{
    QByteArray bytes;
    qint64 bound = 0;
    try {
        // The size callback is expected before any chunk, so a file too large for memory is
        // refused before a byte is read. The reserve then spares the append from growing the array
        // chunk by chunk.
        fileio::readFileChunks(
            fileName,
            [&](QByteArrayView chunk) {
                // A file whose size said nothing is measured as it comes.
                if (bytes.size() + chunk.size() > bound &&
                    !fitsInMemory(bound = bytes.size() + chunk.size()))
                    failLoad();
                bytes.append(chunk);
                if (progress)
                    progress(bytes.size(), std::max(bound, qint64(bytes.size())));
            },
            [&](qint64 size) {
                if (!fitsInMemory(size))
                    failLoad();
                bound = size;
                bytes.reserve(qsizetype(size));
            },
            files);
    } catch (const EReadError&) {
        failLoad();
    } catch (const std::bad_alloc&) {
        failLoad();
    }
    return bytes;
}

Document load(const QString& fileName, const TextCodec& codec, richText::Alignment plainAlignment,
              const fileio::FileSystem& files)
{
    const QByteArray bytes = readBytes(fileName, files);
    // An allocation failure while parsing the bytes is reported as the same load failure as one
    // while reading them.
    try {
        return fromBytes(bytes, codec, plainAlignment);
    } catch (const std::bad_alloc&) {
        failLoad();
    }
}

void save(const QString& fileName, const Document& document, const fileio::FileSystem& files,
          const std::function<void(qint64 done, qint64 total)>& progress)
{
    // The whole RTF is built in memory before the file is touched. An out-of-memory failure
    // therefore leaves the existing file as it was.
    QByteArray bytes;
    try {
        bytes = rtfWriter::write(document);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(QString::fromLatin1(notesTexts::failedToSaveStream));
    }
    // Progress is given only twice: 0 of the total before the write and the total after it, since
    // the write is one call.
    if (progress)
        progress(0, bytes.size());
    try {
        // EFCreateError is not caught here, so a file that cannot be created reaches the caller as
        // that error and not as "Failed to Save Stream".
        fileio::writeWholeFile(fileName, bytes, fileio::Durability::Synced, files);
        if (progress)
            progress(bytes.size(), bytes.size());
    } catch (const EWriteError&) {
        throw EOutOfResources(QString::fromLatin1(notesTexts::failedToSaveStream));
    }
}

} // namespace notesFile
