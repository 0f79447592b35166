// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class TextCodec;

// Key names are byte strings shown through the fields' codec. The store compares them without
// regard to letter case by their folded form, and limits their length in characters, both as the
// fields see them (never through the C library's locale).
namespace keyName {

// The name with every UTF-16 unit of its shown text upper-cased on its own, by the simple
// mapping, as the registry compares names; a unit whose upper-case form the codec cannot write
// stays as it is, so two different names never fold together by accident.
QByteArray fold(const TextCodec& codec, QByteArrayView name);

// The name's length in characters as the registry counts them (UTF-16 units of the shown text).
qsizetype length(const TextCodec& codec, QByteArrayView name);

} // namespace keyName
