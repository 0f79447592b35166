// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/storage/ByteList.h"
#include "lists/storage/CompletionFold.h"
#include "lists/storage/CompletionParts.h"
#include "lists/storage/FileRecords.h"

#include <QAbstractListModel>

#include <atomic>
#include <memory>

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
    // the fields' completion does; -1 when none does. A search from the start asks the parts of
    // the completion index about the entries they hold; the others (a part still being sorted,
    // the last entries, every entry without an index) are searched one by one, comparing only
    // entries whose head matches the key's, and a search from the start for a key that grew from
    // the previous one goes on from where that one stopped, as long as no entry was removed in
    // between.
    qsizetype findFirstStartingWith(QByteArrayView key, qsizetype from = 0) const;

    // Whole stretches of entries join the completion index as soon as they are stored; once
    // this many entries after them are in no part, they get one too. Each part is sorted on a
    // thread of its own; searches go on without it until it is ready.
    void setUnindexedLimit(qsizetype entries);
    // Entries per part of the index (tests make many parts of small lists); starts it anew.
    void setIndexPartEntries(qsizetype entries);
    // Entries the completion index holds now, and the memory it takes.
    qsizetype indexedEntries() const;
    size_t completionIndexBytes() const;
    // Waits until every part of the index is ready.
    void waitForCompletionIndex();

    // Entries stored beside the window (a list file being read), indexed as they come in, to
    // take the place of a list's with one view update.
    class Replacement {
    public:
        explicit Replacement(const ListModel& model);
        Replacement(Replacement&&) = default;

        void appendLines(QByteArrayView text)
        {
            m_entries.appendLines(text);
            m_parts->grew(m_entries);
        }
        void finishLines() { m_entries.finishLines(); }
        void dropOpenLine() { m_entries.dropOpenLine(); }
        // Indexes the last entries too and waits until the index is ready, or until `*cancel`.
        void finishIndex(const std::atomic<bool>* cancel);

    private:
        friend class ListModel;
        ByteList m_entries;
        std::unique_ptr<CompletionParts> m_parts;
        qsizetype m_unindexedLimit;
    };

    void append(QByteArrayView entry);
    void removeAt(qsizetype index);
    void clear();
    // Puts the entries of `replacement` in place of the list's, with one view update.
    void replaceEntries(Replacement&& replacement);
    void setCapacity(ByteList::Capacity capacity);

    // Appends many entries with one view update, made when it goes out of scope: what was added
    // before a failure (a full list) stays and is shown.
    class BulkAppend {
    public:
        // Parts of the index being sorted go on: they read only storage that stays put (it is
        // pinned once there are parts).
        explicit BulkAppend(ListModel& model) : m_model(model) { ++m_model.m_bulkAppends; }
        ~BulkAppend()
        {
            --m_model.m_bulkAppends;
            m_model.publish();
            m_model.endChange();
        }
        BulkAppend(const BulkAppend&) = delete;
        BulkAppend& operator=(const BulkAppend&) = delete;

        void append(QByteArrayView entry)
        {
            m_model.m_entries.append(entry);
            m_model.m_parts->grew(m_model.m_entries);
        }
        void appendLines(QByteArrayView text)
        {
            m_model.m_entries.appendLines(text);
            m_model.m_parts->grew(m_model.m_entries);
        }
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
    // Every change that may move the storage lies between these two: the index parts reading it
    // stop first and are sorted anew after. An append, which moves nothing once parts are made,
    // ends with the second only: it indexes the last entries when they are due.
    void beginChange();
    void endChange();
    // Hands the storage and index parts to a thread of their own that frees them, so dropping
    // gigabytes leaves the window's thread at once.
    void dropInBackground(ByteList&& entries, std::unique_ptr<CompletionParts>&& parts);
    // First storage position in [from, end) that begins with `key`, by heads and comparison.
    qsizetype scan(QByteArrayView key, unsigned char head, qsizetype from, qsizetype end) const;

    bool extends(QByteArrayView key, QByteArrayView previous) const;

    const TextCodec& m_codec;
    ByteList m_entries;
    FileRecords m_files;
    qsizetype m_published = 0; // rows the views have been told about

    // The previous search from the start: no entry stored before `found` (before `searchedTo`
    // when nothing was found) begins with `key`.
    struct LastSearch {
        QByteArray key;
        qsizetype found = -1;
        qsizetype searchedTo = 0;
        bool valid = false;
    };
    mutable LastSearch m_lastSearch;

    CompletionFold m_fold;
    mutable std::unique_ptr<CompletionParts> m_parts;
    qsizetype m_unindexedLimit = qsizetype(1) << 16;
    int m_bulkAppends = 0; // bulk appends under way: the last entries are indexed after them
};
