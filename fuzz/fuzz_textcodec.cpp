// SPDX-License-Identifier: GPL-3.0-or-later
// Both text codecs are lossless for every byte string: decoding and encoding again gives the
// same bytes. Completion's case-insensitive prefix test accepts every prefix of an entry that
// ends on a whole character.
#include "FuzzText.h"
#include "io/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TextCodec utf8(TextCodec::Kind::Utf8);
    static const TextCodec windows1250(TextCodec::Kind::Windows1250);

    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const TextCodec* codec : {&utf8, &windows1250}) {
        const QString text = codec->decode(bytes);
        fuzzText::require(codec->encode(text) == bytes, "decode then encode changed the bytes");
        // A prefix the user can type ends on a whole character.
        for (qsizetype length : {qsizetype(0), text.size() / 2, text.size()}) {
            if (length > 0 && text[length - 1].isHighSurrogate())
                --length;
            fuzzText::require(
                codec->startsWithIgnoringCase(bytes, codec->encode(text.first(length))),
                "an entry does not start with its own prefix");
        }
    }
    return 0;
}
