#include "fields/ShownText.h"

#include "io/TextCodec.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace shownText {

qsizetype characterStart(const QString& text, qsizetype position)
{
    if (position > 0 && position < text.size() && text.at(position).isLowSurrogate() &&
        text.at(position - 1).isHighSurrogate())
        return position - 1;
    return position;
}

qsizetype graphemeStart(const QString& text, qsizetype position)
{
    // Only the text around `position` is looked at: a text may be a million characters long.
    constexpr qsizetype kBefore = 64;
    constexpr qsizetype kAfter = 1024;
    if (position <= 0 || position >= text.size())
        return position;
    const qsizetype from = characterStart(text, std::max<qsizetype>(0, position - kBefore));
    const qsizetype to = characterStart(text, std::min(text.size(), position + kAfter));
    const QString piece = text.sliced(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
    finder.setPosition(position - from);
    if (finder.isAtBoundary())
        return position;
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + next;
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
