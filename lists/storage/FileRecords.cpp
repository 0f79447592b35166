// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/FileRecords.h"

void FileRecords::read(const QString& path, const Record& record)
{
    // A read that did not fail marks every other record Whole, so only the new record can say the
    // list holds part of a file.
    if (record.reading != Reading::Failed) {
        for (Record& other : m_records)
            other.reading = Reading::Whole;
    }
    // Replaces any earlier record for the same path.
    m_records.insert(path, record);
}

void FileRecords::written(const QString& path, const FileStamp& stamp)
{
    m_records.insert(path, Record{stamp, Reading::Whole, 0});
}

const FileRecords::Record* FileRecords::find(const QString& path) const
{
    const auto found = m_records.constFind(path);
    return found == m_records.constEnd() ? nullptr : &*found;
}
