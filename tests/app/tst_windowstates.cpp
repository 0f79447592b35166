// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-size windows stay at their size when the desktop is asked to maximize them. Offscreen
// this checks the request is undone; run under a Wayland compositor (QT_QPA_PLATFORM=wayland),
// it is the maximize button of Qt's own title bar, which a compositor answers by ending a
// program whose window kept its size.
#include "app/Lexmora.h"
#include "dialogs/FixedSizeWindows.h"
#include "dialogs/InputQuery.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QMessageBox>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using MakeWindow = std::function<std::unique_ptr<QWidget>(WindowFixture&)>;

struct Case {
    Edition edition;
    MakeWindow make;
};

// The main window itself, or one of the program's fixed-size dialogs in front of it.
std::unique_ptr<QWidget> mainWindow(WindowFixture&)
{
    return nullptr;
}

std::unique_ptr<QWidget> prompt(WindowFixture& window)
{
    return std::make_unique<InputQuery>(u"Data Take"_qs, u"Field(1)"_qs, QString(), &window.form());
}

std::unique_ptr<QWidget> errorBox(WindowFixture& window)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, u"Tst_windowstates"_qs,
                                             u"Cannot create file \"/tmp/x/Phrase.log\". No "
                                             "such file or directory."_qs,
                                             QMessageBox::Ok, &window.form());
    box->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

Q_DECLARE_METATYPE(Case)

class TestWindowStates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FixedSizeWindows::install(); }
    void init() { m_workspace = std::make_unique<TestWorkspace>(); }
    void cleanup() { m_workspace.reset(); }

    void maximizeLeavesTheSizeAlone_data();
    void maximizeLeavesTheSizeAlone();

private:
    std::unique_ptr<TestWorkspace> m_workspace;
};

void TestWindowStates::maximizeLeavesTheSizeAlone_data()
{
    QTest::addColumn<Case>("window");
    QTest::addColumn<bool>("fullScreen");
    for (const bool fullScreen : {false, true}) {
        const char* how = fullScreen ? "full screen" : "maximized";
        QTest::addRow("full edition, %s", how) << Case{Edition::Full, mainWindow} << fullScreen;
        QTest::addRow("reduced edition, %s", how) << Case{Edition::Basic, mainWindow} << fullScreen;
        QTest::addRow("prompt, %s", how) << Case{Edition::Full, prompt} << fullScreen;
        QTest::addRow("error report, %s", how) << Case{Edition::Basic, errorBox} << fullScreen;
    }
}

void TestWindowStates::maximizeLeavesTheSizeAlone()
{
    QFETCH(Case, window);
    QFETCH(bool, fullScreen);
    WindowFixture fixture(window.edition);
    fixture.showAndActivate();
    const std::unique_ptr<QWidget> dialog = window.make(fixture);
    QWidget* shown = dialog ? dialog.get() : &fixture.form();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QSize size = shown->size();
    QVERIFY(shown->minimumSize() == shown->maximumSize());
    // What the window asks of the window manager: a close button, no minimize or maximize.
    const Qt::WindowFlags flags = shown->windowHandle()->flags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    // As the title bar's button asks: through the window, not the widget.
    QWindow* handle = shown->windowHandle();
    handle->setWindowStates(fullScreen ? Qt::WindowFullScreen : Qt::WindowMaximized);
    QTRY_VERIFY_WITH_TIMEOUT(
        !(handle->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
            shown->minimumSize() == shown->maximumSize(),
        5000);
    // Time for the compositor to answer what the window did last; a protocol error would have
    // ended the test program by now.
    QTest::qWait(300);
    QCOMPARE(shown->size(), size);
    QCOMPARE(shown->minimumSize(), size);
    QVERIFY(!(handle->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
}

QTEST_MAIN(TestWindowStates)
#include "tst_windowstates.moc"
