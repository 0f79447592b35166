// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/QtDialogs.h"

#include "dialogs/InputQuery.h"
#include "dialogs/MessageText.h"
#include "dialogs/QtProgress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextEdit>

Dialogs::PromptAnswer QtDialogs::prompt(const QString& caption, const QString& label,
                                        const QString& preset)
{
    InputQuery dialog(caption, label, preset, m_owner);
    if (dialog.exec() == QDialog::Accepted)
        return {true, dialog.text()};
    return {false, preset};
}

std::optional<QString> QtDialogs::chooseFile(const FileDialogRequest& request)
{
    std::optional<FileDialogAnswer> answer = chooseFileAndFilter(request);
    if (!answer)
        return std::nullopt;
    return answer->fileName;
}

std::optional<FileDialogAnswer> QtDialogs::chooseFileAndFilter(const FileDialogRequest& request)
{
    QFileDialog dialog(m_owner);
    // Qt's own dialog: native open dialogs refuse names of files that do not exist.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(request.filter);
    if (request.mode == FileDialogRequest::Mode::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    }
    const QStringList filters = dialog.nameFilters();
    if (request.filterIndex > 0 && request.filterIndex < filters.size())
        dialog.selectNameFilter(filters[request.filterIndex]);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const int chosenFilter = int(filters.indexOf(dialog.selectedNameFilter()));
    return FileDialogAnswer{dialog.selectedFiles().constFirst(), qMax(chosenFilter, 0)};
}

namespace {

// Message texts come from files, answers and the system: a "<b>" in one is text, not markup
// (QMessageBox would guess rich text).
void showAsPlainText(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
}

} // namespace

bool QtDialogs::confirm(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    m_owner);
    showAsPlainText(box);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool QtDialogs::askYesNo(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    m_owner);
    showAsPlainText(box);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::beep()
{
    QApplication::beep();
}

void QtDialogs::showError(const QString& caption, const QString& text)
{
    // A report may hold a whole field's text: the box lays out a few wrapped lines of it, and
    // the details hold all of it, to be selected and copied. Even hidden details lay out their
    // text, so they get all of it only when first shown. A text that fits has one button, "OK".
    const BoxText shown = messageBoxShown(text, kReportWidth, kReportLines);
    QMessageBox box(QMessageBox::Critical, caption, shown.shown, QMessageBox::Ok, m_owner);
    showAsPlainText(box);
    if (!shown.whole) {
        box.setDetailedText(shown.shown);
        for (QAbstractButton* button : box.buttons()) {
            if (box.buttonRole(button) != QMessageBox::ActionRole)
                continue;
            QObject::connect(
                button, &QAbstractButton::clicked, &box,
                [&box, text] {
                    if (auto* details = box.findChild<QTextEdit*>())
                        details->setPlainText(messageBoxText(text, kDetailsWidth));
                },
                Qt::SingleShotConnection);
        }
    }
    box.exec();
}

std::unique_ptr<Progress> QtDialogs::beginProgress(const ProgressRequest& request)
{
    return std::make_unique<QtProgress>(request, m_owner, m_clock);
}
