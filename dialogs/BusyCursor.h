// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/Dialogs.h"

// The busy cursor over the whole program while a command works, as desktop programs show it. A
// command shows it for as long as its BusyCursor lives (nested ones, as a timer tick handled
// inside a dialog, share it); a dialog lifts it while the user answers.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Lifts the busy cursor while it lives, when one is shown, and shows it again after.
    class Lifted {
    public:
        Lifted();
        ~Lifted();
        Lifted(const Lifted&) = delete;
        Lifted& operator=(const Lifted&) = delete;

    private:
        int m_depth;
    };
};

// Any Dialogs, with the busy cursor lifted while each of them is open.
class BusyCursorDialogs final : public Dialogs {
public:
    explicit BusyCursorDialogs(Dialogs& dialogs) : m_dialogs(dialogs) {}

    PromptAnswer prompt(const QString& caption, const QString& label,
                        const QString& preset) override;
    std::optional<QString> chooseFile(const FileDialogRequest& request) override;
    std::optional<FileDialogAnswer> chooseFileAndFilter(const FileDialogRequest& request) override;
    bool confirm(const QString& caption, const QString& text) override;
    bool askYesNo(const QString& caption, const QString& text) override;
    void beep() override;
    void showError(const QString& caption, const QString& text) override;
    std::unique_ptr<Progress> beginProgress(const ProgressRequest& request) override;

private:
    Dialogs& m_dialogs;
};
