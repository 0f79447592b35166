// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/line/CaretStops.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <string_view>

namespace caretStops {

namespace {

// What decides where a character as the user sees it ends: a few code points before (as for a
// pair of flags) and a cluster of at most this many after.
constexpr qsizetype kGraphemeBefore = 64;
constexpr qsizetype kGraphemeAfter = 1024;
// How far into a text its direction is looked for.
constexpr qsizetype kDirectionHead = 4096;

// The punctuation marks that end a word for a line edit's word steps, as blanks do; a run of them
// is a word of its own.
bool isWordSeparator(QChar c)
{
    constexpr std::string_view separators = "!\"#$%&'()*+,-./:;<=>?@[\\]^`{|}~";
    const char16_t u = c.unicode();
    return u < 0x80 && separators.find(char(u)) != std::string_view::npos;
}

bool isBlank(QChar c)
{
    return c.isSpace() || shownAsBlank(c);
}

// The text from `from` to `to`, with what is shown as a blank made one, as a line edit lays it out
// to find where its characters end.
QString shownPiece(const QString& text, qsizetype from, qsizetype to)
{
    QString piece = text.sliced(from, to - from);
    for (QChar& c : piece) {
        if (shownAsBlank(c))
            c = QChar(u' ');
    }
    return piece;
}

} // namespace

qsizetype characterStart(const QString& text, qsizetype position)
{
    if (position > 0 && position < text.size() && text.at(position).isLowSurrogate() &&
        text.at(position - 1).isHighSurrogate())
        return position - 1;
    return position;
}

qsizetype graphemeStart(const QString& text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return position;
    const qsizetype from = characterStart(text, std::max<qsizetype>(0, position - kGraphemeBefore));
    const qsizetype to = characterStart(text, std::min(text.size(), position + kGraphemeAfter));
    const QString piece = text.sliced(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
    finder.setPosition(position - from);
    if (finder.isAtBoundary())
        return position;
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + next;
}

qsizetype nextCharacter(const QString& text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return position;
    const qsizetype from = characterStart(text, std::max<qsizetype>(0, position - kGraphemeBefore));
    const qsizetype to = characterStart(text, std::min(text.size(), position + kGraphemeAfter));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shownPiece(text, from, to));
    finder.setPosition(position - from);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + next;
}

qsizetype previousCharacter(const QString& text, qsizetype position)
{
    if (position <= 0 || position > text.size())
        return position;
    const qsizetype from = characterStart(text, std::max<qsizetype>(0, position - kGraphemeAfter));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shownPiece(text, from, position));
    finder.setPosition(position - from);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + previous;
}

qsizetype nextWord(const QString& text, qsizetype position)
{
    if (position < 0 || position >= text.size())
        return position;
    const qsizetype limit = std::min(text.size(), position + kWordReach);
    qsizetype at = position;
    if (isWordSeparator(text.at(at))) {
        while (at < limit && isWordSeparator(text.at(at)))
            ++at;
    } else {
        while (at < limit && !isBlank(text.at(at)) && !isWordSeparator(text.at(at)))
            ++at;
    }
    while (at < limit && isBlank(text.at(at)))
        ++at;
    return characterStart(text, at);
}

qsizetype previousWord(const QString& text, qsizetype position)
{
    if (position <= 0 || position > text.size())
        return position;
    const qsizetype limit = std::max<qsizetype>(0, position - kWordReach);
    qsizetype at = position;
    while (at > limit && isBlank(text.at(at - 1)))
        --at;
    if (at > limit && isWordSeparator(text.at(at - 1))) {
        while (at > limit && isWordSeparator(text.at(at - 1)))
            --at;
    } else {
        while (at > limit && !isBlank(text.at(at - 1)) && !isWordSeparator(text.at(at - 1)))
            --at;
    }
    return characterStart(text, at);
}

bool shownAsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
           c == QChar::ObjectReplacementCharacter;
}

Qt::LayoutDirection direction(const QString& text)
{
    const QStringView head = QStringView(text).first(std::min(text.size(), kDirectionHead));
    return head.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

} // namespace caretStops
