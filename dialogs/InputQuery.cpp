// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/InputQuery.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

InputQuery::InputQuery(const QString& caption, const QString& label, const QString& preset,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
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
    // The answer becomes a list entry, which is one line: pasted line breaks and NULs go.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& edited) {
        QString oneLine = edited;
        oneLine.remove(u'\r').remove(u'\n').remove(QChar(0));
        if (oneLine.size() == edited.size())
            return;
        const int caret = m_edit->cursorPosition() - int(edited.size() - oneLine.size());
        m_edit->setText(oneLine);
        m_edit->setCursorPosition(qMax(0, caret));
    });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    layOut();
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
