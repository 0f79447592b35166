#include "platform/WorkingDirectory.h"

#include "platform/Exceptions.h"
#include "platform/IOErrors.h"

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

// O_PATH: a folder that may be entered but not read can still be held and gone back to.
Restorer::Restorer() : m_fd(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

Restorer::~Restorer()
{
    if (m_fd < 0)
        return;
    if (!m_keep) {
        // Nothing more can be done for a folder that can no longer be entered.
        [[maybe_unused]] const int ignored = ::fchdir(m_fd);
    }
    ::close(m_fd);
}

} // namespace workingDirectory
