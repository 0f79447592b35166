// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/Dialogs.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <variant>

// Dialogs answered from a script instead of a person. Each answer is queued in the order the
// dialogs will appear; an action queued between two answers runs when the next dialog opens,
// before it is answered (a timer tick between two prompts). Everything asked is recorded; a
// dialog with no matching answer is cancelled and noted in `unexpected`. A test that means a
// dialog to be cancelled scripts the cancel. When the script goes away it fails the running test
// (unless that failed already) for a dialog nobody scripted or an answer no dialog took: a test
// whose dialogs did not come as it says tests something else than it says.
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs() = default;
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    struct Prompt {
        QString caption, label, preset;
    };
    struct Error {
        QString caption, text;
    };
    // A progress begun, with every amount it was advanced to.
    struct ProgressRecord {
        ProgressRequest request;
        QList<qint64> advances;
    };

    // Answers for the next dialogs, in order.
    void answerPrompt(const QString& text); // OK with this text (replacing the preset)
    void cancelPrompt();
    void chooseFile(const QString& fileName);
    void chooseFile(const QString& fileName, int filterIndex); // with this filter entry chosen
    void cancelFileDialog();
    void answerConfirm(bool ok);
    void answerYesNo(bool yes);
    void runBeforeNextDialog(std::function<void()> action);

    bool scriptDone() const { return m_script.empty(); }

    PromptAnswer prompt(const QString& caption, const QString& label,
                        const QString& preset) override;
    std::optional<QString> chooseFile(const FileDialogRequest& request) override;
    std::optional<FileDialogAnswer> chooseFileAndFilter(const FileDialogRequest& request) override;
    bool confirm(const QString& caption, const QString& text) override;
    bool askYesNo(const QString& caption, const QString& text) override;
    void beep() override { ++beeps; }
    void showError(const QString& caption, const QString& text) override;
    std::unique_ptr<Progress> beginProgress(const ProgressRequest& request) override;

    // The next progress reports the user's Cancel from its `advances`-th advance on (1 = first).
    void cancelProgressAt(int advances) { m_cancelAt = advances; }
    // Runs `action` at the next progress's first advance, as events handled meanwhile would.
    void runDuringProgress(std::function<void()> action) { m_duringProgress = std::move(action); }

    QList<Prompt> prompts;
    QList<FileDialogRequest> fileRequests;
    QStringList confirmations; // "caption|text"
    QStringList questions;     // "caption|text" of the yes/no questions
    QList<Error> errors;
    QList<ProgressRecord> progresses;
    QStringList unexpected;
    int beeps = 0;

private:
    struct PromptReply {
        bool accepted;
        QString text;
    };
    struct FileReply {
        std::optional<QString> fileName;
        int filterIndex = -1; // -1: the one preselected
    };
    struct ConfirmReply {
        bool ok;
    };
    struct YesNoReply {
        bool yes;
    };
    struct Action {
        std::function<void()> run;
    };
    using Step = std::variant<PromptReply, FileReply, ConfirmReply, YesNoReply, Action>;

    void runPendingActions();
    template <typename Reply> std::optional<Reply> take(const char* what);

    std::deque<Step> m_script;
    int m_cancelAt = 0;
    std::function<void()> m_duringProgress;
};
