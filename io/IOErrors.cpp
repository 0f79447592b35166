// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/IOErrors.h"

#include "io/Exceptions.h"
#include "io/IoTexts.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <sys/stat.h>

namespace ioErrors {
namespace {

// Whether the folder holding the last component of `path` exists.
bool parentExists(QByteArrayView path)
{
    // Trailing slashes are stripped, but a lone "/" is kept. For example, "/a/b/" gives "/a/b",
    // whose parent is "/a". "/x" has its slash at 0, so its parent is "/". "name" has no slash, so
    // its parent is ".".
    QByteArray parent = path.toByteArray();
    while (parent.size() > 1 && parent.endsWith('/'))
        parent.chop(1);
    const qsizetype slash = parent.lastIndexOf('/');
    if (slash < 0)
        parent = ".";
    else
        parent.truncate(slash == 0 ? 1 : slash);
    struct stat st {};
    // stat follows links, so a parent that is a link to a folder counts as existing. A parent that
    // is a file does not.
    return ::stat(parent.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

EInOutError fromWindowsCode(int code)
{
    // Any code other than the first three gives "File access denied", kAccessDenied included.
    const char* text = code == kFileNotFound       ? ioTexts::fileNotFound
                       : code == kPathNotFound     ? ioTexts::invalidFilename
                       : code == kTooManyOpenFiles ? ioTexts::tooManyOpenFiles
                                                   : ioTexts::fileAccessDenied;
    return EInOutError(QString::fromLatin1(text), code);
}

} // namespace

int windowsCode(int errorNumber, bool lastComponentMissing)
{
    switch (errorNumber) {
    case ENOENT:
        // A missing last component is "file not found". A missing folder on the way is "path not
        // found".
        return lastComponentMissing ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
        return kPathNotFound;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
        return kAccessDenied;
    default:
        // 0 means no Windows code. inOutError then words the failure by the raw errno.
        return 0;
    }
}

EInOutError inOutError(int errorNumber, QByteArrayView path)
{
    // The parent is looked at only for ENOENT, the one case where it decides the code.
    const bool lastMissing = errorNumber == ENOENT && parentExists(path);
    if (const int code = windowsCode(errorNumber, lastMissing))
        return fromWindowsCode(code);
    // Any errno without a Windows code, such as ELOOP, becomes "I/O error " followed by that
    // errno, which is also the error's code.
    return EInOutError(QString::fromLatin1(ioTexts::ioErrorNumber).arg(errorNumber), errorNumber);
}

EInOutError pathNotFound()
{
    return fromWindowsCode(kPathNotFound);
}

} // namespace ioErrors
