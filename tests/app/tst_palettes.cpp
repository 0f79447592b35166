// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a light and on a dark desktop: every text of the fields and their lists, and
// every selection, can be read and seen, as painted.
#include "app/Lexmora.h"
#include "fields/DropDownList.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "lists/storage/ListModel.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// A dark desktop's palette, as Breeze Dark gives it.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(49, 54, 59);
    const QColor text(252, 252, 252);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, QColor(27, 30, 32));
        palette.setColor(group, QPalette::AlternateBase, QColor(35, 38, 41));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Highlight, QColor(61, 174, 233));
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::ToolTipBase, window);
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    return palette;
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

// A floor, not a goal: the desktop's own selection can be no better than its palette makes it
// (white on Breeze Dark's highlight is 2.5:1), and what could not be read was 1.7:1 (black on
// the dark tooltip colour) and 1:1 (a selection in the background's own colour).
constexpr double kReadable = 2.4;

// The letters' colour in `area` of `image` painted over `background`: of the colours there, the
// one furthest from it (the others are the letters' smoothed edges).
QColor paintedBesides(const QImage& image, const QRect& area, const QColor& background)
{
    QColor furthest = background;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (contrast(pixel, background) > contrast(furthest, background))
                furthest = pixel;
        }
    }
    return furthest;
}

} // namespace

class TestPalettes : public QObject {
    Q_OBJECT
private slots:
    void init() { m_workspace = std::make_unique<TestWorkspace>(); }
    void cleanup()
    {
        m_workspace.reset();
        QApplication::setPalette(QPalette());
    }

    void desktops_data();
    void fieldTextsAreReadable_data() { desktops_data(); }
    void fieldTextsAreReadable();
    void selectionsStandOut_data() { desktops_data(); }
    void selectionsStandOut();

private:
    // The window of the row's edition, shown on the row's desktop.
    static std::unique_ptr<WindowFixture> windowOnTheRowsDesktop();

    std::unique_ptr<TestWorkspace> m_workspace;
};

std::unique_ptr<WindowFixture> TestPalettes::windowOnTheRowsDesktop()
{
    QFETCH(bool, dark);
    QFETCH(int, edition);
    if (dark)
        QApplication::setPalette(darkPalette());
    auto window = std::make_unique<WindowFixture>(Edition(edition));
    window->showAndActivate();
    return window;
}

void TestPalettes::desktops_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("edition");
    QTest::newRow("light, full") << false << int(Edition::Full);
    QTest::newRow("dark, full") << true << int(Edition::Full);
    QTest::newRow("dark, reduced") << true << int(Edition::Basic);
}

// Field 1 before and after it was emptied (the change event gives it its plain colour), Field 2,
// and the unselected rows of their dropped lists.
void TestPalettes::fieldTextsAreReadable()
{
    const std::unique_ptr<WindowFixture> window = windowOnTheRowsDesktop();
    TForm1& form = window->form();
    for (TComboBox* field : {controls::ComboBox1(form), controls::ComboBox2(form)}) {
        field->items().append("apple");
        field->items().append("pear");
    }

    const auto check = [](TComboBox& field, const char* when) {
        const QPalette colours = field.lineEdit()->palette();
        const double fieldContrast =
            contrast(colours.color(QPalette::Text), colours.color(QPalette::Base));
        QVERIFY2(fieldContrast >= kReadable,
                 qPrintable(u"%1, %2: %3:1"_qs.arg(field.objectName(), QLatin1String(when))
                                .arg(fieldContrast)));
        // The dropped list as painted: an unselected row's text on the list's background.
        field.showPopup();
        DropDownList* list = field.popupList();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        list->setCurrentRow(1);
        const QImage image = list->grab().toImage();
        const QColor background =
            image.pixelColor(list->rowRect(0).right() - 2, list->rowRect(0).center().y());
        const QColor text = paintedBesides(image, list->rowRect(0), background);
        QVERIFY2(contrast(text, background) >= kReadable,
                 qPrintable(u"%1's list, %2: %3 on %4"_qs.arg(
                     field.objectName(), QLatin1String(when), text.name(), background.name())));
        field.hidePopup();
    };
    check(*controls::ComboBox1(form), "at start");
    check(*controls::ComboBox2(form), "at start");
    WindowFixture::type(*controls::ComboBox1(form), u"x"_qs);
    WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Backspace);
    QVERIFY(controls::ComboBox1(form)->text().isEmpty());
    check(*controls::ComboBox1(form), "emptied");
    WindowFixture::type(*controls::ComboBox1(form), u"zebra"_qs);
    check(*controls::ComboBox1(form), "typed after emptying");
}

// Selected text in either field, as painted, stands out from the field's background; so does
// the text in it.
void TestPalettes::selectionsStandOut()
{
    const std::unique_ptr<WindowFixture> window = windowOnTheRowsDesktop();
    TForm1& form = window->form();
    for (TComboBox* field : {controls::ComboBox1(form), controls::ComboBox2(form)}) {
        WindowFixture::type(*field, u"WWWWWWWW"_qs);
        field->lineEdit()->selectAll();
        FieldEdit* edit = field->lineEdit();
        const QColor base = edit->palette().color(QPalette::Base);
        const QImage image = edit->grab().toImage();
        // Where the letters are, as a screen reader is told; just inside the first one's top
        // left corner lies the selection's background, not a letter.
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(edit)->textInterface();
        const QRect first = text->characterRect(0).translated(-edit->mapToGlobal(QPoint()));
        const QRect last = text->characterRect(7).translated(-edit->mapToGlobal(QPoint()));
        const QRect line = first.united(last);
        const QColor selected = image.pixelColor(line.left() + 1, line.top() + 1);
        QVERIFY2(contrast(selected, base) >= kReadable,
                 qPrintable(u"%1: selection %2 on %3"_qs.arg(field->objectName(), selected.name(),
                                                             base.name())));
        const QColor letters = paintedBesides(image, line, selected);
        QVERIFY2(contrast(letters, selected) >= kReadable,
                 qPrintable(u"%1: selected text %2 on %3"_qs.arg(field->objectName(),
                                                                 letters.name(), selected.name())));
    }
}

QTEST_MAIN(TestPalettes)
#include "tst_palettes.moc"
