#pragma once

#include "lists/storage/ByteList.h"

#include <QAbstractListModel>

class TextCodec;

// A field's list: the entries in compact byte storage, shown to views through the codec.
// Views see only the rows published to them, so commands can append in bulk and signal the
// view once, whether the append completes or stops part-way.
class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListModel(const TextCodec& codec, QObject* parent = nullptr);

    const ByteList& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    QByteArrayView at(qsizetype index) const { return m_entries.at(index); }
    const TextCodec& codec() const { return m_codec; }

    // Index of the first entry, from `from` on, that begins with `key` ignoring letter case as
    // the fields' completion does; -1 when none does. Only entries whose head matches the key's
    // are compared, and a search from the start for a key that grew from the previous one goes on
    // from where that one stopped, as long as no entry was removed in between.
    qsizetype findFirstStartingWith(QByteArrayView key, qsizetype from = 0) const;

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
        explicit BulkAppend(ListModel& model) : m_model(model) {}
        ~BulkAppend() { m_model.publish(); }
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

    bool extends(QByteArrayView key, QByteArrayView previous) const;

    const TextCodec& m_codec;
    ByteList m_entries;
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
};
