#include "fields/ShownText.h"

#include "io/TextCodec.h"

namespace shownText {

qsizetype characterStart(const QString& text, qsizetype position)
{
    if (position > 0 && position < text.size() && text.at(position).isLowSurrogate() &&
        text.at(position - 1).isHighSurrogate())
        return position - 1;
    return position;
}

Prefix decodePrefix(const TextCodec& codec, QByteArrayView bytes, qsizetype maxCharacters)
{
    // Every byte decodes to at most one unit (a four-byte sequence to two), and at most three
    // bytes make one unit, so this many bytes are enough: a sequence cut at the end shows only
    // past the units kept.
    const qsizetype enough = 3 * maxCharacters + 8;
    const bool cutBytes = bytes.size() > enough;
    QString text = codec.decode(cutBytes ? bytes.first(enough) : bytes);
    if (!cutBytes && text.size() <= maxCharacters)
        return {text, true};
    qsizetype keep = maxCharacters;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    text.truncate(keep);
    return {text, false};
}

} // namespace shownText
