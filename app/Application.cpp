// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/ErrorReport.h"
#include "app/Lexmora.h"
#include "dialogs/FixedSizeWindows.h"
#include "dialogs/QtDialogs.h"
#include "io/Exceptions.h"
#include "io/TextCodec.h"

#include <QApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QScreen>

#include <memory>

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

QIcon applicationIcon()
{
    // The installed theme's icon, so the window wears the icon the menu shows; the bundled one
    // where the program runs uninstalled.
    QIcon bundled;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
    while (sizes.hasNext())
        bundled.addFile(sizes.next());
    return QIcon::fromTheme(QStringLiteral("io.github.lexmorix.Lexmorix"), bundled);
}

void applyApplicationStyle()
{
    QApplication::setStyle(new HintTimingStyle);
}

int runLexmorix(int& argc, char** argv, Edition edition)
{
    QApplication application(argc, argv);
    // Wayland matches the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(edition == Edition::Full
                                            ? QStringLiteral("io.github.lexmorix.Lexmorix")
                                            : QStringLiteral("io.github.lexmorix.LexmorixBasic"));
    applyApplicationStyle();
    FixedSizeWindows::install();
    QApplication::setWindowIcon(applicationIcon());
    QtDialogs dialogs(nullptr);
    std::unique_ptr<TForm1> created;
    try {
        created = std::make_unique<TForm1>(edition, dialogs, TextCodec::active());
    } catch (const Exception& failure) {
        // The window cannot be made (a stored object does not load): say why and stop.
        dialogs.showError(applicationTitle(QCoreApplication::applicationFilePath()),
                          withClosingFullStop(failure.message()));
        return 1;
    }
    TForm1& window = *created;
    dialogs.setOwner(&window);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    window.activateWindow();
    return application.exec();
}
