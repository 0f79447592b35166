// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/WindowsPath.h"

#include "io/TextCodec.h"
#include "io/WorkingDirectory.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>

namespace windowsPath {
namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

bool hasDriveLetter(QStringView path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
}

// The folders from drive C's root down to the working directory, when the working directory lies
// on drive C; none otherwise (the drive's current folder is then its root).
QByteArrayList driveCurrentFolders()
{
    char* root = ::realpath(driveC().constData(), nullptr);
    if (!root)
        return {};
    QByteArray prefix(root);
    ::free(root);
    if (!prefix.endsWith('/'))
        prefix += '/';
    const QByteArray current = workingDirectory::current() + '/';
    if (!current.startsWith(prefix))
        return {};
    return current.sliced(prefix.size()).split('/');
}

// The path under a drive's root as Windows normalizes it, starting from `parts`: "." dropped, ".."
// going up but never above the root, runs of separators as one.
QByteArray underDriveRoot(QStringView rest, QByteArrayList parts)
{
    parts.removeAll(QByteArray());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !isSeparator(rest[i]))
            continue;
        const QStringView part = rest.sliced(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(hostName(part));
    }
    QByteArray host = driveC();
    for (const QByteArray& part : parts) {
        if (!host.endsWith('/'))
            host += '/';
        host += part;
    }
    return host;
}

} // namespace

QByteArray hostName(QStringView text)
{
    static const TextCodec utf8(TextCodec::Kind::Utf8);
    return utf8.encode(text);
}

QByteArray driveC()
{
    QString folder = qEnvironmentVariable("LEXMORIX_DRIVE_C");
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QFile::encodeName(QDir::cleanPath(QDir(folder).absolutePath()));
}

std::optional<QByteArray> toHost(QStringView path)
{
    if (!hasDriveLetter(path)) {
        QByteArray host = hostName(path);
        host.replace('\\', '/');
        return host;
    }
    if (path[0].toLower() != u'c')
        return std::nullopt;
    // A path on the drive without a backslash after the colon is relative to the drive's current
    // folder.
    const QStringView rest = path.sliced(2);
    const bool fromRoot = !rest.isEmpty() && isSeparator(rest.front());
    return underDriveRoot(rest, fromRoot ? QByteArrayList() : driveCurrentFolders());
}

QStringView lastComponent(QStringView path)
{
    qsizetype i = path.size();
    while (i > 0 && !isSeparator(path[i - 1]) && !(i == 2 && hasDriveLetter(path)))
        --i;
    return path.sliced(i);
}

} // namespace windowsPath
