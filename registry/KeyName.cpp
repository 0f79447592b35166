#include "registry/KeyName.h"

#include "io/TextCodec.h"

#include <QChar>
#include <QString>

namespace keyName {

QByteArray fold(const TextCodec& codec, QByteArrayView name)
{
    const QString shown = codec.decode(name);
    QByteArray folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QString character(shown.at(i));
        if (shown.at(i).isHighSurrogate() && i + 1 < shown.size() &&
            shown.at(i + 1).isLowSurrogate())
            character += shown.at(++i);
        const QString lower = character.toLower();
        const QByteArray lowerBytes = codec.encode(lower);
        folded += codec.decode(lowerBytes) == lower ? lowerBytes : codec.encode(character);
    }
    return folded;
}

qsizetype length(const TextCodec& codec, QByteArrayView name)
{
    return codec.decode(name).size();
}

} // namespace keyName
