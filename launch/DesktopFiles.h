// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// The groups of a desktop entry or a MIME association file (the XDG key-file format): each group
// by its name, each key with its raw value. Comments and blank lines are skipped; a key repeated
// in a group keeps its first value.
using KeyFileGroups = QMap<QByteArray, QMap<QByteArray, QByteArray>>;
// Such a file counts only when it is a regular file that, with every folder and link on the way
// to it, passes pathWalk::trusted: one that someone else could have planted or changed names no
// program. Nothing when it does not count, cannot be read, or is not there: all alike.
std::optional<KeyFileGroups> readKeyFile(const QString& path);

// The entries of a list value ("a.desktop;b.desktop;"), empty ones left out.
QByteArrayList keyFileList(const QByteArray& value);
