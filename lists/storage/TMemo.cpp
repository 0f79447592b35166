// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/TMemo.h"

#include "io/Exceptions.h"
#include "lists/storage/StorageTexts.h"

namespace {

[[noreturn]] void failCapacity()
{
    throw EOutOfResources(QString::fromLatin1(storageTexts::textExceedsMemoCapacity));
}

} // namespace

void TMemo::addLines(std::initializer_list<QByteArrayView> lines)
{
    // The size the text would reach is summed before anything is appended, each line counting two
    // more bytes for CR LF. Text of 10 bytes plus the lines "ab" and "" makes 16, so a failure
    // leaves the text untouched.
    qsizetype size = m_text.size();
    for (QByteArrayView line : lines)
        size += line.size() + 2;
    if (size > m_capacity)
        failCapacity();
    for (QByteArrayView line : lines) {
        m_text.append(line.data(), line.size());
        m_text.append("\r\n", 2);
    }
}

void TMemo::replace(QByteArrayView text)
{
    QByteArray normalized;
    normalized.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            normalized.append("\r\n", 2);
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            normalized.append("\r\n", 2);
        } else {
            normalized.append(c);
        }
        // Checked after every byte, so an oversized text stops early; m_text is replaced only at
        // the end, so a failure keeps the old text.
        if (normalized.size() > m_capacity)
            failCapacity();
    }
    m_text = std::move(normalized);
}
