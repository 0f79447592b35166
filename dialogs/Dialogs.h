// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/Progress.h"

#include <QString>

#include <memory>
#include <optional>

// What a file dialog is asked to show.
struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString filter;      // Qt syntax: "Log File (*.log);;All Files (*.*)"
    QString fileName;    // the name last chosen in this dialog, empty the first time
    int filterIndex = 0; // the filter entry preselected, 0-based
};

// What a file dialog gives back: the chosen full file name and the filter entry chosen in it.
struct FileDialogAnswer {
    QString fileName;
    int filterIndex = 0;
};

// Every dialog the program shows to its user goes through this interface, so that tests can
// answer from a script instead of a person. Dialogs never throw.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    struct PromptAnswer {
        bool accepted = false;
        QString text; // the entered text when accepted, the preset otherwise
    };

    // The one-line input prompt: caption, word-wrapped label, preset text all selected.
    virtual PromptAnswer prompt(const QString& caption, const QString& label,
                                const QString& preset) = 0;
    // A file dialog; the chosen full file name, or nothing when cancelled.
    virtual std::optional<QString> chooseFile(const FileDialogRequest& request) = 0;
    // The same, telling also which filter entry was chosen; dialogs that cannot tell answer the
    // one preselected.
    virtual std::optional<FileDialogAnswer> chooseFileAndFilter(const FileDialogRequest& request)
    {
        std::optional<QString> fileName = chooseFile(request);
        if (!fileName)
            return std::nullopt;
        return FileDialogAnswer{*fileName, request.filterIndex};
    }
    // A question with the question icon and the buttons OK and Cancel; true for OK.
    virtual bool confirm(const QString& caption, const QString& text) = 0;
    // A question with the question icon and the buttons Yes and No, No the default and the
    // answer to Escape; true for Yes. Dialogs that cannot ask answer No.
    virtual bool askYesNo(const QString& caption, const QString& text)
    {
        (void)caption;
        (void)text;
        return false;
    }
    // The host's alert sound.
    virtual void beep() = 0;
    // The error report: stop icon, one OK button.
    virtual void showError(const QString& caption, const QString& text) = 0;
    // The progress of long work: a modal window with the subject and how much of the total is
    // done, shown only once the work has taken about half a second, with a Cancel button only
    // where the request offers it. Dialogs that show nothing give a quiet progress.
    virtual std::unique_ptr<Progress> beginProgress(const ProgressRequest& request)
    {
        (void)request;
        return std::make_unique<QuietProgress>();
    }
};
