// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "launch/PackageRecord.h"

#include <QByteArrayView>
#include <QString>

// Reads the package record out of a stored package object: the "BDOC" header, then an OLE2
// compound file whose root has the Package class and whose "\1Ole10Native" stream holds the
// record. Fails with an `Exception` whose message says what is wrong, `what` naming the object.
PackageRecord readStoredPackage(QByteArrayView stored, const QString& what);
