// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Makes the key store's place ready for SQLite to open, private to the user. Missing folders are
// made 0700; the store's own folder must be the user's and is tightened to 0700; the store file is
// created 0600 (SQLite gives its -wal and -shm files the store's mode), and the store and its side
// files, when they exist, must be the user's regular files and are tightened to 0600. A link in
// the store's place is refused, never followed; so is a link of another user in the folder's.
// Throws KeyStore::Failure.
void prepareStoreFiles(const QString& storePath);
