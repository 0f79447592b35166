// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Edition.h"
#include "clock/Clock.h"
#include "dialogs/TFileDialog.h"
#include "io/FileSystem.h"
#include "launch/TOleContainer.h"
#include "listings/TDirectoryListBox.h"
#include "listings/TFileListBox.h"
#include "lists/storage/TMemo.h"
#include "registry/TickReports.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dialogs;
class ListModel;
struct FormatSettings;
class QLabel;
class QMenuBar;
class QPushButton;
class QTextEdit;
class QTimer;
class TComboBox;
class TStatusBar;
class TTimer;
class TextCodec;

// The main window. It owns every control and every command handler; a handler is glue that
// reads the controls, calls the plain code of its subsystem folder and writes the controls back.
// The handlers of each subsystem are defined in that subsystem's folder.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Every file the window reads or writes goes through `files`; its timer runs on `clock`.
    TForm1(Edition edition, Dialogs& dialogs, const TextCodec& codec,
           const fileio::FileSystem& files = fileio::FileSystem::host(),
           Clock& clock = Clock::host(), QWidget* parent = nullptr);
    ~TForm1() override;

    Edition edition() const { return m_edition; }
    // The dialogs the window was given, with the busy cursor lifted while one is open.
    Dialogs& dialogs() const { return *m_dialogs; }
    const fileio::FileSystem& files() const { return m_files; }
    // The client area: the window without its title bar and menu bar.
    QSize clientSize() const;
    // The primary field's list, where generators and listings put what they make.
    ListModel& primaryList() const;

    using Handler = void (TForm1::*)();
    // Runs one way into the program's code, with the busy cursor shown: a failure it does not
    // handle goes to the error report and never reaches Qt's event loop.
    void dispatch(Handler handler);
    // The same, giving back the failure's message instead of reporting it.
    std::optional<QString> runGuarded(Handler handler);
    void showErrorReport(const QString& message);

    // The date, time and decimal settings are taken from the system locale at start and again
    // on every locale change the system announces; tests set them here.
    void setFormatSettings(const FormatSettings& settings);

    // The window's parts that are no widgets, named as the commands know them. Its controls
    // are its children, found by their object names (ComboBox1, SpeedButton1, Timer1...).
    TMemo Memo1;                         // the staging buffer, never shown
    TDirectoryListBox DirectoryListBox1; // the listers, never shown
    TFileListBox FileListBox1;
    TFileDialog OpenDialog1, SaveDialog1, OpenDialog3, SaveDialog3; // list import and export
    TFileDialog OpenDialog2, SaveDialog2;                           // notes
    std::optional<TFileDialog> OpenDialog4; // Other File Running, full edition only

    // Window and fields (app/FieldHandlers.cpp)
    void FormActivate();
    void ComboBox1Change();
    void ComboBox2Change();
    void On1Click();
    void Off1Click();
    void Exit2Click();

    // Data take and list editing (lists/DataTakeCommands.cpp)
    void SpeedButton1Click();
    void N1Click();
    void SpeedButton2Click();
    void CloseDataTake1Click();
    void PrimaryField1Click();
    void SecundaryField1Click();
    void AllField1Click();
    void PrimaryField2Click();
    void SecundaryField2Click();
    void BothFields1Click();
    void PrimaryFieldFromData1Click();
    void SecundaryFieldActualData1Click();
    void BothFieldActualData1Click();
    void Delete1Click();
    void ClearPrimaryFiled1Click();
    void ClearSecondaryField1Click();
    void Exit1Click();
    void Field11Click();
    void Field21Click();
    void AllFieldCursors1Click();
    void SaveFields1Click();
    void Other1Click();

    // List import and export (lists/ImportExportCommands.cpp)
    void OpenList1Click();
    void SaveListOtherName1Click();
    void SaveActual1Click();
    void SaveBoth1Click();
    void Open1Click();
    void Save1Click();

    // Generators (generators/GeneratorCommands.cpp)
    void N2Click();
    void Character1Click();
    void RandomizeWords1Click();
    void RandomizeWordsFrom5Characters1Click();
    void RandomizeWord1Click();
    void RandomizeWordsOtherMethodFrom5Character1Click();
    void RandomizeWordsOtherMethodFrom6Character1Click();
    void RandomizeVariations1Click();
    void WebAddress1Click();
    void N3CharacterWords1Click();
    void N6CharacterWords1Click();
    void N7CharacterWords1Click();
    void N8CharacterWords1Click();
    void N9CharacterWords1Click();
    void N10CharacterWords1Click();
    void N11CharacterWords1Click();
    void N12CharacterWords1Click();

    // Listings and insertions (listings/ListingCommands.cpp, listings/DateTimeCommands.cpp)
    void DirectoryList1Click();
    void ProgramFilesList1Click();
    void ChooseaDirectory1Click();
    void Root1Click();
    void Windows1Click();
    void Any1Click();
    void DateTime1Click();
    void imeCodeFormate1Click();

    // Registry data handler (registry/RegistryCommands.cpp)
    void WriteDatasFromRegistryDatabase1Click();
    void ReadDatasFromRegistryDatabase1Click();

    // Automatic registration (registry/AutoRegistrationCommands.cpp)
    void On2Click();
    void Off2Click();
    void Timer1Timer();
    // Notes editor (notes/NotesCommands.cpp)
    void OpenAs1Click();
    void SaveAs1Click();
    void CloseEditor1Click();
    // Launchers (launch/LaunchCommands.cpp)
    void Other2Click();
    void RunAKnowFile1Click();
    void RunaFiles1Click();
    void OtherFileRunning1Click();
    void ConnectToWeb1Click();
    void Contact1Click();
    void OfflineContact1Click();
    void WordGenerator1Click();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One control of the window as it is made: app/WindowControls.cpp.
    struct Control;

    void createControls();
    QPushButton* createButton(QWidget* client, const char* caption, Handler click);
    TComboBox* createField(QWidget* client, Handler change);
    static QTextEdit* createNotesEditor(QWidget* client);
    void createMenu(); // app/MainMenu.cpp
    void adjustAutoSize();
    void setCounter(int index);
    void createTimer1(); // registry/AutoRegistrationCommands.cpp
    void deliverTick();
    // Long work lets events through to repaint and show its progress; what arrives meanwhile must
    // not change the lists under it, so `again` waits in the long-work queue until the work is
    // over (once per `kind`, see longWork::deferOnce). True when it was put off.
    bool waitsForLongWork(const void* kind, std::function<void(TForm1&)> again);

    // Controls, named as the commands know them.
    TComboBox* ComboBox1 = nullptr;
    TComboBox* ComboBox2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QLabel* Image1 = nullptr; // full edition only
    TStatusBar* StatusBar1 = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    TOleContainer* OleContainer1 = nullptr; // the launch slot, never shown
    TOleContainer* OleContainer2 = nullptr; // the contact holder, full edition only
    QMenuBar* MainMenu1 = nullptr;
    TTimer* Timer1 = nullptr; // automatic registration, full edition only

    const Edition m_edition;
    std::unique_ptr<Dialogs> m_dialogs;
    const TextCodec& m_codec;
    const fileio::FileSystem& m_files;
    Clock& m_clock;
    QWidget* m_client = nullptr;
    bool m_activated = false;
    TickReports m_tickReports;
    std::unique_ptr<FormatSettings> m_formatSettings;
};
