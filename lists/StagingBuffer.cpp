// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/StagingBuffer.h"

#include "io/FileIO.h"
#include "lists/ListFile.h"
#include "lists/ListTexts.h"
#include "lists/storage/ByteList.h"
#include "lists/storage/TMemo.h"

namespace stagingBuffer {

void recordPair(TMemo& buffer, QByteArrayView primary, QByteArrayView secondary,
                const fileio::FileSystem& files)
{
    // The marker bytes come first and the secondary text is appended behind them. The primary text
    // goes in unmarked.
    const QByteArray marked = QByteArray(listTexts::translateMarker).append(secondary);
    buffer.addLines({primary, marked});
    // The buffer's whole text goes to the file, not only the new pair.
    fileio::writeWholeFile(QString::fromLatin1(listTexts::actualFile), buffer.text(),
                           fileio::Durability::Synced, files);
}

void saveBoth(TMemo& buffer, const ByteList& primary, const ByteList& secondary,
              const fileio::FileSystem& files)
{
    // Every entry ends in CR LF, so the secondary list's first entry starts a fresh line after the
    // primary's last.
    QByteArray text = listFile::writtenForm(primary);
    text += listFile::writtenForm(secondary);
    buffer.replace(text);
    // The file gets buffer.text() rather than `text`, so it matches what the buffer holds.
    fileio::writeWholeFile(QString::fromLatin1(listTexts::bothFile), buffer.text(),
                           fileio::Durability::Synced, files);
}

} // namespace stagingBuffer
