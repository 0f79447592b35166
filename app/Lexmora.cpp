#include "app/Lexmora.h"

#include "app/AppTexts.h"
#include "app/ErrorReport.h"
#include "lists/ListTexts.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/TComboBox.h"
#include "platform/TStatusBar.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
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

} // namespace

TForm1::TForm1(Edition edition, Dialogs& dialogs, const TextCodec& codec, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      OpenDialog1(TFileDialog::Mode::Open, listTexts::openDialog1Filter,
                  listTexts::openDialog1DefaultExt),
      SaveDialog1(TFileDialog::Mode::Save, listTexts::saveDialog1Filter,
                  listTexts::saveDialog1DefaultExt),
      OpenDialog3(TFileDialog::Mode::Open, listTexts::openDialog3Filter,
                  listTexts::openDialog3DefaultExt),
      SaveDialog3(TFileDialog::Mode::Save, listTexts::saveDialog3Filter,
                  listTexts::saveDialog3DefaultExt),
      m_edition(edition), m_dialogs(dialogs), m_codec(codec)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(appTexts::windowCaption));
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    createControls();
    createMenu();
    adjustAutoSize();
    ComboBox1->setFocus(Qt::OtherFocusReason);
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
    }

    ComboBox1 = new TComboBox(m_codec, m_client);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(0, 0, kClientWidth, 25);
    ComboBox1->setHint(QString::fromLatin1(appTexts::primaryFieldHint));
    ComboBox1->setListRowHeight(17);
    ComboBox1->lineEdit()->setFont(pixelFont(QStringLiteral("Comic Sans MS"), 12));
    {
        QPalette palette = ComboBox1->lineEdit()->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
        ComboBox1->lineEdit()->setPalette(palette);
    }
    connect(ComboBox1, &TComboBox::changed, this, [this] { dispatch(&TForm1::ComboBox1Change); });

    ComboBox2 = new TComboBox(m_codec, m_client);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(0, 24, kClientWidth, 23);
    ComboBox2->setHint(QString::fromLatin1(appTexts::secondaryFieldHint));
    ComboBox2->setListRowHeight(15);
    ComboBox2->lineEdit()->setFont(pixelFont(QStringLiteral("Arial"), 12));
    {
        QPalette palette = ComboBox2->lineEdit()->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Highlight));
        palette.setColor(QPalette::Text, Qt::white);
        ComboBox2->lineEdit()->setPalette(palette);
    }
    connect(ComboBox2, &TComboBox::changed, this, [this] { dispatch(&TForm1::ComboBox2Change); });
    for (TComboBox* field : {ComboBox1, ComboBox2}) {
        field->setCursor(Qt::PointingHandCursor);
        field->lineEdit()->setCursor(Qt::PointingHandCursor);
    }
    setTabOrder(ComboBox1, ComboBox2);

    RichEdit1 = new QTextEdit(m_client);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(m_edition == Edition::Full ? QRect(0, 80, kClientWidth, 81)
                                                      : QRect(0, 72, kClientWidth, 86));
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->hide();

    OleContainer1 = new QWidget(m_client);
    OleContainer1->setObjectName(QStringLiteral("OleContainer1"));
    OleContainer1->setGeometry(168, 0, 25, 33);
    OleContainer1->hide();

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
    StatusBar1->hide();

    if (m_edition == Edition::Full) {
        OleContainer2 = new QWidget(m_client);
        OleContainer2->setObjectName(QStringLiteral("OleContainer2"));
        OleContainer2->setGeometry(336, 8, 121, 17);
        OleContainer2->hide();
    }

    // Auto size follows every control that is shown, hidden, moved or resized.
    for (QObject* child : m_client->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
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
    const int menuHeight = MainMenu1 ? MainMenu1->heightForWidth(kClientWidth) : 0;
    setFixedSize(kClientWidth,
                 bottom + qMax(menuHeight, MainMenu1 ? MainMenu1->sizeHint().height() : 0));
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
    return QMainWindow::event(event);
}

void TForm1::dispatch(Handler handler)
{
    try {
        (this->*handler)();
    } catch (const Exception& failure) {
        showErrorReport(failure.message());
    } catch (const std::bad_alloc&) {
        showErrorReport(QStringLiteral("Out of memory"));
    } catch (const std::exception& failure) {
        showErrorReport(QString::fromLocal8Bit(failure.what()));
    }
}

void TForm1::showErrorReport(const QString& message)
{
    m_dialogs.showError(applicationTitle(QCoreApplication::applicationFilePath()),
                        withClosingFullStop(message));
}
