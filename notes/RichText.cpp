#include "notes/RichText.h"

namespace richText {

QString Paragraph::text() const
{
    QString result;
    for (const Run& run : runs)
        result += run.text;
    return result;
}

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

} // namespace richText
