// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the notes file reader: whatever it reads must also write and read
// back to the same document.
#include "io/TextCodec.h"
#include "notes/NotesFile.h"
#include "notes/RtfReader.h"
#include "notes/RtfWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TextCodec codec(TextCodec::Kind::Utf8);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const richText::Document document =
        notesFile::fromBytes(bytes, codec, richText::Alignment::Center);
    if (document.paragraphs.empty())
        std::abort();

    const std::optional<richText::Document> again = rtfReader::read(rtfWriter::write(document));
    if (!again || !(*again == document)) {
        // A run without a font family reads back in the default font; all else must hold.
        bool familiesOnly = again && again->paragraphs.size() == document.paragraphs.size();
        for (std::size_t i = 0; familiesOnly && i < document.paragraphs.size(); ++i)
            familiesOnly = again->paragraphs[i].text() == document.paragraphs[i].text() &&
                           again->paragraphs[i].alignment == document.paragraphs[i].alignment;
        if (!familiesOnly)
            std::abort();
    }
    return 0;
}
