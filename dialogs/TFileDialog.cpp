// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TFileDialog.h"

#include <QFileInfo>
#include <QStringList>

TFileDialog::TFileDialog(Mode mode, const char* filter, const char* defaultExt,
                         FilterChoice filterChoice)
    : m_mode(mode), m_filter(QString::fromLatin1(filter)), m_qtFilter(toQtFilter(m_filter)),
      m_defaultExt(QString::fromLatin1(defaultExt)), m_filterChoice(filterChoice)
{
}

std::optional<QString> TFileDialog::execute(Dialogs& dialogs)
{
    FileDialogRequest request;
    request.mode = m_mode;
    request.filter = m_qtFilter;
    request.fileName = m_fileName;
    request.filterIndex = m_filterIndex;
    const std::optional<FileDialogAnswer> chosen = dialogs.chooseFileAndFilter(request);
    if (!chosen)
        return std::nullopt;
    if (m_filterChoice == FilterChoice::Remembered)
        m_filterIndex = chosen->filterIndex;
    m_fileName = completed(chosen->fileName, chosen->filterIndex);
    return m_fileName;
}

QString TFileDialog::toQtFilter(QStringView filter)
{
    QStringList entries;
    const QList<QStringView> parts = filter.split(u'|');
    // Descriptions and pattern lists alternate; a description without patterns offers nothing.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QStringView pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            if (pattern == u"*.*")
                pattern = u"*";
            if (!pattern.isEmpty())
                patterns << pattern.toString();
        }
        entries << parts[i].trimmed().toString() + QStringLiteral(" (") + patterns.join(u' ') +
                       u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QString TFileDialog::extensionOf(QStringView defaultExt)
{
    QStringView first = defaultExt.split(u';').constFirst().trimmed();
    if (first.startsWith(u'*'))
        first = first.mid(1);
    if (first.startsWith(u'.'))
        first = first.mid(1);
    // A pattern that still holds a wildcard names no one extension.
    if (first.contains(u'*') || first.contains(u'?'))
        return QString();
    return first.toString();
}

QString TFileDialog::extensionFor(int filterIndex) const
{
    const QString fallback = extensionOf(m_defaultExt);
    const QList<QStringView> parts = QStringView(m_filter).split(u'|');
    const qsizetype patterns = 2 * qsizetype(filterIndex) + 1;
    if (filterIndex < 0 || patterns >= parts.size() || parts[patterns].contains(u';'))
        return fallback;
    const QString chosen = extensionOf(parts[patterns]);
    if (chosen.isEmpty())
        return fallback;
    // The default extension setting may name the entry's extension among others ("*.log;*.lst"
    // beside the entry "*.lst", where the dialog opens): its own first one is meant there.
    for (QStringView pattern : QStringView(m_defaultExt).split(u';')) {
        if (extensionOf(pattern) == chosen)
            return fallback;
    }
    return chosen;
}

QString TFileDialog::completed(const QString& chosen, int filterIndex) const
{
    // An existing file is taken as it is named; only a new name is completed, with the
    // extension of the filter entry chosen.
    const QString extension = extensionFor(filterIndex);
    const QString name = QFileInfo(chosen).fileName();
    if (extension.isEmpty() || name.isEmpty() || name.contains(u'.') || QFileInfo::exists(chosen))
        return chosen;
    return chosen + u'.' + extension;
}
