#include "lists/FieldLists.h"

#include "lists/ListFile.h"

namespace fieldLists {

void save(const ByteList& primary, const ByteList& secondary)
{
    listFile::writeList(primary, QString::fromLatin1(listFile::primaryFile));
    listFile::writeList(secondary, QString::fromLatin1(listFile::secondaryFile));
}

} // namespace fieldLists
