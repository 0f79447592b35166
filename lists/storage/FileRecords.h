// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/FileStamp.h"

#include <QHash>
#include <QString>

// What a list knows of the files it was read from or written to, by full path: the file's stamp
// as read or written, and whether the list holds only part of it. A save over one of them asks
// first when the list holds only part of it or the file changed since (see listFile).
class FileRecords {
public:
    // How a read into the list ended.
    enum class Reading {
        Whole,     // the list is the file
        Cancelled, // the user stopped it: the list holds the lines read by then
        Failed,    // a read error: the list was left as it was, none of the file in it
        ListFull,  // the list could take no more: it holds the lines read by then
        TextEnded, // a NUL byte ended the text before the file's end
    };
    struct Record {
        FileStamp stamp;
        Reading reading = Reading::Whole;
        qsizetype lines = 0; // entries the read gave the list
    };

    // A read of `path` ended as `record` says. One that replaced the list leaves it holding
    // nothing of the other files it knows, only their stamps.
    void read(const QString& path, const Record& record);
    // The list was written whole to `path`, which then had `stamp`.
    void written(const QString& path, const FileStamp& stamp);
    // What the list knows of `path`; null when it was never read from or written to.
    const Record* find(const QString& path) const;

private:
    QHash<QString, Record> m_records;
};
