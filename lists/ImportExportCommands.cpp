// SPDX-License-Identifier: GPL-3.0-or-later
// Lists to and from files the user chooses, and the staging buffer's two files.
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "io/Exceptions.h"
#include "lists/ListFile.h"
#include "lists/StagingBuffer.h"
#include "lists/storage/ListModel.h"

void TForm1::OpenList1Click()
{
    const std::optional<QString> fileName = OpenDialog1.execute(dialogs());
    if (!fileName)
        return;
    ComboBox1->clear();
    try {
        listFile::readList(ComboBox1->items(), *fileName, &dialogs(), files());
    } catch (const EFOpenError&) {
        // A file that cannot be opened leaves the primary field empty, without a word.
    }
}

void TForm1::SaveListOtherName1Click()
{
    if (const std::optional<QString> fileName = SaveDialog1.execute(dialogs()))
        listFile::writeList(ComboBox1->items(), *fileName, &dialogs(), files());
}

void TForm1::SaveActual1Click()
{
    stagingBuffer::recordPair(Memo1, ComboBox1->text(), ComboBox2->text(), files());
}

void TForm1::SaveBoth1Click()
{
    stagingBuffer::saveBoth(Memo1, ComboBox1->items().entries(), ComboBox2->items().entries(),
                            files());
}

void TForm1::Open1Click()
{
    try {
        const std::optional<QString> primary = OpenDialog3.execute(dialogs());
        if (!primary)
            return;
        listFile::readList(ComboBox1->items(), *primary, &dialogs(), files());
        const std::optional<QString> secondary = OpenDialog3.execute(dialogs());
        if (!secondary)
            return;
        listFile::readList(ComboBox2->items(), *secondary, &dialogs(), files());
    } catch (const EFOpenError&) {
        // A file that cannot be opened ends the command without a word; a list not yet read
        // stays as it was.
    }
}

void TForm1::Save1Click()
{
    const std::optional<QString> primary = SaveDialog3.execute(dialogs());
    if (!primary)
        return;
    listFile::writeList(ComboBox1->items(), *primary, &dialogs(), files());
    const std::optional<QString> secondary = SaveDialog3.execute(dialogs());
    if (!secondary)
        return;
    listFile::writeList(ComboBox2->items(), *secondary, &dialogs(), files());
}
