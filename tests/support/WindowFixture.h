// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Edition.h"
#include "support/FileFaults.h"
#include "support/ScriptedDialogs.h"

#include <QByteArrayList>
#include <QString>

#include <memory>

class QAction;
class TComboBox;
class TForm1;
class TextCodec;

// The real main window with scripted dialogs, shown offscreen and activated so that it has
// loaded its lists, driven with real key and mouse events.
class WindowFixture {
public:
    explicit WindowFixture(Edition edition = Edition::Full);
    WindowFixture(Edition edition, const TextCodec& codec);
    ~WindowFixture();

    TForm1& form() const { return *m_form; }
    ScriptedDialogs dialogs;
    // What every file the window reads or writes goes through.
    FileFaults files;

    // Shows the window and gives it the activation event that loads the lists; fails the test
    // when it does not become active.
    void showAndActivate();

    QAction* action(const char* objectName) const;
    // Triggers a menu command as a click on its item would; fails the test when there is no
    // such item or it is disabled.
    void trigger(const char* objectName) const;
    // Types `text` into the field, key by key.
    static void type(TComboBox& field, const QString& text);
    static void press(TComboBox& field, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    static QByteArrayList entries(const TComboBox& field);
    // The counter's text.
    QString counter() const;

private:
    std::unique_ptr<TForm1> m_form;
};
