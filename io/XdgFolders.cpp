// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/XdgFolders.h"

#include <QDir>

namespace xdgFolders {
namespace {

// Returns the variable's value, cleaned, when it is absolute; an unset or empty one is not.
// Otherwise the result is HOME, cleaned, plus `underHome`: HOME "/home/u/" cleans to "/home/u" and
// gives "/home/u/.local/share".
std::optional<QString> home(const char* variable, const QString& underHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    // Without HOME the folder would land below "/"; with a relative one it would follow the
    // working directory.
    const QString userHome = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(userHome))
        return std::nullopt;
    return QDir::cleanPath(userHome) + underHome;
}

// Splits on colons, dropping empty entries, and keeps only absolute entries, cleaned, in their
// order. The fallback is used only when none remain: "rel:/opt/share/" gives just "/opt/share".
QStringList list(const char* variable, const QStringList& fallback)
{
    QStringList folders;
    for (const QString& entry : qEnvironmentVariable(variable).split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            folders.append(QDir::cleanPath(entry));
    }
    return folders.isEmpty() ? fallback : folders;
}

} // namespace

std::optional<QString> dataHome()
{
    return home("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

std::optional<QString> configHome()
{
    return home("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

QStringList dataDirs()
{
    return list("XDG_DATA_DIRS",
                {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

QStringList configDirs()
{
    return list("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
}

} // namespace xdgFolders
