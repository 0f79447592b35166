#pragma once

class ByteList;

namespace fieldLists {

// Writes the primary list to "Phrase.log", then the secondary list to "Mean.log". When the
// first cannot be written the second is not tried.
void save(const ByteList& primary, const ByteList& secondary);

} // namespace fieldLists
