// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Lexmora.h"

#include "app/AppTexts.h"
#include "app/ErrorReport.h"
#include "app/WindowLook.h"
#include "dialogs/BusyCursor.h"
#include "dialogs/Dialogs.h"
#include "dialogs/InputHold.h"
#include "dialogs/LongWork.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/Exceptions.h"
#include "io/WorkingDirectory.h"
#include "listings/FormatSettings.h"
#include "lists/ListTexts.h"
#include "notes/NotesTexts.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

#include <new>

// The list and notes dialogs are built from their subsystems' filter texts, and only the two notes
// dialogs remember the filter last chosen. The format settings start from the system locale and
// are later overwritten in place, never reallocated.
TForm1::TForm1(Edition edition, Dialogs& dialogs, const TextCodec& codec,
               const fileio::FileSystem& files, Clock& clock, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      DirectoryListBox1(workingDirectory::current()), FileListBox1(workingDirectory::current()),
      OpenDialog1(TFileDialog::Mode::Open, listTexts::openDialog1Filter,
                  listTexts::openDialog1DefaultExt),
      SaveDialog1(TFileDialog::Mode::Save, listTexts::saveDialog1Filter,
                  listTexts::saveDialog1DefaultExt),
      OpenDialog3(TFileDialog::Mode::Open, listTexts::openDialog3Filter,
                  listTexts::openDialog3DefaultExt),
      SaveDialog3(TFileDialog::Mode::Save, listTexts::saveDialog3Filter,
                  listTexts::saveDialog3DefaultExt),
      OpenDialog2(TFileDialog::Mode::Open, notesTexts::openDialog2Filter,
                  notesTexts::openDialog2DefaultExt, TFileDialog::FilterChoice::Remembered),
      SaveDialog2(TFileDialog::Mode::Save, notesTexts::saveDialog2Filter,
                  notesTexts::saveDialog2DefaultExt, TFileDialog::FilterChoice::Remembered),
      m_edition(edition), m_dialogs(std::make_unique<BusyCursorDialogs>(dialogs)), m_codec(codec),
      m_files(files), m_clock(clock), m_tickReports(clock),
      m_formatSettings(std::make_unique<FormatSettings>(FormatSettings::fromSystem()))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(appTexts::windowCaption));
    setFont(windowLook::pixelFont({"MS Sans Serif", 11}));
    // Controls come before the menu and the timer, and sizing comes last, because adjustAutoSize
    // reads both the client area's children and the menu bar's height.
    createControls();
    createMenu();
    // In the basic edition Timer1 stays null.
    if (m_edition == Edition::Full)
        createTimer1();
    adjustAutoSize();
    ComboBox1->setFocus(Qt::OtherFocusReason);
    inputHold::install();
}

// Defined here, where Dialogs and FormatSettings are complete types, because the header only
// forward-declares them and unique_ptr needs the full type to destroy its object.
TForm1::~TForm1() = default;

QSize TForm1::clientSize() const
{
    return m_client->size();
}

ListModel& TForm1::primaryList() const
{
    return ComboBox1->items();
}

// The client height is the lowest bottom edge of any child that is not hidden. For example, at
// start in the full edition the strip at y 83, height 4, has bottom() 86 and so gives 87, which is
// below the button's 81.
void TForm1::adjustAutoSize()
{
    int bottom = 0;
    for (QObject* child : m_client->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isHidden())
            bottom = qMax(bottom, widget->geometry().bottom() + 1);
    }
    // Width and height are both fixed, so the user cannot resize the window; each later change of
    // a control resizes it again through the event filter.
    m_client->setFixedSize(windowLook::kClientWidth, bottom);
    // The menu bar sits above the client area; it may wrap onto a second row.
    const int menuHeight = MainMenu1 ? qMax(MainMenu1->heightForWidth(windowLook::kClientWidth),
                                            MainMenu1->sizeHint().height())
                                     : 0;
    // The window's height is the client height plus the menu bar's, taken as the larger of its
    // wrapped height and its size hint.
    setFixedSize(windowLook::kClientWidth, bottom + menuHeight);
    // Grown downwards (the notes editor opened), the window moves up as far as it must to stay
    // inside the screen's free area; it is never made smaller.
    if (isVisible() && screen()) {
        // availableGeometry leaves out panels and docks, and frameGeometry includes the title bar,
        // so the test uses the whole outer window.
        const QRect area = screen()->availableGeometry();
        const QRect frame = frameGeometry();
        // The bottom is moved onto the free area's bottom, but the top never goes above the area's
        // top. For example, with an area from 0 to 1039 and a 300-high frame, the top goes to 1040
        // - 300 = 740.
        if (frame.bottom() > area.bottom())
            move(frame.left(), qMax(area.top(), area.bottom() + 1 - frame.height()));
    }
}

// Only direct children of the client area trigger a new size; every event is still passed on and
// none is consumed.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (watched->parent() == m_client)
            adjustAutoSize();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::event(QEvent* event)
{
    // The lists are loaded when the window first becomes active, and never again in the run:
    // not after a dialog closes, nor when the user comes back from another program.
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        // The flag is set before the load, because the load may open dialogs whose closing
        // activates the window again and would otherwise start a second load.
        m_activated = true;
        // Qt handles the activation first, so the window is active before the lists load and any
        // error box opens over it.
        const bool handled = QMainWindow::event(event);
        dispatch(&TForm1::FormActivate);
        return handled;
    }
    // A locale change the system announces refreshes the settings, and the event still goes on to
    // Qt.
    if (event->type() == QEvent::LocaleChange)
        setFormatSettings(FormatSettings::fromSystem());
    return QMainWindow::event(event);
}

// Assigns into the object already owned instead of replacing the pointer, so its address stays the
// same for the whole run.
void TForm1::setFormatSettings(const FormatSettings& settings)
{
    *m_formatSettings = settings;
}

void TForm1::dispatch(Handler handler)
{
    // While long work runs, the handler is queued under the null kind and retried by calling
    // dispatch again once the work ends.
    if (waitsForLongWork(nullptr, [handler](TForm1& window) { window.dispatch(handler); }))
        return;
    const longWork::Command command;
    // Success and a user abort both give no message, so only a real failure opens the error box.
    if (const std::optional<QString> failure = runGuarded(handler))
        showErrorReport(*failure);
}

bool TForm1::waitsForLongWork(const void* kind, std::function<void(TForm1&)> again)
{
    // With no long work running this returns at once, and the caller goes ahead immediately.
    if (!longWork::running())
        return false;
    // The window is held by a QPointer, so if it is destroyed before the queue runs, the deferred
    // call is dropped instead of reaching a dead object.
    longWork::deferOnce(kind, [window = QPointer<TForm1>(this), again = std::move(again)] {
        if (window)
            again(*window);
    });
    return true;
}

std::optional<QString> TForm1::runGuarded(Handler handler)
{
    // The busy cursor lasts exactly as long as this scope, so it goes away on every exit, whether
    // the handler returns or throws.
    const BusyCursor busy;
    try {
        (this->*handler)();
    } catch (const EAbort&) {
        return std::nullopt; // the user said so: nothing to report
    } catch (const Exception& failure) {
        return failure.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& failure) {
        // The text of what() is decoded as local 8-bit bytes.
        return QString::fromLocal8Bit(failure.what());
    }
    return std::nullopt;
}

void TForm1::showErrorReport(const QString& message)
{
    // The box's caption comes from the executable's path.
    m_dialogs->showError(applicationTitle(QCoreApplication::applicationFilePath()),
                         withClosingFullStop(message));
}
