// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileSystem.h"
#include "notes/RichText.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

class TextCodec;

// Notes files: read as rich text, or as plain text when they are not rich text, and always
// written as rich text. Every read and write goes through `files`.
namespace notesFile {

// Plain text in the fields' code page, or in UTF-8 after a UTF-8 byte-order mark: CR, LF and
// CR LF each end a line; every paragraph gets `alignment`.
richText::Document fromPlainText(QByteArrayView bytes, const TextCodec& codec,
                                 richText::Alignment alignment);

// The document the bytes hold: RTF when they are valid rich text, plain text otherwise.
richText::Document fromBytes(QByteArrayView bytes, const TextCodec& codec,
                             richText::Alignment plainAlignment);

// The most characters the editor holds. No file yields more characters than it has bytes.
inline constexpr qint64 kTextLimit = 2147483632;

// About what a document in the editor costs in memory per byte of its file (docs/benchmarks.md
// gives the measured figures): its text in UTF-16, a record per paragraph and what the reading
// needs.
inline constexpr qint64 kMemoryPerFileByte = 8;

// Whether a file of `bytes` may be loaded: no more than the text limit, and room for it in the
// memory the system has available now.
bool fitsInMemory(qint64 bytes);

// Reads the file's bytes through the program's one reader: a file that cannot be opened fails
// with EFOpenError ("Cannot open file ..."); one that cannot be read, or that does not fit
// (refused before anything is read), with "Failed to Load Stream". A file whose size says 0
// is read to its end, as far as it fits.
// `progress` (where given) is told the bytes read so far and the file's size after each chunk.
QByteArray readBytes(const QString& fileName,
                     const fileio::FileSystem& files = fileio::FileSystem::host(),
                     const std::function<void(qint64 done, qint64 total)>& progress = {});

// readBytes, then fromBytes.
richText::Document load(const QString& fileName, const TextCodec& codec,
                        richText::Alignment plainAlignment,
                        const fileio::FileSystem& files = fileio::FileSystem::host());

// Replaces the file with the document as RTF, whole or not at all. A file that cannot be created
// fails with EFCreateError ("Cannot create file ..."); a write that fails, with "Failed to Save
// Stream".
// `progress` (where given) is told the bytes written and their total.
void save(const QString& fileName, const richText::Document& document,
          const fileio::FileSystem& files = fileio::FileSystem::host(),
          const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace notesFile
