// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

class ListModel;

// The first entry of a list that begins with a typed key, ignoring letter case, for a key of any
// length. The key is the text before the selection followed by what was just typed, passed as
// two pieces so that a key of a hundred megabytes is never copied: the list is searched with a
// bounded head of the key, and only an entry that begins with that head is compared further.
class CompletionSearch {
public:
    explicit CompletionSearch(const ListModel& items) : m_items(items) {}

    // The characters of the key's head that the list is searched with.
    static constexpr qsizetype kHeadCharacters = 256;

    // Index of the first entry that begins with `before` + `typed`; -1 when none does.
    qsizetype findFirst(QStringView before, QStringView typed);
    // The list is about to lose entries: what is known of them is forgotten.
    void forget() { m_rejected = Rejected(); }

private:
    // The last entry that began with a key's head but not with the key, and the beginning of the
    // key that showed it: a key with the same beginning (the same text typed on at its end) is
    // not compared with that entry again.
    struct Rejected {
        qsizetype index = -1;
        QString proof;
    };

    const ListModel& m_items;
    Rejected m_rejected;
};
