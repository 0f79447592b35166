// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/storage/ByteList.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class Dialogs;
class QLocale;
namespace backgroundWork {
struct Meter;
}

// The readings of the two listers: plain work on a folder's names that may run beside the window.
namespace folderListing {

// The names of the files in `directory` (an absolute path) that match the patterns of `mask`
// (separated by ";"), a file matched by two patterns twice, sorted by `locale` without regard to
// letter case, each shown as shownName() shows it. Hidden files are listed; folders are not.
// Counts the folder's entries in `meter` as they are read. Fails with EInOutError when the folder
// cannot be read.
ByteList files(const QByteArray& directory, const QString& mask, const QLocale& locale,
               backgroundWork::Meter& meter);

// The names of the visible subfolders of `directory`, sorted as `files` sorts, as they are.
QList<QByteArray> subfolders(const QByteArray& directory, const QLocale& locale,
                             backgroundWork::Meter& meter);

// Runs one reading of `directory` beside the window, which shows its progress through `dialogs`
// (none: nothing is shown; the entries read so far, since their number is not known beforehand)
// and stays painted; what the reading throws is thrown here.
void read(Dialogs* dialogs, const QByteArray& directory,
          const std::function<void(backgroundWork::Meter&)>& reading);

} // namespace folderListing
