// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class QLocale;

// The entries of one folder, without "." and "..", in the order the system gives them. Names are
// the raw bytes the system keeps.
struct DirectoryEntry {
    QByteArray name;
    bool isDirectory = false; // a folder, or a link to one
};

// Reads the folder at `path`; fails with EInOutError when it cannot be read.
QList<DirectoryEntry> readDirectory(const QByteArray& path);

// Whether a name is hidden: on this host, a name that starts with ".".
bool isHiddenName(const QByteArray& name);

// A name as text, for comparing and matching: file names are UTF-8 here, and a name that is not
// valid UTF-8 still gives a text of its own, so two different names never compare as one by
// accident.
QString fileNameText(QByteArrayView name);

// Sorts names by `locale`'s ordering without regard to letter case (names are compared as decoded
// text; the bytes stay as they are). Names the ordering calls equal ("Docs" and "docs", composed
// and decomposed accents, names apart by a soft hyphen) are still different files: each stays,
// in the order of their bytes.
void sortIgnoringCase(QList<QByteArray>& names, const QLocale& locale);

// A name as a listing shows it: a carriage return or line feed, which would end the entry's line
// in a list file, shows as "?", the way `ls` shows such a name on a terminal.
QByteArray shownName(QByteArray name);
