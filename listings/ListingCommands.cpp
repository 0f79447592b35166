// SPDX-License-Identifier: GPL-3.0-or-later
// The six listing commands: the subfolders or the files of a folder, through a list file, into
// the primary list.
#include "app/Lexmora.h"
#include "dialogs/Dialogs.h"
#include "fields/TComboBox.h"
#include "listings/ListingOutput.h"
#include "listings/ListingTexts.h"

namespace {

// The folder the user names; a cancelled prompt names none, which changes nothing.
QString askForFolder(TForm1& form)
{
    const Dialogs::PromptAnswer answer =
        form.dialogs().prompt(QString::fromLatin1(listingTexts::promptCaption),
                              QString::fromLatin1(listingTexts::promptLabel),
                              QString::fromLatin1(listingTexts::promptPreset));
    return answer.accepted ? answer.text : QString();
}

void listFolders(TForm1& form, const QString& request)
{
    form.DirectoryListBox1.setDirectory(request, &form.dialogs());
    listing::writeAndLoad(form.DirectoryListBox1.items(&form.dialogs()),
                          QString::fromLatin1(listingTexts::directoryListFile), form.primaryList(),
                          &form.dialogs(), form.files());
}

void listFiles(TForm1& form, const QString& request)
{
    form.FileListBox1.applyRequest(request, &form.dialogs());
    listing::writeAndLoad(form.FileListBox1.items(),
                          QString::fromLatin1(listingTexts::fileListFile), form.primaryList(),
                          &form.dialogs(), form.files());
}

} // namespace

// Commands that start from empty fields empty them exactly as "&Clear All Fields" does.

void TForm1::DirectoryList1Click()
{
    Exit1Click();
    listFolders(*this, QString::fromLatin1(listingTexts::rootFolder));
}

void TForm1::ProgramFilesList1Click()
{
    Exit1Click();
    listFolders(*this, QString::fromLatin1(listingTexts::programFilesFolder));
}

void TForm1::ChooseaDirectory1Click()
{
    Exit1Click();
    listFolders(*this, askForFolder(*this));
}

void TForm1::Root1Click()
{
    listFiles(*this, QString::fromLatin1(listingTexts::rootFolder));
}

void TForm1::Windows1Click()
{
    listFiles(*this, QString::fromLatin1(listingTexts::windowsFolder));
}

void TForm1::Any1Click()
{
    Exit1Click();
    listFiles(*this, askForFolder(*this));
}
