// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The groups of a desktop entry or a MIME association file (the XDG key-file format): each group
// by its name, each key with its raw value. Comments and blank lines are skipped; a key repeated
// in a group keeps its first value. An unreadable file has no groups.
using KeyFileGroups = QMap<QByteArray, QMap<QByteArray, QByteArray>>;
KeyFileGroups readKeyFile(const QString& path);

// The entries of a list value ("a.desktop;b.desktop;"), empty ones left out.
QByteArrayList keyFileList(const QByteArray& value);
