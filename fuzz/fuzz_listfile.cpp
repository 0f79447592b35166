// The list file reader's split and the written form: every entry split from any text holds no
// line end or NUL, and the written form of those entries splits back into the same entries.
#include "FuzzText.h"
#include "lists/ListFile.h"
#include "lists/storage/ByteList.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    ByteList entries;
    listFile::split(text, [&](QByteArrayView entry) {
        fuzzText::require(!entry.contains('\r') && !entry.contains('\n') && !entry.contains('\0'),
                          "an entry holds CR, LF or NUL");
        entries.append(entry);
    });

    const QByteArray written = listFile::writtenForm(entries);
    qsizetype index = 0;
    listFile::split(written, [&](QByteArrayView entry) {
        fuzzText::require(index < entries.size() && entry == entries.at(index),
                          "the written form splits into other entries");
        ++index;
    });
    fuzzText::require(index == entries.size(), "the written form lost entries");
    return 0;
}
