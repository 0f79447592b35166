// SPDX-License-Identifier: GPL-3.0-or-later
// The registry commands: Write makes a key of each field's text under the program's key and
// remembers the pair; Read puts the remembered pair back into the fields.
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "lists/storage/ListModel.h"
#include "registry/RegistryTexts.h"
#include "registry/RememberedPair.h"
#include "registry/TRegistry.h"

void TForm1::WriteDatasFromRegistryDatabase1Click()
{
    TRegistry registry(ComboBox1->items().codec());
    // A program key that cannot be made is no failure: the field keys then go under the hive.
    registry.OpenKey(registryTexts::programKey, true);
    const QByteArray primary = ComboBox1->text();
    const QByteArray secondary = ComboBox2->text();
    registry.CreateKey(primary);
    registry.CreateKey(secondary);
    RememberedPair::process() = {primary, secondary};
}

void TForm1::ReadDatasFromRegistryDatabase1Click()
{
    {
        // Opened (and made when absent) as Write does, but nothing is read from it, and no
        // failure of the store reaches the user.
        TRegistry registry(ComboBox1->items().codec());
        registry.OpenKey(registryTexts::programKey, true);
    }
    // Set from code: no change event; the lists, the chosen entries and the counter stay as
    // they are.
    const RememberedPair& pair = RememberedPair::process();
    ComboBox1->setText(pair.primary, TComboBox::Choice::Keep);
    ComboBox2->setText(pair.secondary, TComboBox::Choice::Keep);
}
