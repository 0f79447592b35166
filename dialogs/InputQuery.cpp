// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/InputQuery.h"

#include "io/FirstLine.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

InputQuery::InputQuery(const QString& caption, const QString& label, const QString& preset,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InputQuery"));
    setWindowTitle(caption);
    setModal(true);

    m_label = new QLabel(label, this);
    m_label->setWordWrap(true);
    m_edit = new QLineEdit(preset, this);
    m_edit->setMaxLength(kMaxLength);
    m_edit->selectAll();
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    // A screen reader names the text box by the label, as it is shown ("&" included: the label
    // has no access key).
    m_edit->setAccessibleName(label);
    // The answer becomes a list entry, which is one line: what is pasted or dropped is kept up
    // to its first line break, as in the fields.
    m_before = preset;
    connect(m_edit, &QLineEdit::textEdited, this, &InputQuery::keepFirstLine);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    layOut();
}

void InputQuery::keepFirstLine(const QString& edited)
{
    // What was put in lies between the part the text kept at its start and the part it kept at
    // its end; the text held no line break before, so every one is in it.
    const qsizetype kept = std::min(m_before.size(), edited.size());
    qsizetype start = 0;
    while (start < kept && m_before[start] == edited[start])
        ++start;
    qsizetype end = 0;
    while (end < kept - start &&
           m_before[m_before.size() - 1 - end] == edited[edited.size() - 1 - end])
        ++end;
    const QStringView inserted = QStringView(edited).sliced(start, edited.size() - start - end);
    const QStringView line = firstLine(inserted);
    if (line.size() == inserted.size()) {
        m_before = edited;
        return;
    }
    m_before = edited.first(start) + line.toString() + edited.last(end);
    m_edit->setText(m_before);
    m_edit->setCursorPosition(int(start + line.size()));
}

QString InputQuery::text() const
{
    return m_edit->text();
}

void InputQuery::layOut()
{
    const QFontMetrics metrics(font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int averageWidth = metrics.horizontalAdvance(letters) / 52;
    const int lineHeight = metrics.height();
    const auto unitsX = [&](int units) { return units * averageWidth / 4; };
    const auto unitsY = [&](int units) { return units * lineHeight / 8; };

    const int left = unitsX(8);
    const int labelWidth = unitsX(164);
    const int labelHeight = m_label->heightForWidth(labelWidth);
    m_label->setGeometry(left, unitsY(8), labelWidth, qMax(labelHeight, lineHeight));
    const int editTop = m_label->geometry().bottom() + 1 + 5;
    m_edit->setGeometry(left, editTop, labelWidth, m_edit->sizeHint().height());
    const int buttonTop = m_edit->geometry().bottom() + 1 + 15;
    m_ok->setGeometry(unitsX(38), buttonTop, unitsX(50), unitsY(14));
    m_cancel->setGeometry(unitsX(92), buttonTop, unitsX(50), unitsY(14));
    setFixedSize(unitsX(180), m_ok->geometry().bottom() + 1 + 13);
}

void InputQuery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the screen, not on the window that asked.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
