// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clock/Clock.h"
#include "dialogs/Dialogs.h"

class QWidget;

// The dialogs a person sees: Qt's, centred on the screen, owned by `owner`.
class QtDialogs final : public Dialogs {
public:
    // The error report shows at most this many lines of this many characters of its text; its
    // details hold all of it, in lines of at most kDetailsWidth characters.
    static constexpr qsizetype kReportWidth = 60;
    static constexpr qsizetype kReportLines = 10;
    static constexpr qsizetype kDetailsWidth = 1000;

    // The progress windows measure the work's time on `clock`.
    explicit QtDialogs(QWidget* owner, const Clock& clock = Clock::host())
        : m_owner(owner), m_clock(clock)
    {
    }
    void setOwner(QWidget* owner) { m_owner = owner; }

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
    QWidget* m_owner;
    const Clock& m_clock;
};
