// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <vector>

class QLocale;

// Sorts names by `locale`'s ordering without regard to letter case (names are compared as decoded
// text; the bytes stay as they are). Names the ordering calls equal ("Docs" and "docs", composed
// and decomposed accents, names apart by a soft hyphen) are still different files: each stays,
// in the order of their bytes. The order is QCollator's; a folder's many names are sorted by
// collation keys made once per name, on several threads.
void sortIgnoringCase(QList<QByteArray>& names, const QLocale& locale);

// The same order for names held elsewhere: the positions of `names`, in sorted order.
std::vector<qsizetype> orderIgnoringCase(const std::vector<QByteArrayView>& names,
                                         const QLocale& locale);
