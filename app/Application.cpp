#include "app/Application.h"

#include "app/Lexmora.h"
#include "platform/Dialogs.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QScreen>

namespace {

// Hints appear after half a second of rest (Qt's default is 700 ms).
class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void applyApplicationStyle()
{
    QApplication::setStyle(new HintTimingStyle);
}

int runLexmorix(int& argc, char** argv, Edition edition)
{
    QApplication application(argc, argv);
    applyApplicationStyle();
    QtDialogs dialogs(nullptr);
    TForm1 window(edition, dialogs, TextCodec::active());
    dialogs.setOwner(&window);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    window.activateWindow();
    return application.exec();
}
