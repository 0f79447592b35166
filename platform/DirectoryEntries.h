#pragma once

#include <QByteArray>
#include <QList>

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

enum class CollatedDuplicates { Keep, KeepFirst };

// Sorts names by `locale`'s ordering without regard to letter case (names are compared as decoded
// text; the bytes stay as they are). Equal names keep the order they came in; with `KeepFirst`
// only the first of names that compare equal stays.
void sortIgnoringCase(QList<QByteArray>& names, const QLocale& locale,
                      CollatedDuplicates duplicates);
