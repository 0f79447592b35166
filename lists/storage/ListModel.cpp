#include "lists/storage/ListModel.h"

#include "io/TextCodec.h"

#include <climits>

namespace {

// Bytes that match each other ignoring case share the smallest of them as their class.
ByteList::HeadFold singleByteHeadFold(const TextCodec& codec)
{
    std::array<unsigned char, 256> byteClass{};
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        int c = 0;
        while (c < b &&
               !codec.startsWithIgnoringCase(QByteArrayView(&byte, 1), QByteArray(1, char(c))))
            ++c;
        byteClass[size_t(b)] = static_cast<unsigned char>(c);
    }
    return ByteList::HeadFold::singleByte(byteClass);
}

ByteList::HeadFold headFoldFor(const TextCodec& codec)
{
    if (codec.kind() == TextCodec::Kind::Utf8)
        return ByteList::HeadFold::utf8();
    static const ByteList::HeadFold windows1250 = singleByteHeadFold(codec);
    return windows1250;
}

} // namespace

ListModel::ListModel(const TextCodec& codec, QObject* parent)
    : QAbstractListModel(parent), m_codec(codec), m_entries(headFoldFor(codec))
{
}

void ListModel::append(QByteArrayView entry)
{
    BulkAppend bulk(*this);
    bulk.append(entry);
}

bool ListModel::extends(QByteArrayView key, QByteArrayView previous) const
{
    // An entry that begins with the longer key begins with the shorter one only when the shorter
    // one's text is a prefix of the longer one's (a byte sequence cut short reads differently).
    return key.startsWith(previous) && (m_codec.kind() != TextCodec::Kind::Utf8 ||
                                        m_codec.decode(key).startsWith(m_codec.decode(previous)));
}

qsizetype ListModel::findFirstStartingWith(QByteArrayView key, qsizetype from) const
{
    if (key.isEmpty())
        return from < size() ? from : -1;
    qsizetype start = from;
    const bool fromStart = from == 0;
    if (fromStart && m_lastSearch.valid && extends(key, m_lastSearch.key))
        start = m_lastSearch.found >= 0 ? m_lastSearch.found : m_lastSearch.searchedTo;
    const unsigned char head = m_entries.headFold().of(key);
    qsizetype found = -1;
    for (qsizetype i = start; (i = m_entries.findHead(head, i)) >= 0; ++i) {
        if (m_codec.startsWithIgnoringCase(m_entries.at(i), key)) {
            found = i;
            break;
        }
    }
    if (fromStart)
        m_lastSearch = {key.toByteArray(), found, size(), true};
    return found;
}

void ListModel::removeAt(qsizetype index)
{
    publish();
    beginRemoveRows(QModelIndex(), int(index), int(index));
    m_entries.removeAt(index);
    m_lastSearch.valid = false;
    m_published = m_entries.size();
    endRemoveRows();
}

void ListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_lastSearch.valid = false;
    m_published = 0;
    endResetModel();
}

void ListModel::replaceEntries(ByteList&& entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_lastSearch.valid = false;
    m_published = qMin<qsizetype>(m_entries.size(), INT_MAX);
    endResetModel();
}

void ListModel::publish()
{
    // A view addresses rows with int; entries past INT_MAX cannot be shown in any case.
    const qsizetype visible = qMin<qsizetype>(m_entries.size(), INT_MAX);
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
