// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar: every item with its caption, object name and handler, in menu order.
#include "app/Lexmora.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

namespace {

// One row of kMenu. Rows are read in order, so a submenu's row must come before every row that
// names it as parent.
struct MenuItem {
    const char* parent; // object name of the menu it stands in; "" for the menu bar
    // Becomes the object name of the action or submenu. A duplicate submenu name would replace the
    // earlier menu in createMenu's lookup, so rows naming it would land in the later one.
    const char* name;
    // A "&" marks the following character as the item's keyboard mnemonic.
    const char* caption;
    // createMenu never reads this to decide what a row is; opensSubmenu does, by looking for rows
    // that name this one as their parent.
    TForm1::Handler handler; // nullptr for an item that opens a submenu, and only there
    // Children of a full-edition-only submenu carry the flag too. In the basic edition their
    // parent menu is never made, so an unflagged child would find no menu to join.
    bool fullEditionOnly = false;
    // In the table only CloseEditor1 sets this.
    bool disabledAtStart = false;
};

using F = TForm1;

// clang-format off
const MenuItem kMenu[] = {
    {"", "Files1", "&File", nullptr},
    {"Files1", "OpenList1", "&Open List Primary Field As....", &F::OpenList1Click},
    {"Files1", "OpenAs1", "&Open Notes As....", &F::OpenAs1Click},
    {"Files1", "SaveAs1", "&Save Notes As...", &F::SaveAs1Click},
    {"Files1", "SaveListOtherName1", "&Save List Primary Field As...", &F::SaveListOtherName1Click},
    {"Files1", "SaveActual1", "&Save Actual Fields...", &F::SaveActual1Click},
    {"Files1", "SaveBoth1", "&Save Both Fields Consecutively...", &F::SaveBoth1Click},
    {"Files1", "CloseEditor1", "&Close Editor...", &F::CloseEditor1Click, false, true},
    {"Files1", "Exit2", "&Quit", &F::Exit2Click},

    {"", "ools1", "&Tools", nullptr},
    {"ools1", "ClearPrimaryFiled1", "&Clear Primary Field", &F::ClearPrimaryFiled1Click},
    {"ools1", "ClearSecondaryField1", "&Clear Secondary Field", &F::ClearSecondaryField1Click},
    {"ools1", "Exit1", "&Clear All Fields", &F::Exit1Click},
    {"ools1", "Step1", "&Step", nullptr},
    {"Step1", "Field11", "&Field Cursor 1", &F::Field11Click},
    {"Step1", "Field21", "&Field Cursor 2", &F::Field21Click},
    {"Step1", "AllFieldCursors1", "&All Field Cursors...", &F::AllFieldCursors1Click},
    {"ools1", "Delete1", "&Delete Actual Registration...", &F::Delete1Click},
    {"ools1", "SaveFields1", "&Save Fields...", &F::SaveFields1Click},
    {"ools1", "Other1", "&Delete All Fields Registration Throughout ...", &F::Other1Click},
    {"ools1", "Other2", "&Special Bidding Stripe Execution...", &F::Other2Click},
    {"ools1", "RunAKnowFile1", "&Know Files Run....", &F::RunAKnowFile1Click},
    {"ools1", "RunaFiles1", "&Run a Files Windows Directory...", &F::RunaFiles1Click},
    {"ools1", "Counter1", "&Counter", nullptr},
    {"Counter1", "On1", "&On", &F::On1Click},
    {"Counter1", "Off1", "&Off", &F::Off1Click},
    {"ools1", "OtherFileRunning1", "&Other File Running...", &F::OtherFileRunning1Click, true},
    {"ools1", "ConnectToWeb1", "&Connect To Web...", &F::ConnectToWeb1Click, true},

    {"", "Other3", "&Other", nullptr},
    {"Other3", "N1", "&New Data Take...", &F::N1Click},
    {"Other3", "CloseDataTake1", "&Close New Data Take...", &F::CloseDataTake1Click},
    {"Other3", "SaveFields2", "&New Data Take File...", nullptr},
    {"SaveFields2", "Open1", "&Open...", &F::Open1Click},
    {"SaveFields2", "Save1", "&Save...", &F::Save1Click},
    {"Other3", "Insert1", "&Insert", nullptr},
    {"Insert1", "DateTime1", "&Date And Time...", &F::DateTime1Click},
    {"Insert1", "imeCodeFormate1", "&Date And Time encoded format...", &F::imeCodeFormate1Click},
    {"Insert1", "DirectoryList1", "&Root Directory List...", &F::DirectoryList1Click},
    {"Insert1", "ProgramFilesList1", "&Program Files List...", &F::ProgramFilesList1Click},
    {"Insert1", "ChooseaDirectory1", "&Choose a directory...", &F::ChooseaDirectory1Click},
    {"Insert1", "Files2", "&Files", nullptr},
    {"Files2", "Root1", "&Root...", &F::Root1Click},
    {"Files2", "Windows1", "&Windows...", &F::Windows1Click},
    {"Files2", "Any1", "&Any...", &F::Any1Click},
    {"Other3", "AddDataToList1", "&Add Data To List", nullptr},
    {"AddDataToList1", "PrimaryField1", "&Primary Field...", &F::PrimaryField1Click},
    {"AddDataToList1", "SecundaryField1", "&Secundary Field...", &F::SecundaryField1Click},
    {"AddDataToList1", "AllField1", "&All Field...", &F::AllField1Click},
    {"Other3", "DeleteDataFromList1", "&Delete Data From List", nullptr},
    {"DeleteDataFromList1", "PrimaryFieldFromData1", "&Primary Field Actual Data...", &F::PrimaryFieldFromData1Click},
    {"DeleteDataFromList1", "SecundaryFieldActualData1", "&Secundary Field Actual Data..", &F::SecundaryFieldActualData1Click},
    {"DeleteDataFromList1", "BothFieldActualData1", "&Both Field Actual Data...", &F::BothFieldActualData1Click},
    {"Other3", "AppendDataFromList1", "&Append Data From List", nullptr},
    {"AppendDataFromList1", "PrimaryField2", "&Primary Field...", &F::PrimaryField2Click},
    {"AppendDataFromList1", "SecundaryField2", "Secundary Field...", &F::SecundaryField2Click},
    {"AppendDataFromList1", "BothFields1", "&Both Fields...", &F::BothFields1Click},
    {"Other3", "SpecialDataHandler1", "&Special Data Handler", nullptr},
    {"SpecialDataHandler1", "WriteDatasFromRegistryDatabase1", "&Write An Actual Data In Registry Database...", &F::WriteDatasFromRegistryDatabase1Click},
    {"SpecialDataHandler1", "ReadDatasFromRegistryDatabase1", "&Read Actual Data From Registry Database...", &F::ReadDatasFromRegistryDatabase1Click},
    {"Other3", "Generate1", "&Generate", nullptr},
    {"Generate1", "N2", "&Ordinal number...", &F::N2Click},
    {"Generate1", "Character1", "&Ordinal Character...", &F::Character1Click},
    {"Generate1", "RandomizeWords1", "&Randomize Words  (From 4. Character)...", &F::RandomizeWords1Click},
    {"Generate1", "RandomizeWordsFrom5Characters1", "&Randomize Words  (From 5. Characters)...", &F::RandomizeWordsFrom5Characters1Click},
    {"Generate1", "RandomizeWord1", "&Randomize Words Other Method   (From 4. Character)...", &F::RandomizeWord1Click},
    {"Generate1", "RandomizeWordsOtherMethodFrom5Character1", "&Randomize Words Other Method   (From 5. Character)...", &F::RandomizeWordsOtherMethodFrom5Character1Click},
    {"Generate1", "RandomizeWordsOtherMethodFrom6Character1", "&Randomize Words Other Method   (From 6. Character)...", &F::RandomizeWordsOtherMethodFrom6Character1Click},
    {"Generate1", "RandomizeVariations1", "&Randomize Variations   (From  4. Character)...", &F::RandomizeVariations1Click},
    {"Generate1", "WebAddress1", "&Web Address...", &F::WebAddress1Click},
    {"Generate1", "More1", "&More...", nullptr},
    {"More1", "N3CharacterWords1", "& 3 Character Words...", &F::N3CharacterWords1Click},
    {"More1", "N6CharacterWords1", "& 6 Character Words...", &F::N6CharacterWords1Click},
    {"More1", "N7CharacterWords1", "& 7 Character Words...", &F::N7CharacterWords1Click},
    {"More1", "N8CharacterWords1", "& 8 Character Words...", &F::N8CharacterWords1Click},
    {"More1", "N9CharacterWords1", "& 9 Character Words...", &F::N9CharacterWords1Click},
    {"More1", "N10CharacterWords1", "& 10 Character Words...", &F::N10CharacterWords1Click},
    {"More1", "N11CharacterWords1", "& 11 Character Words...", &F::N11CharacterWords1Click},
    {"More1", "N12CharacterWords1", "& 12 Character Words...", &F::N12CharacterWords1Click},
    {"Other3", "AutomaticRegistration1", "&Automatic Registration", nullptr, true},
    {"AutomaticRegistration1", "On2", "&On", &F::On2Click, true},
    {"AutomaticRegistration1", "Off2", "&Off", &F::Off2Click, true},

    {"", "Routines1", "&Routines Continues", nullptr, true},
    {"Routines1", "WordGenerator1", "&Word Generator...", &F::WordGenerator1Click, true},

    {"", "Web1", "&Web", nullptr, true},
    {"Web1", "Contact1", "&Online Contact...", &F::Contact1Click, true},
    {"Web1", "OfflineContact1", "&Offline Contact...", &F::OfflineContact1Click, true},
};
// clang-format on

// Items whose submenu is built from the rows that name them as parent.
bool opensSubmenu(const MenuItem& item)
{
    // This is a linear scan of the whole table for each row, so building the menu costs a number
    // of comparisons that grows with the square of the table's size. It runs once, at start.
    for (const MenuItem& other : kMenu) {
        // qstrcmp compares the strings by content, because equal literals need not share one
        // address.
        if (qstrcmp(other.parent, item.name) == 0)
            return true;
    }
    // A row that no other row names becomes an action. For example, Field11 names "Step1", so
    // "Step1" opens a submenu, while nothing names "Exit2", so it gets a handler.
    return false;
}

} // namespace

void TForm1::createMenu()
{
    // setMenuBar gives the window ownership of the bar; adjustAutoSize later reads the bar's
    // height.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    // Maps each submenu's name to the QMenu made for it. The keys are QByteArray, so lookups match
    // by content.
    QHash<QByteArray, QMenu*> menus;
    for (const MenuItem& item : kMenu) {
        // In the basic edition the row is skipped, and under the flag rule so is every row beneath
        // it.
        if (item.fullEditionOnly && m_edition != Edition::Full)
            continue;
        const QString name = QString::fromLatin1(item.name);
        const QString caption = QString::fromLatin1(item.caption);
        // A parent not in the lookup gives nullptr. For the "" parent of the top-level rows this
        // means the menu bar.
        QMenu* parentMenu = menus.value(item.parent);
        if (opensSubmenu(item)) {
            auto* menu = parentMenu ? parentMenu->addMenu(caption) : MainMenu1->addMenu(caption);
            menu->setObjectName(name);
            // The submenu's entry in its parent gets the same name, so a search by object name
            // finds either the menu or that entry.
            menu->menuAction()->setObjectName(name);
            menus.insert(item.name, menu);
            // A submenu row never gets a handler connected, even if its row sets one.
            continue;
        }
        // parentMenu is never null here, because in the table every action row sits under a
        // submenu row that comes earlier.
        QAction* action = parentMenu->addAction(caption);
        action->setObjectName(name);
        // Copied out of the row so that the lambda captures the member pointer by value.
        const Handler handler = item.handler;
        // Each trigger goes through dispatch, so a click during long work is queued, and a failure
        // becomes an error report. The window is the connection's context, so the connection ends
        // with the window.
        connect(action, &QAction::triggered, this, [this, handler] { dispatch(handler); });
        // Rows marked disabledAtStart begin greyed out, and every other action starts enabled.
        action->setEnabled(!item.disabledAtStart);
    }
}
