#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The per-user folders of the XDG base-directory rules. A variable that holds a relative path is
// ignored, as the rules require: it would make the folder follow the working directory.
namespace xdgPaths {

// The folder `variable` names when it holds an absolute path, else `belowHome` under $HOME
// (".local/share" for XDG_DATA_HOME); nothing when HOME is unset or relative too.
std::optional<QString> userDirectory(const char* variable, QStringView belowHome);

// XDG_DATA_HOME, or ~/.local/share.
std::optional<QString> dataHome();

} // namespace xdgPaths
