// SPDX-License-Identifier: GPL-3.0-or-later
// The window's controls: one row of the table below per control, with its place in each edition
// and its look, made by one loop.
#include "app/AppTexts.h"
#include "app/Lexmora.h"
#include "app/TStatusBar.h"
#include "app/WindowLook.h"
#include "fields/FieldColours.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/Exceptions.h"
#include "launch/LaunchTexts.h"
#include "notes/LazyLayout.h"
#include "notes/NotesEditor.h"
#include "notes/ParagraphKeys.h"

#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

// A colour of the control's look: a role of the window's palette, or a colour of its own.
struct Colour {
    QPalette::ColorRole role = QPalette::NoRole;
    QRgb rgb = 0;
    bool fixed = false;

    QColor in(const QPalette& palette) const
    {
        return fixed                      ? QColor::fromRgb(rgb)
               : role == QPalette::NoRole ? QColor()
                                          : palette.color(role);
    }
};

constexpr Colour role(QPalette::ColorRole role)
{
    return {role, 0, false};
}

constexpr Colour rgb(int red, int green, int blue)
{
    return {QPalette::NoRole, qRgb(red, green, blue), true};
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

// The holder's stored object, carried in the program's resources; the window cannot be made
// without it.
TOleContainer* storedObjectHolder(QWidget* parent, const char* name, const char* resource)
{
    auto* holder = new TOleContainer(parent);
    QFile stored(QString::fromLatin1(resource));
    if (!stored.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The stored object of %1 is missing from the program")
                            .arg(QString::fromLatin1(name)));
    holder->loadFromStored(stored.readAll());
    return holder;
}

} // namespace

struct TForm1::Control {
    const char* name;
    QRect full;
    QRect basic; // null: not in the reduced edition
    bool shownAtStart;
    const char* hint;
    windowLook::Font font;
    // The colours of the background and of the text, and the palette's text colour for that
    // background where the text colour would not stand out from it (a dark desktop).
    Colour background;
    Colour text;
    Colour textOtherwise;
    int listRowHeight; // fields only
    // Makes the control of its own kind on the client area and keeps it where the commands find
    // it; the loop does the rest.
    QWidget* (*make)(TForm1& form, QWidget* client);
};

void TForm1::createControls()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setAutoFillBackground(true);
    QPalette black = m_client->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_client->setPalette(black);
    setCentralWidget(m_client);

    using windowLook::kClientWidth;
    constexpr QRect kWideButton(0, 48, kClientWidth, 33);
    constexpr QRect kNone;
    // In creation order: later controls lie above earlier ones.
    // clang-format off
    static const Control controls[] = {
        {"SpeedButton1", kWideButton, kWideButton, true, appTexts::dataTakeHint, {}, {}, {}, {}, 0,
         [](TForm1& form, QWidget* client) -> QWidget* {
             return form.SpeedButton1 = form.createButton(client, appTexts::dataTakeButton,
                                                          &TForm1::SpeedButton1Click);
         }},
        {"SpeedButton2", kWideButton, kWideButton, false, nullptr, {}, {}, {}, {}, 0,
         [](TForm1& form, QWidget* client) -> QWidget* {
             return form.SpeedButton2 = form.createButton(client, appTexts::newDataTakeButton,
                                                          &TForm1::SpeedButton2Click);
         }},
        {"Image1", {0, 83, kClientWidth, 4}, kNone, true, nullptr, {}, {}, {}, {}, 0,
         [](TForm1& form, QWidget* client) -> QWidget* {
             form.Image1 = new QLabel(client);
             form.Image1->setPixmap(gradientStrip(QSize(kClientWidth, 4)));
             form.Image1->setAccessibleName(QStringLiteral("Decorative strip"));
             return form.Image1;
         }},
        {"ComboBox1", {0, 0, kClientWidth, 25}, {0, 0, kClientWidth, 25}, true,
         appTexts::primaryFieldHint, {"Comic Sans MS", 12}, role(QPalette::ToolTipBase),
         role(QPalette::WindowText), role(QPalette::ToolTipText), 17,
         [](TForm1& form, QWidget* client) -> QWidget* {
             return form.ComboBox1 = form.createField(client, &TForm1::ComboBox1Change);
         }},
        {"ComboBox2", {0, 24, kClientWidth, 23}, {0, 24, kClientWidth, 23}, true,
         appTexts::secondaryFieldHint, {"Arial", 12}, role(QPalette::Highlight), rgb(255, 255, 255),
         role(QPalette::HighlightedText), 15,
         [](TForm1& form, QWidget* client) -> QWidget* {
             return form.ComboBox2 = form.createField(client, &TForm1::ComboBox2Change);
         }},
        {"RichEdit1", {0, 80, kClientWidth, 81}, {0, 72, kClientWidth, 86}, false, nullptr, {}, {},
         {}, {}, 0,
         [](TForm1& form, QWidget* client) -> QWidget* {
             return form.RichEdit1 = createNotesEditor(client);
         }},
        {"OleContainer1", {168, 0, 25, 33}, {168, 0, 25, 33}, false, nullptr, {}, {}, {}, {}, 0,
         [](TForm1& form, QWidget* client) -> QWidget* {
             return form.OleContainer1 = storedObjectHolder(client, "OleContainer1",
                                                            launchTexts::launchSlotObject);
         }},
        {"StatusBar1", {0, 80, kClientWidth, 30}, {0, 80, kClientWidth, 30}, false, nullptr,
         {"Tahoma", 16, true}, rgb(236, 233, 216), role(QPalette::ButtonText), {}, 0,
         [](TForm1& form, QWidget* client) -> QWidget* {
             form.StatusBar1 = new TStatusBar(client);
             form.StatusBar1->setAutoFillBackground(true);
             // Empty until the first change event, so it is announced by what it counts.
             form.StatusBar1->setAccessibleName(
                 QString::fromLatin1(appTexts::counterPrefix).section(u':', 0, 0));
             return form.StatusBar1;
         }},
        {"OleContainer2", {336, 8, 121, 17}, kNone, false, nullptr, {}, {}, {}, {}, 0,
         [](TForm1& form, QWidget* client) -> QWidget* {
             return form.OleContainer2 = storedObjectHolder(client, "OleContainer2",
                                                            launchTexts::contactObject);
         }},
    };
    // clang-format on

    const bool full = m_edition == Edition::Full;
    for (const Control& row : controls) {
        const QRect place = full ? row.full : row.basic;
        if (place.isNull())
            continue;
        QWidget* control = row.make(*this, m_client);
        control->setObjectName(QString::fromLatin1(row.name));
        control->setGeometry(place);
        // A field's look is its text box's.
        auto* field = qobject_cast<TComboBox*>(control);
        QWidget* looks = field ? field->lineEdit() : control;
        if (row.hint && field) {
            field->setHint(QString::fromLatin1(row.hint));
        } else if (row.hint) {
            control->setToolTip(QString::fromLatin1(row.hint));
            control->setToolTipDuration(2500);
        }
        if (row.listRowHeight > 0)
            field->setListRowHeight(row.listRowHeight);
        if (row.font.family)
            looks->setFont(windowLook::pixelFont(row.font));
        const QColor background = row.background.in(palette());
        if (background.isValid()) {
            const QColor text = row.text.in(palette());
            const QColor otherwise = row.textOtherwise.in(palette());
            QPalette colours = looks->palette();
            colours.setColor(looks->backgroundRole(), background);
            colours.setColor(
                looks->foregroundRole(),
                otherwise.isValid() ? fieldColours::readable(text, background, otherwise) : text);
            looks->setPalette(colours);
        }
        if (!row.shownAtStart)
            control->hide();
    }
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, RichEdit1);
    if (full)
        OpenDialog4.emplace(TFileDialog::Mode::Open, launchTexts::openDialog4Filter,
                            launchTexts::openDialog4DefaultExt);

    // Auto size follows every control that is shown, hidden, moved or resized.
    for (QObject* child : m_client->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
}

QPushButton* TForm1::createButton(QWidget* client, const char* caption, Handler click)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), client);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, click] { dispatch(click); });
    return button;
}

TComboBox* TForm1::createField(QWidget* client, Handler change)
{
    auto* field = new TComboBox(m_codec, client);
    field->setCursor(Qt::PointingHandCursor);
    field->lineEdit()->setCursor(Qt::PointingHandCursor);
    connect(field, &TComboBox::changed, this, [this, change] { dispatch(change); });
    return field;
}

QTextEdit* TForm1::createNotesEditor(QWidget* client)
{
    auto* editor = new NotesEditor(client);
    // Scroll bars only when the text needs them; lines wrap at the editor's width; new
    // paragraphs are centred; the window's font; Tab moves on, as in the fields.
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->setLineWrapMode(QTextEdit::WidgetWidth);
    editor->setAlignment(Qt::AlignHCenter);
    editor->setTabChangesFocus(true);
    editor->setAccessibleName(QStringLiteral("Notes"));
    keepParagraphFormatOnEnter(*editor);
    useLazyLayout(*editor);
    return editor;
}
