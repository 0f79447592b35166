// SPDX-License-Identifier: GPL-3.0-or-later
// The list file reader as the program reads files: a file read in chunks of sizes the input
// chooses (lines, CR LF pairs and NULs cut anywhere), into a list that may fill part-way. The
// entries read are those of the plain split of the whole text (a prefix of them when the list
// filled), none holds a line end or NUL, and their written form, as the list writer writes it,
// splits back into them.
#include "FuzzText.h"
#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "lists/ListFile.h"
#include "lists/storage/ByteList.h"
#include "lists/storage/ListModel.h"

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::size_t> chunkSizes; // the sizes reads return, in turn
std::size_t nextChunk = 0;

// Reads that return the sizes above in turn, as a pipe or a network file system may.
class ChunkedReads final : public fileio::FileSystem {
public:
    ssize_t read(int fd, void* data, size_t size) const override
    {
        const std::size_t chunk = chunkSizes[nextChunk++ % chunkSizes.size()];
        return ::read(fd, data, std::min(size, chunk));
    }
};

// A folder of its own: each save looks through the folder for leftovers of earlier saves.
QString fileName()
{
    static const QString name = [] {
        QByteArray folder = QDir::tempPath().toLocal8Bit() + "/fuzz-listfile-XXXXXX";
        if (!::mkdtemp(folder.data()))
            std::abort();
        return QString::fromLocal8Bit(folder) + QStringLiteral("/list.log");
    }();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    chunkSizes.assign(1 + input.ConsumeIntegralInRange<int>(0, 7), 0);
    for (std::size_t& chunk : chunkSizes)
        chunk = input.ConsumeIntegralInRange<std::size_t>(1, 300);
    nextChunk = 0;
    const bool small = input.ConsumeBool();
    const ByteList::Capacity capacity =
        small ? ByteList::Capacity{input.ConsumeIntegralInRange<std::uint32_t>(0, 40),
                                   input.ConsumeIntegralInRange<std::uint32_t>(0, 400)}
              : ByteList::kDefaultCapacity;
    const std::vector<char> bytes = input.ConsumeRemainingBytes<char>();
    const QByteArrayView text(bytes.data(), qsizetype(bytes.size()));

    ByteList expected;
    listFile::split(text, [&](QByteArrayView entry) {
        fuzzText::require(!entry.contains('\r') && !entry.contains('\n') && !entry.contains('\0'),
                          "an entry holds CR, LF or NUL");
        expected.append(entry);
    });

    fileio::writeWholeFile(fileName(), text, fileio::Durability::Unsynced);
    static const TextCodec codec(TextCodec::Kind::Utf8);
    ListModel list(codec);
    list.setCapacity(capacity);
    bool filled = false;
    try {
        listFile::readList(list, fileName(), nullptr, ChunkedReads());
    } catch (const EStringListError&) {
        filled = true;
    }

    fuzzText::require(filled ? list.size() <= expected.size() : list.size() == expected.size(),
                      "the read gave another number of entries than the split");
    for (qsizetype i = 0; i < list.size(); ++i)
        fuzzText::require(list.at(i) == expected.at(i), "the read gave another entry");
    fuzzText::require(list.rowCount() == int(list.size()), "the view was not told of the entries");

    const QByteArray written = listFile::writtenForm(list.entries());
    qsizetype index = 0;
    listFile::split(written, [&](QByteArrayView entry) {
        fuzzText::require(index < list.size() && entry == list.at(index),
                          "the written form splits into other entries");
        ++index;
    });
    fuzzText::require(index == list.size(), "the written form lost entries");
    listFile::writeList(list.entries(), fileName(), fileio::Durability::Unsynced);
    fuzzText::require(fileio::readWholeFile(fileName()) == written,
                      "the file written holds another form");
    return 0;
}
