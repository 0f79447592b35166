// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <initializer_list>

// A never-shown multi-line text: a byte buffer with a stated capacity. Past the capacity a
// change fails with "Text exceeds memo capacity" and leaves the text as it was.
class TMemo {
public:
    static constexpr qsizetype kDefaultCapacity = qsizetype(1) << 30; // 1 GiB

    const QByteArray& text() const { return m_text; }
    qsizetype capacity() const { return m_capacity; }
    void setCapacity(qsizetype bytes) { m_capacity = bytes; }

    // Appends `line` and CR LF.
    void addLine(QByteArrayView line) { addLines({line}); }
    // Appends each line and CR LF: all of them, or none when they do not fit.
    void addLines(std::initializer_list<QByteArrayView> lines);
    // Replaces the text, turning every lone CR and lone LF into CR LF.
    void replace(QByteArrayView text);

private:
    QByteArray m_text;
    qsizetype m_capacity = kDefaultCapacity;
};
