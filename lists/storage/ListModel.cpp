// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/ListModel.h"

#include "io/TextCodec.h"
#include "lists/storage/CompletionIndexBuild.h"

#include <climits>

namespace {

// Bytes that match each other ignoring case share the smallest of them as their class.
std::array<unsigned char, 256> singleByteClasses(const TextCodec& codec)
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
    return byteClass;
}

struct Folds {
    ByteList::HeadFold head;
    CompletionFold completion;
};

const Folds& foldsFor(const TextCodec& codec)
{
    if (codec.kind() == TextCodec::Kind::Utf8) {
        static const Folds utf8{ByteList::HeadFold::utf8(), CompletionFold::utf8()};
        return utf8;
    }
    static const Folds windows1250 = [&codec] {
        const std::array<unsigned char, 256> byteClass = singleByteClasses(codec);
        return Folds{ByteList::HeadFold::singleByte(byteClass),
                     CompletionFold::singleByte(byteClass)};
    }();
    return windows1250;
}

} // namespace

ListModel::ListModel(const TextCodec& codec, QObject* parent)
    : QAbstractListModel(parent), m_codec(codec), m_entries(foldsFor(codec).head),
      m_fold(foldsFor(codec).completion)
{
}

ListModel::~ListModel() = default;

void ListModel::append(QByteArrayView entry)
{
    // An entry added now and then (a timer may add one every few seconds) lets an index build go
    // on: it reads none of the storage that one more entry takes, as long as nothing moves.
    if (!m_entries.hasRoomFor(entry.size()))
        beginChange();
    m_entries.append(entry);
    publish();
    endChange();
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
    takeIndexBuild(false);
    const bool fromStart = from == 0;
    qsizetype found = -1;
    qsizetype start = from;
    if (fromStart && m_index) {
        found = m_index->find(m_entries, m_fold.of(key));
        start = m_index->size();
    }
    if (found < 0 && fromStart && m_lastSearch.valid && extends(key, m_lastSearch.key))
        start = qMax(start, m_lastSearch.found >= 0 ? m_lastSearch.found : m_lastSearch.searchedTo);
    const unsigned char head = m_entries.headFold().of(key);
    for (qsizetype i = start; found < 0 && (i = m_entries.findHead(head, i)) >= 0; ++i) {
        if (m_codec.startsWithIgnoringCase(m_entries.at(i), key))
            found = i;
    }
    if (fromStart)
        m_lastSearch = {key.toByteArray(), found, size(), true};
    return found;
}

void ListModel::removeAt(qsizetype index)
{
    beginChange();
    publish();
    beginRemoveRows(QModelIndex(), int(index), int(index));
    m_entries.removeAt(index);
    if (m_index)
        m_index->remove(index);
    m_lastSearch.valid = false;
    m_published = m_entries.size();
    endRemoveRows();
    endChange();
}

void ListModel::clear()
{
    beginChange();
    beginResetModel();
    m_entries.clear();
    m_index.reset();
    m_lastSearch.valid = false;
    m_published = 0;
    endResetModel();
    endChange();
}

void ListModel::beginChange()
{
    takeIndexBuild(false);
    m_indexBuild.reset(); // stops a build that is not done
}

void ListModel::endChange()
{
    if (m_bulkAppends > 0 || m_indexBuild)
        return;
    const qsizetype indexed = m_index ? m_index->size() : 0;
    if (m_entries.size() - indexed < qMax<qsizetype>(m_unindexedLimit, 1))
        return;
    try {
        m_indexBuild = std::make_unique<CompletionIndexBuild>(m_entries.view(), m_fold);
    } catch (const std::exception&) {
        // No thread to build it: completion goes on without a new index.
    }
}

void ListModel::takeIndexBuild(bool wait) const
{
    if (!m_indexBuild || (!wait && !m_indexBuild->isFinished()))
        return;
    if (std::optional<CompletionIndex> index = m_indexBuild->take())
        m_index = std::move(index);
    m_indexBuild.reset();
}

void ListModel::setUnindexedLimit(qsizetype entries)
{
    m_unindexedLimit = entries;
    endChange();
}

qsizetype ListModel::indexedEntries() const
{
    takeIndexBuild(false);
    return m_index ? m_index->size() : 0;
}

size_t ListModel::completionIndexBytes() const
{
    return m_index ? m_index->memoryBytes() : 0;
}

void ListModel::waitForCompletionIndex()
{
    takeIndexBuild(true);
}

void ListModel::replaceEntries(ByteList&& entries)
{
    beginChange();
    beginResetModel();
    m_entries = std::move(entries);
    m_index.reset();
    m_lastSearch.valid = false;
    m_published = qMin<qsizetype>(m_entries.size(), INT_MAX);
    endResetModel();
    endChange();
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
