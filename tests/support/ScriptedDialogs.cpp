// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ScriptedDialogs.h"

#include <QTest>

#include <utility>

namespace {

// Each advance is recorded in the entry that beginProgress has just appended. The entry is reached
// through the list and an index rather than a reference to the entry, because a later
// beginProgress appends to the same QList and may reallocate it.
class ScriptedProgress final : public Progress {
public:
    // The index is size() - 1, so the object must be built right after its record is appended,
    // with the list not empty.
    ScriptedProgress(QList<ScriptedDialogs::ProgressRecord>& records, int cancelAt,
                     std::function<void()> during)
        : m_records(records), m_index(records.size() - 1), m_cancelAt(cancelAt),
          m_during(std::move(during))
    {
    }
    void advance(qint64 done) override
    {
        m_records[m_index].advances << done;
        // The during-action runs only at the first advance. It is cleared before the call, so if
        // the action advances this progress again, it does not run a second time.
        if (m_during)
            std::exchange(m_during, nullptr)();
    }
    bool cancelled() const override
    {
        // A cancel point of 0 means never cancel. With 3, the first and second advances report
        // false and the third and later report true. A request that is not cancellable never
        // reports a cancel.
        return m_records[m_index].request.cancellable && m_cancelAt > 0 &&
               m_records[m_index].advances.size() >= m_cancelAt;
    }

private:
    QList<ScriptedDialogs::ProgressRecord>& m_records;
    const qsizetype m_index;
    const int m_cancelAt;
    std::function<void()> m_during;
};

} // namespace

ScriptedDialogs::~ScriptedDialogs()
{
    // Nothing is checked outside a test function, or once the test has already failed, so that the
    // first failure stays the reported one.
    if (!QTest::currentTestFunction() || QTest::currentTestFailed())
        return;
    // Unscripted dialogs are reported before leftover steps. The leftover count also includes
    // queued actions that never ran.
    if (!unexpected.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("dialogs nobody scripted came: ") +
                                unexpected.join(QStringLiteral(", "))),
                     __FILE__, __LINE__);
    } else if (!scriptDone()) {
        QTest::qFail(
            qPrintable(QStringLiteral("%1 scripted steps were never taken").arg(m_script.size())),
            __FILE__, __LINE__);
    }
}

void ScriptedDialogs::answerPrompt(const QString& text)
{
    m_script.push_back(PromptReply{true, text});
}

void ScriptedDialogs::cancelPrompt()
{
    m_script.push_back(PromptReply{false, QString()});
}

void ScriptedDialogs::chooseFile(const QString& fileName)
{
    m_script.push_back(FileReply{fileName});
}

void ScriptedDialogs::chooseFile(const QString& fileName, int filterIndex)
{
    m_script.push_back(FileReply{fileName, filterIndex});
}

void ScriptedDialogs::cancelFileDialog()
{
    m_script.push_back(FileReply{std::nullopt});
}

void ScriptedDialogs::answerConfirm(bool ok)
{
    m_script.push_back(ConfirmReply{ok});
}

void ScriptedDialogs::answerYesNo(bool yes)
{
    m_script.push_back(YesNoReply{yes});
}

void ScriptedDialogs::runBeforeNextDialog(std::function<void()> action)
{
    m_script.push_back(Action{std::move(action)});
}

void ScriptedDialogs::runPendingActions()
{
    // Each leading action is copied and popped before it runs. An action that scripts more steps
    // or opens a dialog then sees a queue that no longer holds it.
    while (!m_script.empty() && std::holds_alternative<Action>(m_script.front())) {
        const auto action = std::get<Action>(m_script.front()).run;
        m_script.pop_front();
        action();
    }
}

template <typename Reply> std::optional<Reply> ScriptedDialogs::take(const char* what)
{
    runPendingActions();
    // A step of another kind is left in place rather than consumed. A later dialog of that kind
    // can still take it; otherwise the destructor reports it.
    if (m_script.empty() || !std::holds_alternative<Reply>(m_script.front())) {
        unexpected << QString::fromLatin1(what);
        return std::nullopt;
    }
    Reply reply = std::get<Reply>(m_script.front());
    m_script.pop_front();
    return reply;
}

Dialogs::PromptAnswer ScriptedDialogs::prompt(const QString& caption, const QString& label,
                                              const QString& preset)
{
    prompts << Prompt{caption, label, preset};
    const auto reply = take<PromptReply>("prompt");
    // An unscripted or cancelled prompt gives back the preset, unaccepted.
    if (!reply || !reply->accepted)
        return {false, preset};
    return {true, reply->text};
}

std::optional<QString> ScriptedDialogs::chooseFile(const FileDialogRequest& request)
{
    std::optional<FileDialogAnswer> answer = chooseFileAndFilter(request);
    if (!answer)
        return std::nullopt;
    return answer->fileName;
}

std::optional<FileDialogAnswer>
ScriptedDialogs::chooseFileAndFilter(const FileDialogRequest& request)
{
    fileRequests << request;
    const auto reply = take<FileReply>("file dialog");
    if (!reply || !reply->fileName)
        return std::nullopt;
    // A filter index of -1 keeps the request's preselected entry. For example, chooseFile("a.txt")
    // against a request with filterIndex 2 answers with 2.
    return FileDialogAnswer{*reply->fileName,
                            reply->filterIndex < 0 ? request.filterIndex : reply->filterIndex};
}

bool ScriptedDialogs::confirm(const QString& caption, const QString& text)
{
    confirmations << caption + u'|' + text;
    const auto reply = take<ConfirmReply>("confirm");
    return reply && reply->ok;
}

bool ScriptedDialogs::askYesNo(const QString& caption, const QString& text)
{
    questions << caption + u'|' + text;
    const auto reply = take<YesNoReply>("question");
    return reply && reply->yes;
}

void ScriptedDialogs::showError(const QString& caption, const QString& text)
{
    errors << Error{caption, text};
}

std::unique_ptr<Progress> ScriptedDialogs::beginProgress(const ProgressRequest& request)
{
    progresses << ProgressRecord{request, {}};
    // The cancel point and the during-action belong only to this progress. Resetting them means
    // later progresses run uncancelled and without the action.
    return std::make_unique<ScriptedProgress>(progresses, std::exchange(m_cancelAt, 0),
                                              std::exchange(m_duringProgress, nullptr));
}
