// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Where the key store was made ready: its file's path with no link in it (SQLite refuses a link
// anywhere on the way), and which file that is.
struct StorePlace {
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
};

// Makes the key store's place ready for SQLite to open, private to the user. The way to it is
// walked as the file reader walks it: the user's own links and root's are followed, so a linked
// home or data folder works; a link of another user is refused, and so is a link in the store
// file's own place. Missing folders are made 0700, through the folders already walked; the
// store's own folder must be the user's and is tightened to 0700; the store file is created 0600
// (SQLite gives its -wal and -shm files the store's mode), and the store and its side files, when
// they exist, must be the user's regular files and are tightened to 0600.
// Throws KeyStore::Failure.
StorePlace prepareStoreFiles(const QString& storePath);
