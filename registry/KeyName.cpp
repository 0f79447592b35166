// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/KeyName.h"

#include "io/TextCodec.h"

#include <QChar>
#include <QString>

namespace keyName {

QByteArray fold(const TextCodec& codec, QByteArrayView name)
{
    // Each UTF-16 unit on its own, by its simple mapping: no full mapping that changes the
    // length ("ß" stays, "İ" and "i" with a dot above stay apart), no pair of units taken as one.
    const QString shown = codec.decode(name);
    QByteArray folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar unit = shown.at(i);
        // A surrogate has no case of its own; a pair is written back whole.
        if (unit.isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate()) {
            folded += codec.encode(QStringView(shown).sliced(i++, 2));
            continue;
        }
        const QString upper(unit.toUpper());
        const QByteArray upperBytes = codec.encode(upper);
        folded += codec.decode(upperBytes) == upper ? upperBytes : codec.encode(QString(unit));
    }
    return folded;
}

qsizetype length(const TextCodec& codec, QByteArrayView name)
{
    return codec.decode(name).size();
}

} // namespace keyName
