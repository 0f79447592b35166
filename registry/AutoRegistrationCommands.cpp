// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic registration: On and Off set the timer; each tick appends the primary text to both
// lists and writes them to "autoreg.log" and "autoreg_2.log".
#include "app/Lexmora.h"
#include "dialogs/Dialogs.h"
#include "dialogs/LongWork.h"
#include "fields/TComboBox.h"
#include "io/IntegerConversion.h"
#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"
#include "registry/RegistryTexts.h"
#include "registry/TTimer.h"

#include <limits>

void TForm1::createTimer1()
{
    Timer1 = new TTimer(this, std::numeric_limits<int>::max(), m_clock);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(registryTexts::timerInitialInterval);
    Timer1->setOnTimer([this] { deliverTick(); });
}

void TForm1::deliverTick()
{
    // While the error report of a failed tick is open, the ticks that fall due are dropped
    // rather than piling one report on another; every other dialog lets them through.
    if (m_tickReports.isOpen())
        return;
    // Ticks that fall due during long work wait until it is over, and then come once.
    if (waitsForLongWork(&m_tickReports, [](TForm1& window) { window.deliverTick(); }))
        return;
    const longWork::Command command;
    const std::optional<QString> failure = runGuarded(&TForm1::Timer1Timer);
    if (!failure || !m_tickReports.mayOpen())
        return;
    m_tickReports.opened();
    showErrorReport(*failure);
    m_tickReports.closed();
    // The user gets a full interval after closing the report, to reach Off among other things.
    Timer1->restartCountdown();
}

void TForm1::On2Click()
{
    if (!Timer1)
        return;
    const Dialogs::PromptAnswer answer =
        dialogs().prompt(QString::fromLatin1(registryTexts::intervalCaption),
                         QString::fromLatin1(registryTexts::intervalLabel),
                         QString::fromLatin1(registryTexts::intervalPreset));
    if (!answer.accepted)
        return;
    // A negative answer n is the unsigned count 4294967296 + n.
    Timer1->setInterval(std::uint32_t(strToInt(answer.text)));
    Timer1->setEnabled(true);
}

void TForm1::Off2Click()
{
    if (Timer1)
        Timer1->setEnabled(false);
}

void TForm1::Timer1Timer()
{
    // A failed save ends the tick there: the primary list keeps its new entry and the lists
    // drift apart by one.
    ComboBox1->items().append(ComboBox1->text());
    listFile::writeList(ComboBox1->items().entries(),
                        QString::fromLatin1(registryTexts::primaryLog), fileio::Durability::Synced,
                        &dialogs(), files());
    ComboBox2->items().append(ComboBox1->text());
    listFile::writeList(ComboBox2->items().entries(),
                        QString::fromLatin1(registryTexts::secondaryLog),
                        fileio::Durability::Synced, &dialogs(), files());
}
