// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WindowFixture.h"

#include "app/Lexmora.h"
#include "app/TStatusBar.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"
#include "support/FormControls.h"

#include <QAction>
#include <QTest>

namespace {
const TextCodec& utf8Codec()
{
    // Built on first use and shared by every fixture made with the one-argument constructor.
    static const TextCodec codec(TextCodec::Kind::Utf8);
    return codec;
}
} // namespace

WindowFixture::WindowFixture(Edition edition) : WindowFixture(edition, utf8Codec()) {}

// dialogs and files are declared before m_form, so they exist when the form is given references to
// them and outlive it.
WindowFixture::WindowFixture(Edition edition, const TextCodec& codec)
    : m_form(std::make_unique<TForm1>(edition, dialogs, codec, files))
{
}

// Defined here, where TForm1 is complete; the header only forward-declares it for the unique_ptr.
WindowFixture::~WindowFixture() = default;

void WindowFixture::showAndActivate()
{
    m_form->show();
    m_form->activateWindow();
    QVERIFY2(QTest::qWaitForWindowActive(m_form.get()), "the window did not become active");
}

QAction* WindowFixture::action(const char* objectName) const
{
    return m_form->findChild<QAction*>(QString::fromLatin1(objectName));
}

void WindowFixture::trigger(const char* objectName) const
{
    QAction* item = action(objectName);
    QVERIFY2(item, objectName);
    QVERIFY2(item->isEnabled(), objectName); // a click on a disabled item does nothing
    item->trigger();
}

void WindowFixture::type(TComboBox& field, const QString& text)
{
    field.lineEdit()->setFocus();
    for (QChar c : text) {
        // ASCII goes through keyClick, which turns the character into its key code and modifiers.
        if (c.unicode() < 128) {
            QTest::keyClick(field.lineEdit(), char(c.unicode()));
            continue;
        }
        // QTest maps only ASCII to keys; other characters arrive as the key's text.
        QTest::sendKeyEvent(QTest::Click, field.lineEdit(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    }
}

void WindowFixture::press(TComboBox& field, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    field.lineEdit()->setFocus();
    QTest::keyClick(field.lineEdit(), key, modifiers);
}

QByteArrayList WindowFixture::entries(const TComboBox& field)
{
    QByteArrayList list;
    for (qsizetype i = 0; i < field.items().size(); ++i)
        list << field.items().at(i).toByteArray();
    return list;
}

QString WindowFixture::counter() const
{
    // The counter is read as the status bar's simple text.
    return controls::StatusBar1(*m_form)->simpleText();
}
