// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/storage/ByteList.h"
#include "lists/storage/CompletionFold.h"
#include "lists/storage/CompletionIndex.h"
#include "lists/storage/FileRecords.h"

#include <QAbstractListModel>

#include <memory>
#include <optional>

class CompletionIndexBuild;

class TextCodec;

// A field's list: the entries in compact byte storage, shown to views through the codec.
// Views see only the rows published to them, so commands can append in bulk and signal the
// view once, whether the append completes or stops part-way.
class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListModel(const TextCodec& codec, QObject* parent = nullptr);
    ~ListModel() override;

    const ByteList& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    QByteArrayView at(qsizetype index) const { return m_entries.at(index); }
    const TextCodec& codec() const { return m_codec; }
    // The files the list was read from or written to.
    FileRecords& files() { return m_files; }
    const FileRecords& files() const { return m_files; }

    // Index of the first entry, from `from` on, that begins with `key` ignoring letter case as
    // the fields' completion does; -1 when none does. A search from the start asks the completion
    // index about the entries it holds; the others (all, without an index) are searched one by
    // one, comparing only entries whose head matches the key's, and a search from the start for a
    // key that grew from the previous one goes on from where that one stopped, as long as no entry
    // was removed in between.
    qsizetype findFirstStartingWith(QByteArrayView key, qsizetype from = 0) const;

    // Once this many entries are not in the completion index, it is built anew over the whole
    // list on a thread of its own; searches go on without it until it is ready.
    void setUnindexedLimit(qsizetype entries);
    // Entries the completion index holds now, and the memory it takes.
    qsizetype indexedEntries() const;
    size_t completionIndexBytes() const;
    // Waits until an index being built is ready.
    void waitForCompletionIndex();

    void append(QByteArrayView entry);
    void removeAt(qsizetype index);
    void clear();
    // Puts `entries` in place of the list's, with one view update.
    void replaceEntries(ByteList&& entries);
    void setCapacity(ByteList::Capacity capacity) { m_entries.setCapacity(capacity); }

    // Appends many entries with one view update, made when it goes out of scope: what was added
    // before a failure (a full list) stays and is shown.
    class BulkAppend {
    public:
        explicit BulkAppend(ListModel& model) : m_model(model)
        {
            m_model.beginChange();
            ++m_model.m_bulkAppends;
        }
        ~BulkAppend()
        {
            --m_model.m_bulkAppends;
            m_model.publish();
            m_model.endChange();
        }
        BulkAppend(const BulkAppend&) = delete;
        BulkAppend& operator=(const BulkAppend&) = delete;

        void append(QByteArrayView entry) { m_model.m_entries.append(entry); }
        void appendLines(QByteArrayView text) { m_model.m_entries.appendLines(text); }
        void finishLines() { m_model.m_entries.finishLines(); }
        void reserveMore(qsizetype entries, qsizetype bytes)
        {
            m_model.m_entries.reserveMore(entries, bytes);
        }

    private:
        ListModel& m_model;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void publish();
    // Every change of the entries lies between these two: the storage may move, so an index
    // build reading it stops (or, done, is taken) first, and starts anew after when it is due.
    void beginChange();
    void endChange();
    // Takes the index of a build that is done, or with `wait` of one that runs, once it is done.
    void takeIndexBuild(bool wait) const;

    bool extends(QByteArrayView key, QByteArrayView previous) const;

    const TextCodec& m_codec;
    ByteList m_entries;
    FileRecords m_files;
    qsizetype m_published = 0; // rows the views have been told about

    // The previous search from the start: no entry before `found` (before `searchedTo` when
    // nothing was found) begins with `key`.
    struct LastSearch {
        QByteArray key;
        qsizetype found = -1;
        qsizetype searchedTo = 0;
        bool valid = false;
    };
    mutable LastSearch m_lastSearch;

    CompletionFold m_fold;
    mutable std::optional<CompletionIndex> m_index; // of the first entries
    mutable std::unique_ptr<CompletionIndexBuild> m_indexBuild;
    qsizetype m_unindexedLimit = qsizetype(1) << 16;
    int m_bulkAppends = 0; // bulk appends under way: no index build starts meanwhile
};
