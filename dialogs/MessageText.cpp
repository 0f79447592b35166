// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/MessageText.h"

#include <QFileInfo>
#include <QStringView>

namespace {

// How much of `line`, longer than `width` characters, goes on one shown line.
qsizetype breakPosition(QStringView line, qsizetype width)
{
    // The caller passes a line longer than `width`, so index `width` exists; it is the character
    // that would start the next line, and a blank there still breaks the line. The search stops
    // past half the width so no line is shorter than about half: with width 10, a blank at 7 gives
    // a piece of 8.
    for (qsizetype i = width; i > width / 2; --i) {
        if (line.at(i) == u' ')
            return i + 1; // the blank stays at the end of the line
    }
    // With no blank in reach, the cut moves back one so a surrogate pair stays whole on the next
    // line.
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
        // A do-while, so an empty text line still counts as one shown line.
        do {
            // With `lines` 2, the third piece returns at once: the break before it is dropped and
            // the ellipsis ends the second line.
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

namespace {

qsizetype shownLines(const QString& text, qsizetype width)
{
    // Wrapped with no limit; an empty text shows no lines.
    const QString wrapped = messageBoxText(text, width);
    return wrapped.isEmpty() ? 0 : wrapped.count(u'\n') + 1;
}

// Breaks the runs of more than `width` characters that hold no blank.
QString breakLongRuns(const QString& text, qsizetype width)
{
    QString shown;
    shown.reserve(text.size() + text.size() / width);
    qsizetype runStart = 0;
    // `i` runs one past the end so the last run is handled there.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u' ' && text[i] != u'\n')
            continue;
        QStringView run = QStringView(text).sliced(runStart, i - runStart);
        while (run.size() > width) {
            qsizetype cut = width;
            // A cut after a "/" from index width/2 on: with width 10, a "/" at 6 gives a piece of
            // 7.
            for (qsizetype j = width - 1; j >= width / 2; --j) {
                if (run[j] == u'/') {
                    cut = j + 1;
                    break;
                }
            }
            if (run[cut - 1].isHighSurrogate() && run[cut].isLowSurrogate())
                --cut;
            shown += run.first(cut);
            shown += u'\n';
            run = run.sliced(cut);
        }
        shown += run;
        if (i < text.size())
            shown += text[i];
        runStart = i + 1;
    }
    return shown;
}

} // namespace

BoxText messageBoxShown(const QString& text, qsizetype width, qsizetype lines)
{
    // The size test alone rules out a text that could never fit, before it is wrapped.
    if (text.size() > width * lines || shownLines(text, width) > lines)
        return {messageBoxText(text, width, lines), false};
    return {breakLongRuns(text, width), true};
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
