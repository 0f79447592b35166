// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/MessageText.h"

#include <QFileInfo>
#include <QStringView>

namespace {

// How much of `line`, longer than `width` characters, goes on one shown line.
qsizetype breakPosition(QStringView line, qsizetype width)
{
    for (qsizetype i = width; i > width / 2; --i) {
        if (line.at(i) == u' ')
            return i + 1; // the blank stays at the end of the line
    }
    if (line.at(width - 1).isHighSurrogate() && line.at(width).isLowSurrogate())
        return width - 1;
    return width;
}

} // namespace

QString messageBoxText(const QString& text, qsizetype width, qsizetype lines)
{
    constexpr char16_t kEllipsis = u'\u2026';
    QString shown;
    qsizetype count = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView rest = QStringView(text).sliced(start, end - start);
        do {
            if (count++ == lines) {
                if (shown.endsWith(u'\n'))
                    shown.chop(1);
                return shown + kEllipsis;
            }
            const QStringView piece =
                rest.size() > width ? rest.first(breakPosition(rest, width)) : rest;
            shown += piece;
            rest = rest.sliced(piece.size());
            if (!rest.isEmpty())
                shown += u'\n';
        } while (!rest.isEmpty());
        if (end < text.size())
            shown += u'\n';
        start = end + 1;
    }
    return shown;
}

QString applicationTitle(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}
