// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The XDG base folders. A relative entry in any of the variables is ignored, so a file planted in
// the working directory is never taken for the user's or the system's own.
namespace xdgFolders {

// $XDG_DATA_HOME, or ~/.local/share; nothing when neither it nor $HOME is an absolute path.
std::optional<QString> dataHome();
// $XDG_CONFIG_HOME, or ~/.config; nothing when neither it nor $HOME is an absolute path.
std::optional<QString> configHome();
// The absolute entries of $XDG_DATA_DIRS, or /usr/local/share and /usr/share when there are none.
QStringList dataDirs();
// The absolute entries of $XDG_CONFIG_DIRS, or /etc/xdg when there are none.
QStringList configDirs();

} // namespace xdgFolders
