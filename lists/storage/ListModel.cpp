// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/ListModel.h"

#include "io/TextCodec.h"

#include <climits>
#include <thread>

namespace {

// Bytes that match each other ignoring case share the smallest of them as their class.
std::array<unsigned char, 256> singleByteClasses(const TextCodec& codec)
{
    // For each byte b, c runs up from 0 to the first byte b matches ignoring case, stopping at b
    // itself at most, so each class is the smallest byte of its group; up to 32640 codec calls,
    // done once.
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
    // Built from the first single-byte codec asked for and kept for every later one.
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
      m_fold(foldsFor(codec).completion), m_parts(std::make_unique<CompletionParts>(m_fold))
{
}

ListModel::~ListModel()
{
    // Entries and parts are moved out so a big list can be let go on another thread.
    dropInBackground(std::move(m_entries), std::move(m_parts));
}

void ListModel::dropInBackground(ByteList&& entries, std::unique_ptr<CompletionParts>&& parts)
{
    // Below one part's size the release is done here; the parts go first because their workers
    // read the entries.
    if (entries.storedSize() < CompletionParts::kPartEntries) {
        parts.reset(); // first: its workers read the entries
        entries.clear();
        return;
    }
    try {
        // The thread owns both and resets the parts before clearing the entries, for the same
        // reason.
        std::thread([entries = std::move(entries), parts = std::move(parts)]() mutable {
            parts.reset();
            entries.clear();
        }).detach();
    } catch (const std::system_error&) {
        // No thread could be started: released here, in the same order.
        parts.reset();
        entries.clear();
    }
}

void ListModel::append(QByteArrayView entry)
{
    // Once parts of the index are made the storage is pinned, so an entry added now and then (a
    // timer may add one every few seconds) lets their sorting go on.
    if (!m_entries.hasRoomFor(entry.size()))
        beginChange();
    m_entries.append(entry);
    // Starts a part for each whole stretch this append filled.
    m_parts->grew(m_entries);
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

qsizetype ListModel::scan(QByteArrayView key, unsigned char head, qsizetype from,
                          qsizetype end) const
{
    const ByteList::View stored = m_entries.view();
    // findHead() skips to the next entry whose folded first byte matches, and each one found is
    // then checked whole; a removed entry whose text stays stored is passed over, and the loop
    // goes on after it.
    for (qsizetype i = from; (i = m_entries.findHead(head, i, end)) >= 0; ++i) {
        if (m_codec.startsWithIgnoringCase(stored.at(i), key) && !m_entries.isRemoved(i))
            return i;
    }
    return -1;
}

qsizetype ListModel::findFirstStartingWith(QByteArrayView key, qsizetype from) const
{
    // Every entry begins with an empty key, so the first row from `from` is the answer.
    if (key.isEmpty())
        return from < size() ? from : -1;
    const bool fromStart = from == 0;
    const unsigned char head = m_entries.headFold().of(key);
    const qsizetype stored = m_entries.storedSize();
    qsizetype found = -1;
    // Storage positions, not rows; `from` past the last row puts start at the end, so nothing is
    // scanned.
    qsizetype start = from < size() ? m_entries.storagePosition(from) : stored;
    // Only a search from the first row asks the index parts; they cover storage below
    // coveredEnd(), so the scan goes on past it.
    if (fromStart) {
        found =
            m_parts->find(m_entries.view(), m_fold.of(key), [&](qsizetype begin, qsizetype end) {
                return scan(key, head, begin, end);
            });
        start = m_parts->coveredEnd();
    }
    // When the key extends the last key searched from the start, nothing before that search's hit,
    // or before where it stopped when it found none, can begin with this key: with "ab" found at
    // 50, "abc" is scanned from 50.
    if (found < 0 && fromStart && m_lastSearch.valid && extends(key, m_lastSearch.key))
        start = qMax(start, m_lastSearch.found >= 0 ? m_lastSearch.found : m_lastSearch.searchedTo);
    if (found < 0)
        found = scan(key, head, start, stored);
    if (fromStart)
        m_lastSearch = {key.toByteArray(), found, stored, true};
    // Storage position back to row.
    return found < 0 ? -1 : m_entries.indexOfStored(found);
}

void ListModel::removeAt(qsizetype index)
{
    // Compaction moves positions, so the parts are replaced before it.
    if (m_entries.compactsOnNextRemoval())
        beginChange();
    publish();
    beginRemoveRows(QModelIndex(), int(index), int(index));
    const qsizetype position = m_entries.storagePosition(index);
    const qsizetype stored = m_entries.storedSize();
    m_entries.removeAt(index);
    // An unchanged stored size means no compaction: positions stand, and only the entry's slots in
    // its part are mended.
    if (m_entries.storedSize() == stored) // not compacted: the parts stay right
        m_parts->remove(position);
    // The removed entry may have been the last hit.
    m_lastSearch.valid = false;
    m_published = m_entries.size();
    endRemoveRows();
    endChange();
}

void ListModel::clear()
{
    beginResetModel();
    const ByteList::Capacity capacity = m_entries.capacity();
    const qsizetype partEntries = m_parts->partEntries();
    // The old storage and parts may be let go on another thread; the capacity and part size carry
    // over to the fresh ones.
    dropInBackground(std::move(m_entries), std::exchange(m_parts, {}));
    m_entries = ByteList(foldsFor(m_codec).head);
    m_entries.setCapacity(capacity);
    m_parts = std::make_unique<CompletionParts>(m_fold, partEntries);
    m_lastSearch.valid = false;
    m_published = 0;
    endResetModel();
}

void ListModel::setCapacity(ByteList::Capacity capacity)
{
    beginChange(); // a bigger capacity may move the storage
    m_entries.setCapacity(capacity);
    endChange();
}

void ListModel::beginChange()
{
    // The old parts' sorting stops first.
    m_parts = std::make_unique<CompletionParts>(m_fold, m_parts->partEntries());
}

void ListModel::endChange()
{
    // During bulk appends the tail is left unindexed until they end.
    if (m_bulkAppends > 0)
        return;
    // Indexes the entries past the whole stretches once at least m_unindexedLimit of them lie
    // outside any part.
    m_parts->indexTail(m_entries, m_unindexedLimit);
}

void ListModel::setIndexPartEntries(qsizetype entries)
{
    // The old parts and their sorts are dropped; endChange() starts whole parts and the tail again
    // at the new size.
    m_parts = std::make_unique<CompletionParts>(m_fold, entries);
    endChange();
}

void ListModel::setUnindexedLimit(qsizetype entries)
{
    m_unindexedLimit = entries;
    endChange();
}

qsizetype ListModel::indexedEntries() const
{
    return m_parts->readyEntries();
}

size_t ListModel::completionIndexBytes() const
{
    return m_parts->memoryBytes();
}

void ListModel::waitForCompletionIndex()
{
    m_parts->waitAll();
}

ListModel::Replacement::Replacement(const ListModel& model)
    : m_entries(model.m_entries.headFold()),
      m_parts(std::make_unique<CompletionParts>(model.m_fold, model.m_parts->partEntries())),
      m_unindexedLimit(model.m_unindexedLimit)
{
    // Same capacity, so the replacement takes what the list could.
    m_entries.setCapacity(model.m_entries.capacity());
}

void ListModel::Replacement::finishIndex(const std::atomic<bool>* cancel)
{
    // Indexed before the swap, so the model gets parts already sorted; cancel ends only the wait,
    // and parts not done are scanned.
    m_parts->indexTail(m_entries, m_unindexedLimit);
    m_parts->waitAll(cancel);
}

void ListModel::replaceEntries(Replacement&& replacement)
{
    beginResetModel();
    dropInBackground(std::move(m_entries), std::exchange(m_parts, {}));
    m_entries = std::move(replacement.m_entries);
    m_parts = std::move(replacement.m_parts);
    m_lastSearch.valid = false;
    // Rows are capped at INT_MAX, as in publish().
    m_published = qMin<qsizetype>(m_entries.size(), INT_MAX);
    endResetModel();
    // Indexes any tail still left outside a part.
    endChange();
}

void ListModel::publish()
{
    // A view addresses rows with int; entries past INT_MAX cannot be shown in any case.
    const qsizetype visible = qMin<qsizetype>(m_entries.size(), INT_MAX);
    // Only adds rows; removals and resets set m_published themselves.
    if (visible <= m_published)
        return;
    // With 10 published and 15 entries, rows 10 to 14 are announced.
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
    // Rows not yet announced to the view give nothing.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_published)
        return {};
    return m_codec.decode(m_entries.at(index.row()));
}
