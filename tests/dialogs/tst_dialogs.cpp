// The dialogs a person sees, opened for real and read while they are open.
#include "dialogs/QtDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <optional>

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void messageBoxesShowPlainText_data();
    void messageBoxesShowPlainText();
};

void TestDialogs::messageBoxesShowPlainText_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("error report") << false;
    QTest::newRow("question") << true;
}

void TestDialogs::messageBoxesShowPlainText()
{
    QFETCH(bool, question);
    QtDialogs dialogs(nullptr);
    const QString text = QStringLiteral("<b>12</b><br>x");
    QString shown;
    std::optional<Qt::TextFormat> format;
    // Read the box while it is open, then close it as Esc would.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown = label->text();
                format = label->textFormat();
            }
            box->reject();
        }
    });
    if (question)
        QVERIFY(!dialogs.confirm(QStringLiteral("Question"), text));
    else
        dialogs.showError(QStringLiteral("Lexmorix"), text);
    QCOMPARE(format, std::optional(Qt::PlainText));
    QCOMPARE(shown, text);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
