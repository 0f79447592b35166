// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/WorkingDirectory.h"

#include "io/Exceptions.h"
#include "io/IOErrors.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace workingDirectory {

QByteArray current()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return {};
    return QByteArray(buffer);
}

void change(const QByteArray& path)
{
    if (::chdir(path.constData()) != 0)
        throw ioErrors::inOutError(errno, path);
}

// O_PATH: a folder that may be entered but not read can still be held and gone back to. When no
// descriptor is to be had (the very "Too many open files" the caller may be about to report), its
// path has to do.
Restorer::Restorer() : m_fd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd < 0)
        m_path = current();
}

Restorer::~Restorer()
{
    // Nothing more can be done for a folder that can no longer be entered.
    [[maybe_unused]] int ignored = 0;
    if (!m_keep && m_fd >= 0)
        ignored = ::fchdir(m_fd);
    else if (!m_keep && !m_path.isEmpty())
        ignored = ::chdir(m_path.constData());
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace workingDirectory
