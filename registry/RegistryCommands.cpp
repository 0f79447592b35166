// SPDX-License-Identifier: GPL-3.0-or-later
// The registry commands: Write makes a key of each field's text under the program's key and
// remembers the pair; Read puts the remembered pair back into the fields. The store is worked on
// beside the window, since it may wait seconds for another program's write lock: the window
// repaints and the timer ticks meanwhile (a tick never touches the store), and the user's input
// waits until the command is over.
#include "app/Lexmora.h"
#include "dialogs/LiveWait.h"
#include "fields/TComboBox.h"
#include "lists/storage/ListModel.h"
#include "registry/RegistryTexts.h"
#include "registry/RememberedPair.h"
#include "registry/TRegistry.h"

void TForm1::WriteDatasFromRegistryDatabase1Click()
{
    const TextCodec& codec = ComboBox1->items().codec();
    const QByteArray primary = ComboBox1->text();
    const QByteArray secondary = ComboBox2->text();
    runWithWindowLive([&] {
        TRegistry registry(codec);
        // A program key that cannot be made is no failure: the field keys then go under the
        // hive.
        registry.OpenKey(registryTexts::programKey, true);
        registry.CreateKey(primary);
        registry.CreateKey(secondary);
    });
    RememberedPair::process() = {primary, secondary};
}

void TForm1::ReadDatasFromRegistryDatabase1Click()
{
    // Opened (and made when absent) as Write does, but nothing is read from it, and no failure
    // of the store reaches the user.
    const TextCodec& codec = ComboBox1->items().codec();
    runWithWindowLive([&] { TRegistry(codec).OpenKey(registryTexts::programKey, true); });
    // Set from code: no change event; the lists, the chosen entries and the counter stay as
    // they are.
    const RememberedPair& pair = RememberedPair::process();
    ComboBox1->setText(pair.primary, TComboBox::Choice::Keep);
    ComboBox2->setText(pair.secondary, TComboBox::Choice::Keep);
}
