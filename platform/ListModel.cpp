/*
 * Shows a list of raw byte entries to Qt views, decoding each through the codec for display.
 * Entries can be held before views hear of them: rowCount and data see only the first m_published,
 * and publish() announces the rest as inserted rows.
 */
#include "platform/ListModel.h"

#include "platform/TextCodec.h"

#include <climits>

ListModel::ListModel(const TextCodec& codec, QObject* parent)
    : QAbstractListModel(parent), m_codec(codec)
{
}

void ListModel::append(QByteArrayView entry)
{
    BulkAppend bulk(*this);
    bulk.append(entry);
}

qsizetype ListModel::findFirstStartingWith(QByteArrayView key, qsizetype from) const
{
    return m_entries.findFirst(
        [&](QByteArrayView entry) { return m_codec.startsWithIgnoringCase(entry, key); }, from);
}

void ListModel::removeAt(qsizetype index)
{
    // Pending entries are announced first, so the view's row numbers match the entry indices and
    // the removed row is the right one.
    publish();
    beginRemoveRows(QModelIndex(), int(index), int(index));
    m_entries.removeAt(index);
    m_published = m_entries.size();
    endRemoveRows();
}

void ListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_published = 0;
    endResetModel();
}

void ListModel::publish()
{
    // A view addresses rows with int; entries past INT_MAX cannot be shown in any case.
    const qsizetype visible = qMin<qsizetype>(m_entries.size(), INT_MAX);
    // If nothing is new, nothing is announced. For example, with 5 entries and 3 published, rows 3
    // to 4 are announced.
    if (visible <= m_published)
        return;
    beginInsertRows(QModelIndex(), int(m_published), int(visible - 1));
    m_published = visible;
    endInsertRows();
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_published);
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_published)
        return {};
    return m_codec.decode(m_entries.at(index.row()));
}
