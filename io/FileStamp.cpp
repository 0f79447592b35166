// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/FileStamp.h"

#include "io/PathWalk.h"

#include <QFile>

// Copies identity and state from a stat already taken. `exists` is set because a stat was given,
// and the whole timespec is kept so `==` also compares nanoseconds.
FileStamp FileStamp::of(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    return stamp;
}

FileStamp FileStamp::at(const QString& fileName)
{
    pathWalk::Place place;
    // A walk that fails and a last name with nothing at it both give the default stamp: exists is
    // false and every field is zero.
    if (pathWalk::resolve(QFile::encodeName(fileName), place) != 0 || !place.exists)
        return {};
    return of(place.st);
}
