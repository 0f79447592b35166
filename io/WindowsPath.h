// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

// Windows path texts, typed by the user or built into the program ("c:\", "c:\windows"), turned
// into host paths. Backslash and slash both separate. Drive C is the user's home folder, or the
// folder LEXMORIX_DRIVE_C names; other drive letters name nothing here. A path without a drive
// letter is a host path, absolute from "/" or relative to the working directory, so a typed Linux
// path means what it says.
namespace windowsPath {

// A name as the system takes it: UTF-8, with a byte that the fields show as a stand-in character
// (an undecodable byte, see TextCodec) back as that very byte.
QByteArray hostName(QStringView text);

// The host folder that drive C stands for.
QByteArray driveC();

// The host path `path` stands for; nothing when it names another drive. On drive C, "." and ".."
// resolve as Windows resolves them, by the text alone and never above the drive's root, and a
// path without a separator after the colon ("c:name") goes on from the working directory when
// that lies on drive C, from the root otherwise; in a host path they are left to the system. An
// empty text gives an empty path (the working directory).
std::optional<QByteArray> toHost(QStringView path);

// The text after the last separator (backslash, slash or the drive's colon); empty when the path
// ends in one.
QStringView lastComponent(QStringView path);

} // namespace windowsPath
