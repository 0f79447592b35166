// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Lexmora.h"

#include "app/AppTexts.h"
#include "app/ErrorReport.h"
#include "app/TStatusBar.h"
#include "dialogs/BusyCursor.h"
#include "dialogs/Dialogs.h"
#include "dialogs/InputHold.h"
#include "dialogs/LongWork.h"
#include "fields/FieldColours.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/Exceptions.h"
#include "io/WorkingDirectory.h"
#include "launch/LaunchTexts.h"
#include "listings/FormatSettings.h"
#include "lists/ListTexts.h"
#include "notes/LazyLayout.h"
#include "notes/NotesEditor.h"
#include "notes/NotesTexts.h"
#include "notes/ParagraphKeys.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include <new>

namespace {

constexpr int kClientWidth = 593;

QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QPixmap gradientStrip(QSize size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0.0, QColor(176, 176, 240)); // light blue-violet
    gradient.setColorAt(0.5, Qt::white);
    gradient.setColorAt(1.0, QColor(224, 204, 240)); // pale violet
    painter.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

QPushButton* wideButton(const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(0, 48, kClientWidth, 33);
    return button;
}

// The holder's stored object, carried in the program's resources; the window cannot be made
// without it.
void loadStoredObject(TOleContainer& holder, const char* resource)
{
    QFile stored(QString::fromLatin1(resource));
    if (!stored.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The stored object of %1 is missing from the program")
                            .arg(holder.objectName()));
    holder.loadFromStored(stored.readAll());
}

} // namespace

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
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    createControls();
    createMenu();
    if (m_edition == Edition::Full)
        createTimer1();
    adjustAutoSize();
    ComboBox1->setFocus(Qt::OtherFocusReason);
    inputHold::install();
}

TForm1::~TForm1() = default;

void TForm1::createControls()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setAutoFillBackground(true);
    QPalette black = m_client->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_client->setPalette(black);
    setCentralWidget(m_client);

    // Creation order matters: later controls lie above earlier ones.
    SpeedButton1 = wideButton(appTexts::dataTakeButton, m_client);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QString::fromLatin1(appTexts::dataTakeHint));
    SpeedButton1->setToolTipDuration(2500);
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { dispatch(&TForm1::SpeedButton1Click); });

    SpeedButton2 = wideButton(appTexts::newDataTakeButton, m_client);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->hide();
    connect(SpeedButton2, &QPushButton::clicked, this,
            [this] { dispatch(&TForm1::SpeedButton2Click); });

    if (m_edition == Edition::Full) {
        Image1 = new QLabel(m_client);
        Image1->setObjectName(QStringLiteral("Image1"));
        Image1->setGeometry(0, 83, kClientWidth, 4);
        Image1->setPixmap(gradientStrip(Image1->size()));
        Image1->setAccessibleName(QStringLiteral("Decorative strip"));
    }

    ComboBox1 = createField(
        {"ComboBox1", QRect(0, 0, kClientWidth, 25), appTexts::primaryFieldHint, 17,
         pixelFont(QStringLiteral("Comic Sans MS"), 12), palette().color(QPalette::ToolTipBase),
         palette().color(QPalette::WindowText), palette().color(QPalette::ToolTipText)});
    connect(ComboBox1, &TComboBox::changed, this, [this] { dispatch(&TForm1::ComboBox1Change); });
    ComboBox2 =
        createField({"ComboBox2", QRect(0, 24, kClientWidth, 23), appTexts::secondaryFieldHint, 15,
                     pixelFont(QStringLiteral("Arial"), 12), palette().color(QPalette::Highlight),
                     Qt::white, palette().color(QPalette::HighlightedText)});
    connect(ComboBox2, &TComboBox::changed, this, [this] { dispatch(&TForm1::ComboBox2Change); });
    setTabOrder(ComboBox1, ComboBox2);

    RichEdit1 = new NotesEditor(m_client);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(m_edition == Edition::Full ? QRect(0, 80, kClientWidth, 81)
                                                      : QRect(0, 72, kClientWidth, 86));
    // Scroll bars only when the text needs them; lines wrap at the editor's width; new
    // paragraphs are centred; the window's font; Tab moves on, as in the fields.
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setAlignment(Qt::AlignHCenter);
    RichEdit1->setTabChangesFocus(true);
    RichEdit1->setAccessibleName(QStringLiteral("Notes"));
    keepParagraphFormatOnEnter(*RichEdit1);
    useLazyLayout(*RichEdit1);
    RichEdit1->hide();
    setTabOrder(ComboBox2, RichEdit1);

    OleContainer1 = new TOleContainer(m_client);
    OleContainer1->setObjectName(QStringLiteral("OleContainer1"));
    OleContainer1->setGeometry(168, 0, 25, 33);
    OleContainer1->hide();
    loadStoredObject(*OleContainer1, launchTexts::launchSlotObject);

    StatusBar1 = new TStatusBar(m_client);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 80, kClientWidth, 30);
    StatusBar1->setAutoFillBackground(true);
    StatusBar1->setFont(pixelFont(QStringLiteral("Tahoma"), 16, true));
    {
        QPalette palette = StatusBar1->palette();
        palette.setColor(QPalette::Window, QColor(236, 233, 216));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ButtonText));
        StatusBar1->setPalette(palette);
    }
    // Empty until the first change event, so it is announced by what it counts.
    StatusBar1->setAccessibleName(QString::fromLatin1(appTexts::counterPrefix).section(u':', 0, 0));
    StatusBar1->hide();

    if (m_edition == Edition::Full) {
        OleContainer2 = new TOleContainer(m_client);
        OleContainer2->setObjectName(QStringLiteral("OleContainer2"));
        OleContainer2->setGeometry(336, 8, 121, 17);
        OleContainer2->hide();
        loadStoredObject(*OleContainer2, launchTexts::contactObject);
        OpenDialog4.emplace(TFileDialog::Mode::Open, launchTexts::openDialog4Filter,
                            launchTexts::openDialog4DefaultExt);
    }

    // Auto size follows every control that is shown, hidden, moved or resized.
    for (QObject* child : m_client->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
}

TComboBox* TForm1::createField(const FieldLook& look)
{
    auto* field = new TComboBox(m_codec, m_client);
    field->setObjectName(QString::fromLatin1(look.name));
    field->setGeometry(look.geometry);
    field->setHint(QString::fromLatin1(look.hint));
    field->setListRowHeight(look.rowHeight);
    field->setCursor(Qt::PointingHandCursor);
    FieldEdit* edit = field->lineEdit();
    edit->setCursor(Qt::PointingHandCursor);
    edit->setFont(look.font);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, look.background);
    colours.setColor(QPalette::Text,
                     fieldColours::readable(look.text, look.background, look.textOtherwise));
    edit->setPalette(colours);
    return field;
}

QSize TForm1::clientSize() const
{
    return m_client->size();
}

void TForm1::adjustAutoSize()
{
    int bottom = 0;
    for (QObject* child : m_client->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isHidden())
            bottom = qMax(bottom, widget->geometry().bottom() + 1);
    }
    m_client->setFixedSize(kClientWidth, bottom);
    // The menu bar sits above the client area; it may wrap onto a second row.
    const int menuHeight =
        MainMenu1 ? qMax(MainMenu1->heightForWidth(kClientWidth), MainMenu1->sizeHint().height())
                  : 0;
    setFixedSize(kClientWidth, bottom + menuHeight);
    // Grown downwards (the notes editor opened), the window moves up as far as it must to stay
    // inside the screen's free area; it is never made smaller.
    if (isVisible() && screen()) {
        const QRect area = screen()->availableGeometry();
        const QRect frame = frameGeometry();
        if (frame.bottom() > area.bottom())
            move(frame.left(), qMax(area.top(), area.bottom() + 1 - frame.height()));
    }
}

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
        m_activated = true;
        const bool handled = QMainWindow::event(event);
        dispatch(&TForm1::FormActivate);
        return handled;
    }
    if (event->type() == QEvent::LocaleChange)
        setFormatSettings(FormatSettings::fromSystem());
    return QMainWindow::event(event);
}

void TForm1::setFormatSettings(const FormatSettings& settings)
{
    *m_formatSettings = settings;
}

void TForm1::dispatch(Handler handler)
{
    // Long work lets events through to repaint and show its progress; a command that arrives
    // meanwhile must not change the lists under it, so it waits until the work is over.
    if (longWork::running()) {
        longWork::defer([window = QPointer<TForm1>(this), handler] {
            if (window)
                window->dispatch(handler);
        });
        return;
    }
    const longWork::Command command;
    if (const std::optional<QString> failure = runGuarded(handler))
        showErrorReport(*failure);
}

std::optional<QString> TForm1::runGuarded(Handler handler)
{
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
        return QString::fromLocal8Bit(failure.what());
    }
    return std::nullopt;
}

void TForm1::showErrorReport(const QString& message)
{
    m_dialogs->showError(applicationTitle(QCoreApplication::applicationFilePath()),
                         withClosingFullStop(message));
}
