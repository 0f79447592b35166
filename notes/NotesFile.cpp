// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/NotesFile.h"

#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "notes/NotesTexts.h"
#include "notes/RtfReader.h"
#include "notes/RtfWriter.h"

#include <QFileInfo>

#include <new>

namespace notesFile {

using richText::Document;

Document fromPlainText(QByteArrayView bytes, const TextCodec& fieldsCodec,
                       richText::Alignment alignment)
{
    // A UTF-8 byte-order mark is no text: it says how the rest is written.
    static const TextCodec utf8(TextCodec::Kind::Utf8);
    constexpr QByteArrayView kUtf8Mark("\xef\xbb\xbf");
    const bool marked = bytes.startsWith(kUtf8Mark);
    if (marked)
        bytes = bytes.sliced(kUtf8Mark.size());
    const TextCodec& codec = marked ? utf8 : fieldsCodec;
    Document document;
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
        if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without its end still is a line; an empty file is one empty paragraph.
    if (start < size || document.paragraphs.empty())
        addLine(size);
    document.normalise();
    return document;
}

Document fromBytes(QByteArrayView bytes, const TextCodec& codec, richText::Alignment plainAlignment)
{
    if (std::optional<Document> rich = rtfReader::read(bytes))
        return std::move(*rich);
    return fromPlainText(bytes, codec, plainAlignment);
}

namespace {

[[noreturn]] void failLoad()
{
    throw EOutOfResources(QString::fromLatin1(notesTexts::failedToLoadStream));
}

} // namespace

Document load(const QString& fileName, const TextCodec& codec, richText::Alignment plainAlignment,
              const fileio::FileSystem& files)
{
    if (QFileInfo(fileio::fullPath(fileName)).size() > kMaxFileBytes)
        failLoad();
    try {
        const QByteArray bytes = fileio::readWholeFile(fileName, files);
        if (bytes.size() > kMaxFileBytes)
            failLoad(); // it grew after it was measured
        return fromBytes(bytes, codec, plainAlignment);
    } catch (const EReadError&) {
        failLoad();
    } catch (const std::bad_alloc&) {
        failLoad();
    }
}

void save(const QString& fileName, const Document& document, const fileio::FileSystem& files)
{
    QByteArray bytes;
    try {
        bytes = rtfWriter::write(document);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(QString::fromLatin1(notesTexts::failedToSaveStream));
    }
    try {
        fileio::writeWholeFile(fileName, bytes, fileio::Durability::Synced, files);
    } catch (const EWriteError&) {
        throw EOutOfResources(QString::fromLatin1(notesTexts::failedToSaveStream));
    }
}

} // namespace notesFile
