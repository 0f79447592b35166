// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The one-line input prompt. Its layout is in dialog units of its font: one horizontal unit is
// a quarter of the average width of the letters A-Z a-z, one vertical unit an eighth of their
// line height.
class InputQuery : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 255;

    InputQuery(const QString& caption, const QString& label, const QString& preset,
               QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* edit() const { return m_edit; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void layOut();
    void keepFirstLine(const QString& edited);

    QLabel* m_label;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QString m_before; // the text before the last edit
};
