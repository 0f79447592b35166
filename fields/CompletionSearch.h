#pragma once

#include <QStringView>

class ListModel;

// The first entry of a list that begins with a typed key, ignoring letter case, for a key of any
// length. The key is the text before the selection followed by what was just typed, passed as
// two pieces so that a key of a hundred megabytes is never copied: the list is searched with a
// bounded head of the key, and only an entry that begins with that head is compared further.
namespace completion {

// The characters of the key's head that the list is searched with.
inline constexpr qsizetype kHeadCharacters = 256;

// Index of the first entry that begins with `before` + `typed`; -1 when none does.
qsizetype findFirst(const ListModel& items, QStringView before, QStringView typed);

} // namespace completion
