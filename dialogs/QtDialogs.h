#pragma once

#include "dialogs/Dialogs.h"

class QWidget;

// The dialogs a person sees: Qt's, centred on the screen, owned by `owner`.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* owner) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }

    PromptAnswer prompt(const QString& caption, const QString& label,
                        const QString& preset) override;
    std::optional<QString> chooseFile(const FileDialogRequest& request) override;
    std::optional<FileDialogAnswer> chooseFileAndFilter(const FileDialogRequest& request) override;
    bool confirm(const QString& caption, const QString& text) override;
    void beep() override;
    void showError(const QString& caption, const QString& text) override;
    std::unique_ptr<Progress> beginProgress(const ProgressRequest& request) override;

private:
    QWidget* m_owner;
};
