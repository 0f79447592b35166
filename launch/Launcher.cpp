#include "launch/Launcher.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

Launcher* g_override = nullptr;

} // namespace

Launcher& hostLauncher(); // launch/LauncherHost.cpp

Launcher& Launcher::current()
{
    return g_override ? *g_override : hostLauncher();
}

Launcher::Override::Override(Launcher& launcher) : m_previous(g_override)
{
    g_override = &launcher;
}

Launcher::Override::~Override()
{
    g_override = m_previous;
}

std::optional<QByteArray> findOnSearchPath(QByteArrayView name, QByteArrayView searchPath)
{
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return std::nullopt;
    for (const QByteArray& folder : searchPath.toByteArray().split(':')) {
        if (!folder.startsWith('/'))
            continue;
        QByteArray candidate = folder;
        if (!candidate.endsWith('/'))
            candidate += '/';
        candidate += name;
        struct stat info {};
        if (::stat(candidate.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}
