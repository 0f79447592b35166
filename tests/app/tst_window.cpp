#include "app/Lexmora.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QTest>

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void startsWithEmptyFields();
};

void TestWindow::startsWithEmptyFields()
{
    TestWorkspace workspace;
    WindowFixture window;
    window.showAndActivate();
    QCOMPARE(window.form().clientSize(), QSize(593, 87));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
