// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// The key store's file as any SQLite tool sees it, read and changed with plain SQL.
namespace storeFile {

QString path(); // where the program keeps it, in the test's own data folder

// Every key's full path from the hive root, levels joined by backslashes, sorted.
QByteArrayList keys();
// The first column of the first row of `sql`, as text; "<error: ...>" when it fails.
QByteArray query(const QByteArray& sql);
// Runs `sql`; false when it fails.
bool exec(const QByteArray& sql);

} // namespace storeFile
