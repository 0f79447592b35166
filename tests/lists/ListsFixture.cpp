// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListsFixture.h"

#include "app/ErrorReport.h"
#include "app/Lexmora.h"
#include "support/FormControls.h"

#include <QCoreApplication>
#include <QDir>

#include <cstring>

// The header declares workspace before window, so the working directory exists before the window
// is built, and both files are written before the window is shown.
ListsFixture::ListsFixture(const QByteArray& phrase, const QByteArray& mean, Edition edition)
    : window(edition)
{
    // isNull, not isEmpty: an empty but non-null text still writes an empty file, and only a null
    // one writes none.
    if (!phrase.isNull())
        workspace.writeFile(QStringLiteral("Phrase.log"), phrase);
    if (!mean.isNull())
        workspace.writeFile(QStringLiteral("Mean.log"), mean);
    // This runs last so that activation finds the files already written.
    window.showAndActivate();
}

TComboBox& ListsFixture::primary() const
{
    return *controls::ComboBox1(form());
}

TComboBox& ListsFixture::secondary() const
{
    return *controls::ComboBox2(form());
}

QString ListsFixture::fullPath(const QString& name)
{
    return QDir::current().absoluteFilePath(name);
}

// For ENOENT the text is the path from fullPath followed by the C library's message, for example
// 'Cannot create file "/work/Phrase.log". No such file or directory.'
QString ListsFixture::cannotCreate(const QString& name, int errorNumber)
{
    return QStringLiteral("Cannot create file \"%1\". %2.")
        .arg(fullPath(name), QString::fromUtf8(std::strerror(errorNumber)));
}

QString ListsFixture::errorCaption()
{
    return applicationTitle(QCoreApplication::applicationFilePath());
}

QByteArray listBytes(const QByteArrayList& entries)
{
    QByteArray bytes;
    // Each entry ends with CRLF, so {"a", ""} gives "a\r\n\r\n" and an empty list gives empty
    // bytes.
    for (const QByteArray& entry : entries)
        bytes += entry + "\r\n";
    return bytes;
}
