// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told about the window: every control and menu item has a name.
#include "app/Lexmora.h"
#include "fields/DropDownList.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "lists/storage/ListModel.h"
#include "support/FormControls.h"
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
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace {

// Empty when the object has no accessible interface, so a missing interface fails the name checks
// just as a missing name does.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// The caption as it is read out: access-key marks dropped, a doubled one kept once.
QString spoken(QString caption)
{
    // Each & takes the character after it along, so "&File" reads "File" and "a&&b" reads "a&b". A
    // trailing & with nothing after it stays. The expression is static so it is compiled once.
    static const QRegularExpression mark(u"&(.)"_qs);
    return caption.replace(mark, u"\\1"_qs);
}

// What a screen reader is told of while it listens, as the events' types and what they carry.
class Listener {
public:
    // The update handler is a plain function, so the object it listens to and what it hears live
    // in statics shared by every Listener; two alive at once would share one target and one list.
    explicit Listener(QObject* object)
    {
        s_object = object;
        s_heard.clear();
        // Without a screen reader the platform keeps quiet; switch it on as one would.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        // The previous handler is kept so the destructor can put it back; events reach hear only
        // after the platform was switched on above.
        m_old = QAccessible::installUpdateHandler(&Listener::hear);
    }
    ~Listener()
    {
        // The old handler goes back before the platform is switched off, so hear gets nothing more
        // once the object is forgotten.
        QAccessible::installUpdateHandler(m_old);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        s_object = nullptr;
    }
    // Hands over what was heard and starts afresh, so each comparison sees only the events since
    // the previous take.
    QStringList take() { return std::exchange(s_heard, {}); }

private:
    static void hear(QAccessibleEvent* event)
    {
        // Events of every other object, the combo box around the field among them, are dropped.
        if (event->object() != s_object)
            return;
        switch (event->type()) {
        case QAccessible::TextInserted: {
            // The cast holds because Qt sends this event type only as a
            // QAccessibleTextInsertEvent; each case below relies on the same pairing.
            auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            s_heard << u"inserted %1 at %2"_qs.arg(inserted->textInserted())
                           .arg(inserted->changePosition());
            break;
        }
        case QAccessible::TextRemoved: {
            auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
            s_heard << u"removed %1 at %2"_qs.arg(removed->textRemoved())
                           .arg(removed->changePosition());
            break;
        }
        case QAccessible::TextUpdated: {
            auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
            // Setting the whole text at once is heard as one update, e.g. "replaced ab by pear"
            // when "ab" becomes "pear".
            s_heard << u"replaced %1 by %2"_qs.arg(updated->textRemoved(), updated->textInserted());
            break;
        }
        case QAccessible::TextSelectionChanged: {
            auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
            // A cleared selection is reported with both ends at -1, which reads "selected -1--1".
            s_heard << u"selected %1-%2"_qs.arg(selection->selectionStart())
                           .arg(selection->selectionEnd());
            break;
        }
        case QAccessible::TextCaretMoved:
            s_heard << u"caret %1"_qs.arg(
                static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
            break;
        // Focus, value and other events are not recorded.
        default:
            break;
        }
    }

    static inline QObject* s_object = nullptr;
    static inline QStringList s_heard;
    QAccessible::UpdateHandler m_old = nullptr;
};

} // namespace

// Each test function and each data row gets a fresh workspace from init, which cleanup removes.
class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void init() { m_workspace = std::make_unique<TestWorkspace>(); }
    void cleanup() { m_workspace.reset(); }

    void editions_data();
    void fieldsAreAnnouncedByTheirHints();
    void fieldIsReadAndEditedAsEditableText();
    void fieldTellsAListenerOfEditsAndCaretMoves();
    void fieldIsAComboBoxWhoseListHoldsTheEntries_data() { editions_data(); }
    void fieldIsAComboBoxWhoseListHoldsTheEntries();
    void everyControlHasAName_data() { editions_data(); }
    void everyControlHasAName();
    void everyMenuItemIsReadAsItsCaption_data() { editions_data(); }
    void everyMenuItemIsReadAsItsCaption();

private:
    std::unique_ptr<TestWorkspace> m_workspace;
};

// The edition travels as an int and is cast back to Edition by each test. Three tests share these
// two rows.
void TestAccessibility::editions_data()
{
    QTest::addColumn<int>("edition");
    QTest::newRow("full") << int(Edition::Full);
    QTest::newRow("basic") << int(Edition::Basic);
}

namespace {

// What a screen reader hears of a dropped list and its field: state changes of the field, and
// the list's items that are selected or take the focus, by name.
class DropListener {
public:
    // Unlike Listener it has no target: it hears events from any object, filtered only by their
    // kind.
    DropListener()
    {
        s_heard.clear();
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        m_old = QAccessible::installUpdateHandler(&DropListener::hear);
    }
    ~DropListener()
    {
        QAccessible::installUpdateHandler(m_old);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    }
    QStringList take() { return std::exchange(s_heard, {}); }

private:
    static void hear(QAccessibleEvent* event)
    {
        // The interface may be null; the list-item check below guards against that before its role
        // is read.
        QAccessibleInterface* face = event->accessibleInterface();
        switch (event->type()) {
        case QAccessible::Focus:
        case QAccessible::Selection:
            // Only list items count, so focus moving to the field or the window is not recorded.
            if (face && face->role() == QAccessible::ListItem)
                s_heard << (event->type() == QAccessible::Focus ? u"focus "_qs : u"selected "_qs) +
                               face->text(QAccessible::Name);
            break;
        case QAccessible::StateChanged:
            // Only changes touching the expanded flag are heard; the field's state after the
            // change picks the word.
            if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().expanded)
                s_heard << (face->state().expanded ? u"expanded"_qs : u"collapsed"_qs);
            break;
        default:
            break;
        }
    }

    static inline QStringList s_heard;
    QAccessible::UpdateHandler m_old = nullptr;
};

} // namespace

// Alt+Down drops the list, the arrows move its highlight, Esc closes it: each is heard, and the
// tree holds the entries as the list's items.
void TestAccessibility::fieldIsAComboBoxWhoseListHoldsTheEntries()
{
    // Runs once per edition row of editions_data.
    QFETCH(int, edition);
    WindowFixture window{Edition(edition)};
    window.showAndActivate();
    TForm1& form = window.form();
    // The entries are added through the model, with no typing, before the tree is queried.
    for (const QByteArray& entry : {QByteArray("apple"), QByteArray("pear"), QByteArray("plum")})
        controls::ComboBox1(form)->items().append(entry);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(controls::ComboBox1(form));
    QCOMPARE(field->role(), QAccessible::ComboBox);
    QCOMPARE(field->text(QAccessible::Name), u"Field 1"_qs);
    QVERIFY(field->state().collapsed);
    QVERIFY(!field->state().expanded);
    // The collapsed field already has three children: the list at 0, the editable text at 1, and a
    // third whose index is checked at 2.
    QCOMPARE(field->childCount(), 3);
    QAccessibleInterface* list = field->child(0);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->parent(), field);
    QCOMPARE(field->child(1)->role(), QAccessible::EditableText);
    QCOMPARE(field->child(1)->parent(), field);
    QCOMPARE(field->indexOfChild(field->child(2)), 2);

    // Created only now, so the checks above add nothing to what it hears.
    DropListener listener;
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Down, Qt::AltModifier);
    QVERIFY(controls::ComboBox1(form)->popupList()->isVisible());
    QVERIFY(field->state().expanded);
    QVERIFY(!field->state().collapsed);
    QCOMPARE(list->childCount(), 3);
    QStringList names;
    for (int row = 0; row < list->childCount(); ++row) {
        QAccessibleInterface* item = list->child(row);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->parent(), list);
        QCOMPARE(list->indexOfChild(item), row);
        names << item->text(QAccessible::Name);
    }
    QCOMPARE(names, (QStringList{u"apple"_qs, u"pear"_qs, u"plum"_qs}));
    // Dropping the list is heard as the one state change, with no item selected or focused yet.
    QCOMPARE(listener.take(), QStringList{u"expanded"_qs});

    // Keys go to the popup list itself, which holds the focus while dropped.
    QTest::keyClick(controls::ComboBox1(form)->popupList(), Qt::Key_Down);
    QTest::keyClick(controls::ComboBox1(form)->popupList(), Qt::Key_Down);
    // No row is current before the first Down, so it selects and focuses apple; the second moves
    // to pear. Each step is heard as selection before focus.
    QCOMPARE(listener.take(), (QStringList{u"selected apple"_qs, u"focus apple"_qs,
                                           u"selected pear"_qs, u"focus pear"_qs}));
    QVERIFY(list->child(1)->state().selected);
    QVERIFY(list->child(1)->state().focused);
    QVERIFY(!list->child(0)->state().selected);
    // The highlighted item lies within the list's drawn area, so a reader can point at it.
    QVERIFY(list->child(1)->rect().intersects(list->rect()));

    // A tick's append while the list is open: the new entry is an item too.
    controls::ComboBox1(form)->items().append("quince");
    // The list's children follow the model at once, with no need to close and reopen it.
    QCOMPARE(list->childCount(), 4);
    QCOMPARE(list->child(3)->text(QAccessible::Name), u"quince"_qs);

    QTest::keyClick(controls::ComboBox1(form)->popupList(), Qt::Key_Escape);
    QVERIFY(field->state().collapsed);
    // Esc closes the list with nothing selected heard, only the collapse.
    QCOMPARE(listener.take(), QStringList{u"collapsed"_qs});
}

void TestAccessibility::fieldsAreAnnouncedByTheirHints()
{
    // The fixture's default edition; names do not depend on it here.
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    // The combo box and its line edit carry the same name, so a reader that focuses either
    // announces the field the same way.
    QCOMPARE(accessibleName(controls::ComboBox1(form)), u"Field 1"_qs);
    QCOMPARE(accessibleName(controls::ComboBox1(form)->lineEdit()), u"Field 1"_qs);
    QCOMPARE(accessibleName(controls::ComboBox2(form)), u"Field 2"_qs);
    QCOMPARE(accessibleName(controls::ComboBox2(form)->lineEdit()), u"Field 2"_qs);
    // The buttons are named by their captions, dots included.
    QCOMPARE(accessibleName(controls::SpeedButton1(form)), u"Data Take..."_qs);
    QCOMPARE(accessibleName(controls::SpeedButton2(form)), u"New Data Take..."_qs);
    // The name stays when the field's text changes.
    WindowFixture::type(*controls::ComboBox1(form), u"apple"_qs);
    QCOMPARE(accessibleName(controls::ComboBox1(form)->lineEdit()), u"Field 1"_qs);
}

void TestAccessibility::fieldIsReadAndEditedAsEditableText()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    FieldEdit* edit = controls::ComboBox1(form)->lineEdit();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::EditableText);
    QCOMPARE(face->text(QAccessible::Name), u"Field 1"_qs);
    QVERIFY(face->state().editable);
    QVERIFY(face->state().focusable);

    // Typing gives the edit the focus and leaves the caret after the fifth character.
    WindowFixture::type(*controls::ComboBox1(form), u"apple"_qs);
    QVERIFY(face->state().focused);
    QCOMPARE(face->text(QAccessible::Value), u"apple"_qs);
    QAccessibleTextInterface* text = face->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 5);
    QCOMPARE(text->cursorPosition(), 5);
    QCOMPARE(text->selectionCount(), 0);

    // Two Shift+Left presses from offset 5 select offsets 3 to 5, the "le" of "apple", and leave
    // the caret at 3.
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Left, Qt::ShiftModifier);
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(text->cursorPosition(), 3);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 3);
    QCOMPARE(end, 5);
    QCOMPARE(text->text(start, end), u"le"_qs);
    // The word boundary around offset 1 spans the whole word, whatever offset inside it was asked
    // for.
    QCOMPARE(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), u"apple"_qs);

    // Where each character is drawn, and back.
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(1);
    QVERIFY(first.isValid());
    QCOMPARE(second.top(), first.top());
    QVERIFY(second.left() >= first.right());
    QCOMPARE(text->offsetAtPoint(second.center()), 1);
    // A point above and left of the edit lies on no character and gives -1.
    QCOMPARE(text->offsetAtPoint(edit->mapToGlobal(QPoint(-5, -5))), -1);

    // A screen reader's edit is the user's: filtered as typing is, and undone by Ctrl+Z.
    QAccessibleEditableTextInterface* editable = face->editableTextInterface();
    QVERIFY(editable);
    // The newline is dropped as typing would drop it: "big\n" before "apple" leaves "bigapple".
    editable->insertText(0, u"big\n"_qs);
    QCOMPARE(edit->text(), u"bigapple"_qs);
    QCOMPARE(face->text(QAccessible::Value), u"bigapple"_qs);
    // Offsets 3 to 8 of "bigapple" are "apple", so the result is "big pear".
    editable->replaceText(3, 8, u" pear"_qs);
    QCOMPARE(edit->text(), u"big pear"_qs);
    // One Ctrl+Z undoes only the replace, so the insert and the replace are separate undo steps.
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), u"bigapple"_qs);
    // Offsets 0 to 3 remove "big".
    editable->deleteText(0, 3);
    QCOMPARE(edit->text(), u"apple"_qs);

    // A long line is read near the offset asked for, and measured where it is laid out.
    edit->setText(QString(100000, u'a') + u" pear "_qs + QString(100000, u'b'));
    // Offset 100002 lies inside "pear"; the end it reports, 100005, is one past the word.
    QCOMPARE(text->textAtOffset(100002, QAccessible::WordBoundary, &start, &end), u"pear"_qs);
    QCOMPARE(start, 100001);
    QCOMPARE(end, 100005);
    // The last b is at 200005; its rectangle's centre must map back to it even that far along the
    // line.
    const int last = text->characterCount() - 1;
    QCOMPARE(text->offsetAtPoint(text->characterRect(last).center()), last);
}

void TestAccessibility::fieldTellsAListenerOfEditsAndCaretMoves()
{
    WindowFixture window;
    window.showAndActivate();
    TForm1& form = window.form();
    FieldEdit* edit = controls::ComboBox1(form)->lineEdit();
    // Typed before the listener exists, so only the edits after it are heard.
    WindowFixture::type(*controls::ComboBox1(form), u"a"_qs);
    Listener listener(edit);

    WindowFixture::type(*controls::ComboBox1(form), u"b"_qs);
    // "b" goes in at offset 1 after "a" and the caret moves to 2.
    QCOMPARE(listener.take(), QStringList({u"inserted b at 1"_qs, u"caret 2"_qs}));
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Left);
    QCOMPARE(listener.take(), QStringList({u"caret 1"_qs}));
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Right, Qt::ShiftModifier);
    // Shift+Right from offset 1 selects "b", offsets 1 to 2.
    QCOMPARE(listener.take(), QStringList({u"selected 1-2"_qs, u"caret 2"_qs}));
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Backspace);
    // Backspace deletes the selected "b": removed at 1, the selection cleared as -1 to -1, caret
    // back at 1.
    QCOMPARE(listener.take(),
             QStringList({u"removed b at 1"_qs, u"selected -1--1"_qs, u"caret 1"_qs}));
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Z, Qt::ControlModifier);
    // Only the reinsertion is pinned here; the rest of what undo reports may vary.
    QVERIFY(listener.take().contains(u"inserted b at 1"_qs));
    // Set programmatically, the whole text "ab" is replaced in one step and the caret lands at the
    // end, 4.
    edit->setText(u"pear"_qs);
    QCOMPARE(listener.take(),
             QStringList({u"replaced ab by pear"_qs, u"selected -1--1"_qs, u"caret 4"_qs}));
}

void TestAccessibility::everyControlHasAName()
{
    QFETCH(int, edition);
    // Runs once per edition row.
    WindowFixture window(static_cast<Edition>(edition));
    window.showAndActivate();
    TForm1& form = window.form();
    QWidget* client = form.centralWidget();
    // findChildren searches the whole tree below the central widget, not just its direct children.
    QList<QWidget*> controls = client->findChildren<QWidget*>();
    // A floor on the count keeps a broken search from passing with nothing to check.
    QVERIFY(controls.size() >= 8);
    for (QWidget* control : controls) {
        // The holders are never shown.
        if (control == controls::OleContainer1(form) || control == controls::OleContainer2(form) ||
            control->window() != &form)
            continue;
        // Scroll bars and the viewport of the notes editor are parts of it.
        if (control->parentWidget() != client && !qobject_cast<FieldEdit*>(control) &&
            !qobject_cast<QToolButton*>(control))
            continue;
        // The failure message names the control by its object name.
        QVERIFY2(!accessibleName(control).isEmpty(), qPrintable(control->objectName()));
    }
}

void TestAccessibility::everyMenuItemIsReadAsItsCaption()
{
    QFETCH(int, edition);
    // The window is not shown: the menus are read through the accessibility tree alone.
    WindowFixture window(static_cast<Edition>(edition));
    TForm1& form = window.form();
    int items = 0;
    // A std::function lets the lambda call itself for submenus.
    std::function<void(QWidget*)> walk = [&](QWidget* menu) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
        // A failing check here returns only from this call of the lambda; the test is still marked
        // failed, and the outer levels carry on.
        QVERIFY(face);
        const QList<QAction*> actions = menu->actions();
        // Every action of the menu must be one child of its accessible interface, in the same
        // order.
        QCOMPARE(face->childCount(), actions.size());
        for (int i = 0; i < actions.size(); ++i) {
            const QString name = face->child(i)->text(QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(actions[i]->objectName()));
            // The name must be the caption as spoken, e.g. "&Open" read as "Open".
            QCOMPARE(name, spoken(actions[i]->text()));
            ++items;
            if (QMenu* sub = actions[i]->menu())
                walk(sub);
        }
    };
    walk(controls::MainMenu1(form));
    // The count covers every level, submenu entries included, in either edition.
    QVERIFY(items > 50);
}

// QTEST_MAIN starts a full application, which the widgets need.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
