// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/RichText.h"

namespace richText {

QString Paragraph::text() const
{
    QString result;
    for (const Run& run : runs)
        result += run.text;
    return result;
}

// Dropping empty text keeps the rule that no run is empty. Text in the last run's format joins
// that run, so no two neighbouring runs share a format.
void Paragraph::append(QStringView text, const CharFormat& format)
{
    if (text.isEmpty())
        return;
    if (!runs.empty() && runs.back().format == format)
        runs.back().text += text;
    else
        runs.push_back(Run{text.toString(), format});
}

QString Document::plainText() const
{
    QString result;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            result += u'\n';
        result += paragraphs[i].text();
    }
    return result;
}

// The text is compacted in place, and `kept` never passes `i`. For example, "a\x01b" becomes "ab",
// and a lone high surrogate becomes U+FFFD. A tab and U+2028 stay.
void normaliseText(QString& text)
{
    const qsizetype length = text.size();
    qsizetype kept = 0;
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = data[i];
        if (c < 0x20 && c != u'\t')
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(data[i + 1])) {
            data[kept++] = c;
            data[kept++] = data[++i];
            continue;
        }
        data[kept++] = QChar::isSurrogate(c) ? u'\xfffd' : c;
    }
    text.truncate(kept);
}

void Document::normalise()
{
    for (Paragraph& paragraph : paragraphs) {
        std::vector<Run> runs;
        runs.reserve(paragraph.runs.size());
        // Runs are merged again after empty ones are dropped. For example, runs A "x", B "\x01"
        // and A "y" become the single run A "xy".
        for (Run& run : paragraph.runs) {
            normaliseText(run.text);
            if (run.text.isEmpty())
                continue;
            if (!runs.empty() && runs.back().format == run.format)
                runs.back().text += run.text;
            else
                runs.push_back(std::move(run));
        }
        paragraph.runs = std::move(runs);
    }
    // The Document is kept at one paragraph or more even when `paragraphs` was emptied.
    if (paragraphs.empty())
        paragraphs.emplace_back();
}

} // namespace richText
