// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileSystem.h"
#include "notes/RichText.h"

#include <QByteArrayView>
#include <QString>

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

// The largest file the editor takes. Reading and parsing one of this size keeps the window
// waiting about a second (the README gives the figures); what follows comes in pieces.
inline constexpr qint64 kMaxFileBytes = qint64(32) << 20;

// Reads the file through the program's one reader: a file that cannot be opened fails with
// EFOpenError ("Cannot open file ..."); one that cannot be read, or larger than kMaxFileBytes
// (refused before anything is read), with "Failed to Load Stream".
richText::Document load(const QString& fileName, const TextCodec& codec,
                        richText::Alignment plainAlignment,
                        const fileio::FileSystem& files = fileio::FileSystem::host());

// Replaces the file with the document as RTF, whole or not at all. A file that cannot be created
// fails with EFCreateError ("Cannot create file ..."); a write that fails, with "Failed to Save
// Stream".
void save(const QString& fileName, const richText::Document& document,
          const fileio::FileSystem& files = fileio::FileSystem::host());

} // namespace notesFile
