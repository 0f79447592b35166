// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/PathRequest.h"

#include "io/Exceptions.h"
#include "io/IOErrors.h"
#include "io/WindowsPath.h"
#include "io/WorkingDirectory.h"

#include <sys/stat.h>

namespace {

// An empty host path is never taken for a file, so an empty translation never checks the current
// folder; a failing stat (missing or unreadable) and a folder both count as not a file.
bool isExistingFile(const QByteArray& hostPath)
{
    struct stat st {};
    return !hostPath.isEmpty() && ::stat(hostPath.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

} // namespace

PathRequest PathRequest::resolve(const QString& text)
{
    PathRequest request;
    QStringView folder = text;
    const QStringView last = windowsPath::lastComponent(text);
    if (!last.isEmpty()) {
        request.nameIsPattern = last.contains(u'*') || last.contains(u'?');
        const std::optional<QByteArray> whole = windowsPath::toHost(text);
        // A final name that is neither a pattern nor an existing file stays part of the folder
        // text, so "docs\new" must then be an enterable folder or resolving fails.
        if (request.nameIsPattern || (whole && isExistingFile(*whole))) {
            request.name = last.toString();
            folder = QStringView(text).chopped(last.size());
        }
    }

    const std::optional<QByteArray> host = windowsPath::toHost(folder);
    if (!host)
        throw ioErrors::pathNotFound();
    // The folder is entered to learn its full path the way the system spells it.
    workingDirectory::Restorer restorer;
    // An empty host path means the request was only a name, such as "*.txt", and so names the
    // current folder.
    workingDirectory::change(host->isEmpty() ? QByteArray(".") : *host);
    request.directory = workingDirectory::current();
    return request;
}
