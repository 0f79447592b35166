/*
 * Finds a user's base folder from an XDG variable that holds an absolute path, else from HOME plus
 * a fixed tail. Values are used as they stand, not cleaned.
 */
#include "io/XdgPaths.h"

#include <QFile>

namespace xdgPaths {

namespace {

std::optional<QString> absoluteFrom(const char* variable)
{
    const QString path = QFile::decodeName(qgetenv(variable));
    if (!path.startsWith(u'/'))
        return std::nullopt;
    return path;
}

} // namespace

std::optional<QString> userDirectory(const char* variable, QStringView belowHome)
{
    if (std::optional<QString> path = absoluteFrom(variable))
        return path;
    std::optional<QString> home = absoluteFrom("HOME");
    if (!home)
        return std::nullopt;
    // A slash is added only when HOME lacks one, so a HOME of "/" gives "/.local/share".
    if (!home->endsWith(u'/'))
        *home += u'/';
    return *home + belowHome.toString();
}

std::optional<QString> dataHome()
{
    return userDirectory("XDG_DATA_HOME", u".local/share");
}

} // namespace xdgPaths
