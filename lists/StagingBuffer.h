// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileSystem.h"

#include <QByteArrayView>

class ByteList;
class TMemo;

// The staging buffer collects the lines of "Actual.log" and "Both.log", written through `files`.
namespace stagingBuffer {

// Adds the pair as two lines, the secondary text behind the translate marker, and writes the
// whole buffer to "Actual.log". Both lines go in or neither does (a lone half would put every
// later pair out of step); once in, they stay even when the file cannot be written, so the next
// recording writes them too.
void recordPair(TMemo& buffer, QByteArrayView primary, QByteArrayView secondary,
                const fileio::FileSystem& files = fileio::FileSystem::host());

// Replaces the buffer's text with the written form of the primary list followed by that of the
// secondary list, and writes it to "Both.log". A buffer that cannot take the text stays as it
// was, and the file is not touched.
void saveBoth(TMemo& buffer, const ByteList& primary, const ByteList& secondary,
              const fileio::FileSystem& files = fileio::FileSystem::host());

} // namespace stagingBuffer
