// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/CompletionSearch.h"

#include "fields/ShownText.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"

#include <QString>

#include <algorithm>

namespace {

// Bytes decoded at a time while an entry is compared with a long key.
constexpr qsizetype kPieceBytes = 64 * 1024;

// The key in its two pieces, read as one.
class Key {
public:
    Key(QStringView before, QStringView typed) : m_before(before), m_typed(typed) {}
    qsizetype size() const { return m_before.size() + m_typed.size(); }

    // Whether the key's characters from `offset` on begin with `text`, ignoring case.
    bool continuesWith(qsizetype offset, QStringView text) const
    {
        if (offset < m_before.size()) {
            const qsizetype inBefore = std::min(text.size(), m_before.size() - offset);
            if (m_before.sliced(offset, inBefore)
                    .compare(text.first(inBefore), Qt::CaseInsensitive) != 0)
                return false;
            text = text.sliced(inBefore);
            offset += inBefore;
        }
        return text.isEmpty() || m_typed.sliced(offset - m_before.size(), text.size())
                                         .compare(text, Qt::CaseInsensitive) == 0;
    }

    // Whether the key begins with `text` exactly.
    bool beginsWith(QStringView text) const
    {
        if (text.size() > size())
            return false;
        const qsizetype inBefore = std::min(text.size(), m_before.size());
        return m_before.first(inBefore) == text.first(inBefore) &&
               m_typed.first(text.size() - inBefore) == text.sliced(inBefore);
    }

    static bool sameIgnoringCase(QStringView a, QStringView b)
    {
        // Mostly the same exactly, which is far quicker to see.
        return a == b || a.compare(b, Qt::CaseInsensitive) == 0;
    }

    QString text(qsizetype offset, qsizetype characters) const
    {
        QString text;
        if (offset < m_before.size())
            text =
                m_before.sliced(offset, std::min(characters, m_before.size() - offset)).toString();
        const qsizetype typedFrom = std::max<qsizetype>(0, offset - m_before.size());
        text += m_typed.sliced(typedFrom,
                               std::min(m_typed.size() - typedFrom, characters - text.size()));
        return text;
    }

    QString head(qsizetype characters) const
    {
        QString head = m_before.first(std::min(m_before.size(), characters)).toString();
        head += m_typed.first(std::min(m_typed.size(), characters - head.size()));
        if (head.size() < size() && !head.isEmpty() && head.back().isHighSurrogate())
            head.chop(1); // never half a surrogate pair
        return head;
    }

private:
    QStringView m_before;
    QStringView m_typed;
};

// Whether `entry` begins with the whole key, ignoring case as the codec compares: the entry is
// decoded a piece at a time and the comparison stops at the first difference. Where it does not,
// `proof` is how many of the key's first characters show it.
bool beginsWith(const TextCodec& codec, QByteArrayView entry, const Key& key, qsizetype& proof)
{
    proof = key.size();
    // No byte decodes to more than one UTF-16 unit.
    if (entry.size() < key.size())
        return false;
    if (codec.kind() == TextCodec::Kind::Windows1250) {
        // One byte is one character: the key is written a piece at a time and compared as the
        // codec compares.
        for (qsizetype compared = 0; compared < key.size(); compared += kPieceBytes) {
            const QByteArray piece = codec.encode(key.text(compared, kPieceBytes));
            if (!codec.startsWithIgnoringCase(entry.sliced(compared), piece))
                return false;
        }
        return true;
    }
    qsizetype compared = 0;
    qsizetype offset = 0;
    while (compared < key.size()) {
        proof = compared + 1;
        if (offset >= entry.size())
            return false;
        const qsizetype end = shownText::utf8PieceEnd(entry, offset + kPieceBytes);
        QString piece = codec.decode(entry.sliced(offset, end - offset));
        piece.truncate(std::min(piece.size(), key.size() - compared));
        proof = compared + piece.size();
        if (!key.continuesWith(compared, piece))
            return false;
        compared += piece.size();
        offset = end;
    }
    return true;
}

} // namespace

qsizetype CompletionSearch::findFirst(QStringView before, QStringView typed)
{
    const Key key(before, typed);
    const QString head = key.head(kHeadCharacters);
    const QByteArray headBytes = m_items.codec().encode(head);
    for (qsizetype from = 0;;) {
        const qsizetype found = m_items.findFirstStartingWith(headBytes, from);
        if (found < 0 || head.size() == key.size())
            return found;
        from = found + 1;
        if (found == m_rejected.index && key.beginsWith(m_rejected.proof))
            continue;
        qsizetype proof = 0;
        if (beginsWith(m_items.codec(), m_items.at(found), key, proof))
            return found;
        m_rejected = {found, key.text(0, proof)};
    }
}
