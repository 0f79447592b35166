// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Edition.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

class TComboBox;
class TForm1;

// The real window in its own workspace, started with the given "Phrase.log" and "Mean.log" (a
// null text writes no file) and activated, so both fields show their first entry.
class ListsFixture {
public:
    ListsFixture(const QByteArray& phrase, const QByteArray& mean, Edition edition = Edition::Full);

    TForm1& form() const { return window.form(); }
    TComboBox& primary() const;
    TComboBox& secondary() const;
    ScriptedDialogs& dialogs() { return window.dialogs; }

    // The full path of a name in the working directory, as the file dialogs return it.
    static QString fullPath(const QString& name);
    // The error report's text for a file that cannot be created, as the window shows it.
    static QString cannotCreate(const QString& name, int errorNumber);
    // The error report's caption.
    static QString errorCaption();

    TestWorkspace workspace; // first: the window starts in its working directory
    WindowFixture window;
};

// The bytes of a list file holding `entries`.
QByteArray listBytes(const QByteArrayList& entries);
