// SPDX-License-Identifier: GPL-3.0-or-later
// Times the error report with texts of growing length, as a failed key creation with a whole
// field's text shows it: from the call until the box is painted, and from a click on its details
// button until the details are painted. Texts are random words, or one run without blanks. Each
// figure is the median and the worst of five.
//
//   build/bench/bench_errorreport
#include "dialogs/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QString randomText(qsizetype size, bool blanks)
{
    QRandomGenerator random(11);
    QString text = QStringLiteral("Failed to create key ");
    while (text.size() < size) {
        text += QChar(u'a' + char16_t(random.bounded(26)));
        if (blanks && random.bounded(7) == 0)
            text += u' ';
    }
    return text;
}

// Calls `then` once `widget` has been painted.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> then) : m_then(std::move(then))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            auto then = std::move(m_then);
            m_then = nullptr;
            QTimer::singleShot(0, then);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

struct Times {
    double openMs, detailsMs;
};

Times once(const QString& text)
{
    QtDialogs dialogs(nullptr);
    QElapsedTimer clock;
    Times times{};
    std::unique_ptr<PaintWatch> boxWatch, detailsWatch;
    QTimer::singleShot(0, [&] {
        // The box is being shown: watch it from here.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box)
                continue;
            const auto close = [box] { box->done(0); };
            boxWatch = std::make_unique<PaintWatch>(box, [&, box, close] {
                times.openMs = clock.nsecsElapsed() / 1e6;
                QAbstractButton* details = nullptr;
                for (QAbstractButton* button : box->buttons())
                    if (box->buttonRole(button) == QMessageBox::ActionRole)
                        details = button;
                auto* edit = box->findChild<QTextEdit*>();
                if (!details || !edit) {
                    close();
                    return;
                }
                clock.restart();
                detailsWatch = std::make_unique<PaintWatch>(edit->viewport(), [&, close] {
                    times.detailsMs = clock.nsecsElapsed() / 1e6;
                    close();
                });
                details->click();
            });
        }
    });
    clock.start();
    dialogs.showError(QStringLiteral("Lexmorix"), text);
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::printf("%10s %8s %14s %14s\n", "characters", "blanks", "open ms", "details ms");
    std::printf("%10s %8s %14s %14s\n", "", "", "median/worst", "median/worst");
    for (const qsizetype size : {100, 10'000, 1'000'000, 10'000'000}) {
        for (const bool blanks : {true, false}) {
            const QString text = randomText(size, blanks);
            std::vector<Times> runs;
            for (int i = 0; i < 5; ++i)
                runs.push_back(once(text));
            auto figure = [&](double Times::*field) {
                std::vector<double> values;
                for (const Times& t : runs)
                    values.push_back(t.*field);
                std::sort(values.begin(), values.end());
                return std::pair(values[values.size() / 2], values.back());
            };
            const auto [openMedian, openWorst] = figure(&Times::openMs);
            const auto [detailsMedian, detailsWorst] = figure(&Times::detailsMs);
            std::printf("%10lld %8s %6.1f/%-7.1f %6.1f/%-7.1f\n", static_cast<long long>(size),
                        blanks ? "yes" : "no", openMedian, openWorst, detailsMedian, detailsWorst);
            std::fflush(stdout);
        }
    }
    return 0;
}
