// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A status bar with one simple text panel, placed like any other control (not docked).
class TStatusBar : public QLabel {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr) : QLabel(parent) {}
    void setSimpleText(const QString& text) { setText(text); }
    QString simpleText() const { return text(); }
};
