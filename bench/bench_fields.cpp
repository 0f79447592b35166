// SPDX-License-Identifier: GPL-3.0-or-later
// Times what a user of a field waits for with long texts, until the field is painted: pasting
// 10 MB and 100 MB of random text over all of it (Ctrl+A, Ctrl+V), the letters typed after the
// paste and every other editing key there (the word keys, the character keys, undo and redo), in
// random words and in one word without blanks; choosing an entry of 100 MB, choosing it again
// unedited, completion keys that land on it; and typing at the end of an entry of 1 MiB. Keys are
// typed as key presses, each timed on its own: the median and the worst are shown, with the
// processor time of this thread.
//
//   build/bench/bench_fields [paste | keys | huge | mebibyte]     (one part only)
#include "fields/DropDownList.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Sample {
    double wall = 0;
    double cpu = 0;
};

template <typename Step> Sample timed(Step&& step)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = cpuSeconds();
    step();
    QCoreApplication::processEvents(); // painted
    return {double(wall.nsecsElapsed()) / 1e9, cpuSeconds() - cpu};
}

void reportOne(const char* what, const Sample& sample, double scale, const char* unit)
{
    std::printf("%-48s %9.2f %s (processor %.2f %s)\n", what, sample.wall * scale, unit,
                sample.cpu * scale, unit);
    std::fflush(stdout);
}

void reportMany(const char* what, std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.wall < b.wall; });
    const Sample& median = samples[samples.size() / 2];
    const Sample& worst = samples.back();
    std::printf("%-48s median %7.2f ms (processor %.2f), worst %7.2f ms (processor %.2f)\n", what,
                median.wall * 1e3, median.cpu * 1e3, worst.wall * 1e3, worst.cpu * 1e3);
    std::fflush(stdout);
}

// Random words of letters, a few of them accented, between blanks: text as a user pastes it.
// Without blanks it is one word, as a pasted blob of encoded data is.
QString randomText(qsizetype size, quint32 seed, bool blanks = true)
{
    static const QString letters = u"abcdefghijklmnopqrstuvwxyzéáőűABCDEFGH"_qs;
    QRandomGenerator random(seed);
    QString text(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        text[i] = blanks && random.bounded(7) == 0 ? QChar(u' ')
                                                   : letters.at(random.bounded(letters.size()));
    return text;
}

void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
           const QString& text = QString())
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

// `count` keys, a random letter each: most match no entry, some complete.
std::vector<Sample> typeLetters(TComboBox& field, int count, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) {
        const char letter = char('a' + random.bounded(26));
        samples.push_back(timed([&] {
            press(field.lineEdit(), Qt::Key(Qt::Key_A + (letter - 'a')), {},
                  QString(QChar(letter)));
        }));
    }
    return samples;
}

bool check(bool condition, const char* what)
{
    if (!condition)
        std::fprintf(stderr, "failed: %s\n", what);
    return condition;
}

// A list of random eight-letter entries, as a user's list.
void fillRandom(TComboBox& field, int entries, quint32 seed)
{
    QRandomGenerator random(seed);
    for (int i = 0; i < entries; ++i) {
        QByteArray entry(8, 'a');
        for (char& c : entry)
            c = char('a' + random.bounded(26));
        field.items().append(entry);
    }
}

int pasteAndType(TComboBox& field, qsizetype size, const char* pasteLabel, const char* keysLabel)
{
    QGuiApplication::clipboard()->setText(randomText(size, 7));
    QCoreApplication::processEvents();
    FieldEdit* edit = field.lineEdit();
    const Sample paste = timed([&] {
        press(edit, Qt::Key_A, Qt::ControlModifier);
        press(edit, Qt::Key_V, Qt::ControlModifier);
    });
    reportOne(pasteLabel, paste, 1, "s");
    if (!check(edit->text().size() == size, "the paste is whole"))
        return 1;
    reportMany(keysLabel, typeLetters(field, 40, 11));
    return check(edit->text().size() == size + 40, "every key typed") ? 0 : 1;
}

struct EditingKey {
    const char* label;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Each editing key pressed `count` times, each time with the caret put at a random place first
// (and painted), the text pasted anew whenever the keys took much of it.
int editingKeys(TComboBox& field, const QString& text, const char* label)
{
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    static const EditingKey keys[] = {
        {"Ctrl+Left", Qt::Key_Left, ctrl},
        {"Ctrl+Right", Qt::Key_Right, ctrl},
        {"Ctrl+Shift+Left", Qt::Key_Left, ctrl | shift},
        {"Ctrl+Shift+Right", Qt::Key_Right, ctrl | shift},
        {"Ctrl+Backspace", Qt::Key_Backspace, ctrl},
        {"Ctrl+Delete", Qt::Key_Delete, ctrl},
        {"Left", Qt::Key_Left, {}},
        {"Right", Qt::Key_Right, {}},
        {"Shift+Left", Qt::Key_Left, shift},
        {"Backspace", Qt::Key_Backspace, {}},
        {"Delete", Qt::Key_Delete, {}},
        {"Home", Qt::Key_Home, {}},
        {"End", Qt::Key_End, {}},
    };
    constexpr int count = 20;
    FieldEdit* edit = field.lineEdit();
    const auto pasteWhole = [&] {
        QGuiApplication::clipboard()->setText(text);
        press(edit, Qt::Key_A, Qt::ControlModifier);
        press(edit, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    std::printf("%s:\n", label);
    pasteWhole();
    QRandomGenerator random(17);
    for (const EditingKey& key : keys) {
        std::vector<Sample> samples;
        for (int i = 0; i < count; ++i) {
            if (edit->text().size() < text.size() / 2)
                pasteWhole();
            edit->setCursorPosition(int(random.bounded(qint64(edit->text().size()) + 1)));
            QCoreApplication::processEvents();
            samples.push_back(timed([&] { press(edit, key.key, key.modifiers); }));
        }
        reportMany(key.label, samples);
    }

    // Undo and redo of the paste itself, in turn.
    std::vector<Sample> undo;
    std::vector<Sample> redo;
    field.setText("a few words before the paste");
    pasteWhole();
    for (int i = 0; i < count / 2; ++i) {
        undo.push_back(timed([&] { press(edit, Qt::Key_Z, ctrl); }));
        redo.push_back(timed([&] { press(edit, Qt::Key_Z, ctrl | shift); }));
    }
    reportMany("Ctrl+Z (the paste taken back)", undo);
    reportMany("Ctrl+Shift+Z (the paste again)", redo);
    return check(edit->text() == text, "undo and redo give the paste back") ? 0 : 1;
}

int huge(TComboBox& field)
{
    // An entry of 100 MB of random text beginning "90", after the random ones of letters.
    const QByteArray huge = "90" + randomText(100'000'000 - 2, 5).toUtf8();
    field.items().append(huge);
    const int hugeIndex = int(field.items().size() - 1);
    field.setItemIndex(hugeIndex - 1);
    press(field.lineEdit(), Qt::Key_End); // no selection: Down chooses, not types over
    const Sample choose = timed([&] { press(field.lineEdit(), Qt::Key_Down); });
    reportOne("choose the 100 MB entry (Down)", choose, 1e3, "ms");
    if (!check(field.itemIndex() == hugeIndex && field.text() == huge, "the entry is whole"))
        return 1;
    // Chosen again from the open list while it is still chosen and unedited.
    field.showPopup();
    QCoreApplication::processEvents();
    const Sample again = timed([&] { press(field.popupList(), Qt::Key_Return); });
    reportOne("choose it again from the list, unedited", again, 1e3, "ms");
    if (!check(field.itemIndex() == hugeIndex, "chosen again"))
        return 1;

    // The first key completes onto it from an empty field; the second keeps it chosen.
    std::vector<Sample> onto;
    std::vector<Sample> staying;
    for (int i = 0; i < 20; ++i) {
        field.setText({});
        onto.push_back(timed([&] { press(field.lineEdit(), Qt::Key_9, {}, u"9"_qs); }));
        staying.push_back(timed([&] { press(field.lineEdit(), Qt::Key_0, {}, u"0"_qs); }));
    }
    reportMany("completion key onto the 100 MB entry", onto);
    reportMany("a further key that keeps it chosen", staying);
    if (!check(field.itemIndex() == hugeIndex && field.text() == huge, "completion is whole"))
        return 1;

    return 0;
}

int mebibyte(TComboBox& field)
{
    // An entry of 1 MiB of random text, chosen, then typed into at its end.
    field.clear();
    fillRandom(field, 100'000, 3);
    const QByteArray mebibyte = randomText(1 << 20, 9).toUtf8();
    field.items().append(mebibyte);
    field.setItemIndex(int(field.items().size() - 1));
    press(field.lineEdit(), Qt::Key_End);
    QCoreApplication::processEvents();
    reportMany("a key at the end of an entry of 1 MiB", typeLetters(field, 40, 13));
    return check(field.text().startsWith(mebibyte), "typed after the entry") ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const TextCodec codec(TextCodec::Kind::Utf8);
    TComboBox field(codec);
    field.resize(593, 25);
    field.show();
    field.lineEdit()->setFocus();
    QCoreApplication::processEvents();
    fillRandom(field, 100'000, 3);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto runs = [&](const char* part) {
        return only.isEmpty() || only == QLatin1String(part);
    };

    if (runs("paste")) {
        if (pasteAndType(field, 10'000'000, "paste 10 MB over the text", "a key after it") != 0)
            return 1;
        if (pasteAndType(field, 100'000'000, "paste 100 MB over the text", "a key after it") != 0)
            return 1;
    }
    if (runs("keys")) {
        for (const qsizetype size : {10'000'000, 100'000'000}) {
            const QString megabytes = QString::number(size / 1'000'000) + u" MB"_qs;
            const QString words =
                u"editing keys after a paste of "_qs + megabytes + u" of words"_qs;
            if (editingKeys(field, randomText(size, 21), qPrintable(words)) != 0)
                return 1;
            const QString word =
                u"editing keys after a paste of "_qs + megabytes + u" without blanks"_qs;
            if (editingKeys(field, randomText(size, 23, false), qPrintable(word)) != 0)
                return 1;
        }
    }
    if (runs("huge") && huge(field) != 0)
        return 1;
    return runs("mebibyte") ? mebibyte(field) : 0;
}
