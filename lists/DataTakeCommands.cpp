// SPDX-License-Identifier: GPL-3.0-or-later
// The data take and the commands that add, delete, empty and save the entries of the two lists.
#include "app/Lexmora.h"
#include "dialogs/Dialogs.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/FieldLists.h"
#include "lists/ListTexts.h"
#include "lists/storage/ListModel.h"

#include <QPushButton>

namespace {

// Asks for one text; an accepted answer, empty or not, goes at the end of the field's list.
// Neither the field's text nor its chosen entry changes.
void askAndAppend(Dialogs& dialogs, TComboBox& field, const char* caption, const char* label)
{
    const Dialogs::PromptAnswer answer =
        dialogs.prompt(QString::fromLatin1(caption), QString::fromLatin1(label), QString());
    if (answer.accepted)
        field.items().append(field.items().codec().encode(answer.text));
}

void appendShownText(TComboBox& field)
{
    field.items().append(field.text());
}

// Removes the field's chosen entry, if it has one; the text it shows stays.
void removeChosen(TComboBox& field)
{
    const int index = field.itemIndex();
    if (index >= 0 && index < field.items().size())
        field.items().removeAt(index);
}

} // namespace

void TForm1::SpeedButton1Click()
{
    // The second prompt comes whatever the first gave, and both files are written even when
    // both were cancelled.
    askAndAppend(dialogs(), *ComboBox1, listTexts::dataTakeCaption, listTexts::primaryLabel);
    askAndAppend(dialogs(), *ComboBox2, listTexts::dataTakeCaption, listTexts::secondaryLabel);
    SaveFields1Click();
}

void TForm1::N1Click()
{
    // The list files stay as they are until a command that saves writes the new lists over them.
    SpeedButton2->show();
    ComboBox1->clear();
    ComboBox2->clear();
}

void TForm1::SpeedButton2Click()
{
    askAndAppend(dialogs(), *ComboBox1, listTexts::newDataTakeCaption, listTexts::primaryLabel);
    askAndAppend(dialogs(), *ComboBox2, listTexts::newDataTakeCaption, listTexts::secondaryLabel);
}

void TForm1::CloseDataTake1Click()
{
    SpeedButton2->hide();
}

void TForm1::PrimaryField1Click()
{
    appendShownText(*ComboBox1);
}

void TForm1::SecundaryField1Click()
{
    appendShownText(*ComboBox2);
}

void TForm1::AllField1Click()
{
    appendShownText(*ComboBox1);
    appendShownText(*ComboBox2);
}

void TForm1::PrimaryField2Click()
{
    PrimaryField1Click();
}

void TForm1::SecundaryField2Click()
{
    SecundaryField1Click();
}

void TForm1::BothFields1Click()
{
    AllField1Click();
}

void TForm1::PrimaryFieldFromData1Click()
{
    removeChosen(*ComboBox1);
}

void TForm1::SecundaryFieldActualData1Click()
{
    removeChosen(*ComboBox2);
}

void TForm1::BothFieldActualData1Click()
{
    // Each field by its own chosen entry: lists out of step lose entries at different places.
    removeChosen(*ComboBox1);
    removeChosen(*ComboBox2);
}

void TForm1::Delete1Click()
{
    BothFieldActualData1Click();
}

// Emptying a field from code raises no change event: the counter and the primary field's
// colour keep what the last change gave them.
void TForm1::ClearPrimaryFiled1Click()
{
    ComboBox1->clear();
}

void TForm1::ClearSecondaryField1Click()
{
    ComboBox2->clear();
}

void TForm1::Exit1Click()
{
    ComboBox1->clear();
    ComboBox2->clear();
}

// The blank goes in as an edit of the user's would, change event and pairing included.
void TForm1::Field11Click()
{
    ComboBox1->insertAtCaret(listTexts::stepBlank);
}

void TForm1::Field21Click()
{
    ComboBox2->insertAtCaret(listTexts::stepBlank);
}

void TForm1::AllFieldCursors1Click()
{
    Field11Click();
    Field21Click();
}

void TForm1::SaveFields1Click()
{
    fieldLists::save(ComboBox1->items(), ComboBox2->items(), &dialogs(), files());
}

void TForm1::Other1Click()
{
    // The Windows program asked for alert sound type 1000, a value with no counterpart on
    // Linux: the host's own alert sound stands for it.
    dialogs().beep();
    if (!dialogs().confirm(QString::fromLatin1(listTexts::deleteAllCaption),
                           QString::fromLatin1(listTexts::deleteAllQuestion)))
        return;
    Exit1Click();
    SaveFields1Click();
}
