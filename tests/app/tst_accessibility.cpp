// What a screen reader is told about the window: every control and menu item has a name.
#include "app/Lexmora.h"
#include "platform/FieldEdit.h"
#include "platform/TComboBox.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

QString accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// The caption as it is read out: access-key marks dropped, a doubled one kept once.
QString spoken(QString caption)
{
    static const QRegularExpression mark(u"&(.)"_qs);
    return caption.replace(mark, u"\\1"_qs);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void init() { m_workspace = std::make_unique<TestWorkspace>(); }
    void cleanup() { m_workspace.reset(); }

    void editions_data();
    void fieldsAreAnnouncedByTheirHints();
    void everyControlHasAName_data() { editions_data(); }
    void everyControlHasAName();
    void everyMenuItemIsReadAsItsCaption_data() { editions_data(); }
    void everyMenuItemIsReadAsItsCaption();

private:
    std::unique_ptr<TestWorkspace> m_workspace;
};

void TestAccessibility::editions_data()
{
    QTest::addColumn<int>("edition");
    QTest::newRow("full") << int(Edition::Full);
    QTest::newRow("basic") << int(Edition::Basic);
}

void TestAccessibility::fieldsAreAnnouncedByTheirHints()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    QCOMPARE(accessibleName(form.ComboBox1), u"Field 1"_qs);
    QCOMPARE(accessibleName(form.ComboBox1->lineEdit()), u"Field 1"_qs);
    QCOMPARE(accessibleName(form.ComboBox2), u"Field 2"_qs);
    QCOMPARE(accessibleName(form.ComboBox2->lineEdit()), u"Field 2"_qs);
    QCOMPARE(accessibleName(form.SpeedButton1), u"Data Take..."_qs);
    QCOMPARE(accessibleName(form.SpeedButton2), u"New Data Take..."_qs);
    // The name stays when the field's text changes.
    WindowFixture::type(*form.ComboBox1, u"apple"_qs);
    QCOMPARE(accessibleName(form.ComboBox1->lineEdit()), u"Field 1"_qs);
}

void TestAccessibility::everyControlHasAName()
{
    QFETCH(int, edition);
    WindowFixture window(static_cast<Edition>(edition));
    window.showAndActivate();
    TForm1& form = window.form();
    QWidget* client = form.centralWidget();
    QList<QWidget*> controls = client->findChildren<QWidget*>();
    QVERIFY(controls.size() >= 8);
    for (QWidget* control : controls) {
        // The decorative strip says nothing, and the holders are never shown.
        if (control == form.Image1 || control == form.OleContainer1 ||
            control == form.OleContainer2 || control->window() != &form)
            continue;
        // Scroll bars and the viewport of the notes editor are parts of it.
        if (control->parentWidget() != client && !qobject_cast<FieldEdit*>(control) &&
            !qobject_cast<QToolButton*>(control))
            continue;
        QVERIFY2(!accessibleName(control).isEmpty(), qPrintable(control->objectName()));
    }
}

void TestAccessibility::everyMenuItemIsReadAsItsCaption()
{
    QFETCH(int, edition);
    WindowFixture window(static_cast<Edition>(edition));
    TForm1& form = window.form();
    int items = 0;
    std::function<void(QWidget*)> walk = [&](QWidget* menu) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(face);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(face->childCount(), actions.size());
        for (int i = 0; i < actions.size(); ++i) {
            const QString name = face->child(i)->text(QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(actions[i]->objectName()));
            QCOMPARE(name, spoken(actions[i]->text()));
            ++items;
            if (QMenu* sub = actions[i]->menu())
                walk(sub);
        }
    };
    walk(form.MainMenu1);
    QVERIFY(items > 50);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
