// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class ByteList;

// The entries of one folder, without "." and "..", in the order the system gives them. Names are
// the raw bytes the system keeps, back to back in one buffer: a folder of a million names costs
// no million allocations.
class DirectoryEntries {
public:
    qsizetype size() const { return qsizetype(m_entries.size()); }
    QByteArrayView name(qsizetype i) const
    {
        const Entry& entry = m_entries[size_t(i)];
        return QByteArrayView(m_names.constData() + entry.start, entry.length);
    }
    // A folder, or a link to one.
    bool isDirectory(qsizetype i) const { return m_entries[size_t(i)].isDirectory; }

    void append(QByteArrayView name, bool isDirectory);

private:
    struct Entry {
        qsizetype start;
        std::uint32_t length;
        bool isDirectory;
    };
    QByteArray m_names;
    std::vector<Entry> m_entries;
};

// Reads the folder at `path`, counting the entries in `count` (where given) as they come; fails
// with EInOutError when it cannot be read.
DirectoryEntries readDirectory(const QByteArray& path, std::atomic<qint64>* count = nullptr);

// Whether a name is hidden: on this host, a name that starts with ".".
bool isHiddenName(QByteArrayView name);

// A name as text, for comparing and matching: file names are UTF-8 here, and a name that is not
// valid UTF-8 still gives a text of its own, so two different names never compare as one by
// accident.
QString fileNameText(QByteArrayView name);

// A name as a listing shows it: a carriage return or line feed, which would end the entry's line
// in a list file, shows as "?", the way `ls` shows such a name on a terminal.
QByteArray shownName(QByteArray name);
// The same, appended to `list`.
void appendShownName(ByteList& list, QByteArrayView name);
