// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/DesktopFiles.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>

KeyFileGroups readKeyFile(const QString& path)
{
    KeyFileGroups groups;
    QFile file(path);
    // A key file is small; a bound keeps a planted huge file from stalling the window.
    constexpr qint64 kLimit = 4 << 20;
    // Only a regular file: opening a FIFO would block.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > kLimit)
        return groups;
    QMap<QByteArray, QByteArray>* group = nullptr;
    for (const QByteArray& raw : file.read(kLimit).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            group = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!group || equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        if (!group->contains(key))
            group->insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

QByteArrayList keyFileList(const QByteArray& value)
{
    QByteArrayList entries;
    for (const QByteArray& entry : value.split(';')) {
        if (!entry.trimmed().isEmpty())
            entries.append(entry.trimmed());
    }
    return entries;
}
