// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/Launcher.h"

#include <QByteArrayList>

namespace {

// The launcher put in place by the innermost living Override; while it is null, current() falls
// back to the host's.
Launcher* g_override = nullptr;

} // namespace

Launcher& hostLauncher(); // launch/LauncherHost.cpp

Launcher& Launcher::current()
{
    return g_override ? *g_override : hostLauncher();
}

Launcher& Launcher::host()
{
    return hostLauncher();
}

// Overrides nest: each keeps the one it replaced and its destructor puts that back, so they must
// end in reverse order of creation.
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
    // Splitting on every ':' turns a leading, trailing or doubled colon into an empty entry, which
    // fails the '/' test like a relative one.
    for (const QByteArray& folder : searchPath.toByteArray().split(':')) {
        if (!folder.startsWith('/'))
            continue;
        QByteArray candidate = folder;
        if (!candidate.endsWith('/'))
            candidate += '/';
        candidate += name;
        FileToStart file;
        if (FileToStart::open(candidate, file) == 0 && file.runnable)
            return candidate;
    }
    return std::nullopt;
}

QByteArray fileUri(const QByteArray& absolutePath)
{
    return "file://" + absolutePath.toPercentEncoding("/");
}
