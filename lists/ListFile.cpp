#include "lists/ListFile.h"

#include "platform/ByteList.h"
#include "platform/FileIO.h"
#include "platform/ListModel.h"

namespace listFile {

QByteArray writtenForm(const ByteList& entries)
{
    QByteArray bytes;
    bytes.reserve(entries.byteSize() + 2 * entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        bytes.append(entries.at(i));
        bytes.append("\r\n", 2);
    }
    return bytes;
}

void writeList(const ByteList& entries, const QString& fileName)
{
    fileio::writeWholeFile(fileName, writtenForm(entries));
}

void readList(ListModel& list, const QString& fileName)
{
    const QByteArray text = fileio::readWholeFile(fileName);
    list.clear();
    ListModel::BulkAppend bulk(list);
    // Room for the whole text up front: the entries hold at most its bytes, and short lines
    // (eight letters and a line end) give about one entry per ten bytes.
    bulk.reserveMore(text.size() / 10 + 1, text.size());
    split(text, [&bulk](QByteArrayView entry) { bulk.append(entry); });
}

} // namespace listFile
