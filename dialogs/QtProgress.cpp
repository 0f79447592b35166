// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/QtProgress.h"

#include "dialogs/InputHold.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr qint64 kShowAfterMs = 500;
constexpr qint64 kEventsEveryMs =
    25; // often enough for smooth repaints, rarely enough to cost nothing
constexpr int kBarSteps = 1000;

} // namespace

// The window itself: the subject, a bar, "done of total" and, where offered, Cancel. It takes no
// keyboard focus, so no key the user types for the window (Space, Return, Escape) reaches its
// buttons: those keys wait with the rest of the input (see inputHold). Only a click on Cancel or
// on the close box, where Cancel is offered, stops the work.
class ProgressWindow final : public QDialog {
public:
    ProgressWindow(const ProgressRequest& request, QWidget* owner)
        : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             (request.cancellable ? Qt::WindowCloseButtonHint : Qt::Widget)),
          m_request(request)
    {
        setObjectName(QStringLiteral("progress"));
        setWindowTitle(request.title);
        // Not modal: a modal window would take the keyboard and have the clicks on the window
        // dropped, where they must wait for the work's end.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        setFocusPolicy(Qt::NoFocus);
        inputHold::takesInputDuringWork(*this);
        auto* layout = new QVBoxLayout(this);
        auto* subject = new QLabel(request.subject, this);
        subject->setTextFormat(Qt::PlainText);
        subject->setWordWrap(true);
        layout->addWidget(subject);
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, kBarSteps);
        m_bar->setTextVisible(false);
        m_bar->setMinimumWidth(360);
        layout->addWidget(m_bar);
        m_count = new QLabel(this);
        m_count->setObjectName(QStringLiteral("count"));
        layout->addWidget(m_count);
        if (request.cancellable) {
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
            for (QAbstractButton* button : buttons->buttons()) {
                button->setFocusPolicy(Qt::NoFocus);
                if (auto* push = qobject_cast<QPushButton*>(button))
                    push->setAutoDefault(false);
            }
            connect(buttons, &QDialogButtonBox::rejected, this, &ProgressWindow::reject);
            layout->addWidget(buttons);
        }
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    void showDone(qint64 done)
    {
        const QLocale locale;
        const QString unit = m_request.unit == ProgressRequest::Unit::Bytes
                                 ? QStringLiteral("bytes")
                                 : QStringLiteral("entries");
        if (m_request.total < 0) { // a bar that only says the work goes on, and the count so far
            m_bar->setRange(0, 0);
            m_count->setText(QStringLiteral("%1 %2").arg(locale.toString(done), unit));
            return;
        }
        const qint64 total = qMax<qint64>(m_request.total, 1);
        m_bar->setValue(int(qBound<qint64>(0, done, total) * kBarSteps / total));
        m_count->setText(QStringLiteral("%1 of %2 %3")
                             .arg(locale.toString(done), locale.toString(m_request.total), unit));
    }

    bool cancelled() const { return m_cancelled; }

    void reject() override
    {
        if (m_request.cancellable)
            m_cancelled = true;
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        reject();
    }

private:
    ProgressRequest m_request;
    QProgressBar* m_bar = nullptr;
    QLabel* m_count = nullptr;
    bool m_cancelled = false;
};

namespace {

// Long work that follows other long work at once (a listing reads its folder, then saves its
// list file and reads it back) leaves the window unanswered as one long piece would: the half
// second counts from the first.
constexpr qint64 kFollowsWithinMs = 50;
struct Ended {
    const Clock* clock = nullptr;
    qint64 started = 0;
    qint64 ended = 0;
};
Ended g_lastEnded; // on the GUI thread only

} // namespace

QtProgress::QtProgress(const ProgressRequest& request, QWidget* owner, const Clock& clock)
    : m_request(request), m_owner(owner), m_clock(clock), m_started(clock.now())
{
    const qint64 since = m_started - g_lastEnded.ended;
    if (g_lastEnded.clock == &clock && since >= 0 && since <= kFollowsWithinMs)
        m_started = g_lastEnded.started;
}

QtProgress::~QtProgress()
{
    delete m_window.data();
    g_lastEnded = {&m_clock, m_started, m_clock.now()};
}

void QtProgress::advance(qint64 done)
{
    const qint64 now = m_clock.now();
    const bool showNow = !m_window && now - m_started >= kShowAfterMs;
    if (!showNow && now - m_lastEvents < kEventsEveryMs)
        return;
    m_lastEvents = now;
    if (showNow)
        m_window = new ProgressWindow(m_request, m_owner);
    if (m_window) {
        m_window->showDone(done);
        m_window->show();
    }
    // The window repaints from the first moment, not only once the progress shows: the user's
    // input and the commands that arrive wait meanwhile (see inputHold), so nothing else starts.
    QCoreApplication::processEvents();
}

bool QtProgress::cancelled() const
{
    return m_window && m_window->cancelled();
}
