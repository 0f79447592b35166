// SPDX-License-Identifier: GPL-3.0-or-later
// The launch commands: glue between the primary field, the launch slot, the contact holder and
// the program start. None shows a message of its own; each swallows exactly what it is meant to.
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "io/WindowsPath.h"
#include "launch/LaunchTarget.h"
#include "launch/LaunchTexts.h"
#include "launch/TOleContainer.h"
#include "lists/storage/ListModel.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

namespace texts = launchTexts;

// The Windows program start: its outcome is never looked at.
void winExec(QByteArrayView commandLine, const QByteArray& text = {})
{
    startCommandLine(commandLine, text.isEmpty() ? QByteArrayList() : QByteArrayList{text});
}

template <std::size_t N> bool isAlias(const QByteArray& text, const char* const (&aliases)[N])
{
    return std::any_of(std::begin(aliases), std::end(aliases),
                       [&](const char* alias) { return text == alias; });
}

// The primary field's whole text, unchanged, as a file name. The fields' codec is lossless, so
// a name that is not valid UTF-8 reaches the system as its very bytes.
QString primaryName(const TComboBox& primary)
{
    return primary.items().codec().decode(primary.text());
}

// A chosen file's path as an entry of the fields' list: in the fields' code page, so that it
// shows and starts again as chosen; its own bytes when the code page cannot write it, as the
// listings keep names.
QByteArray pathEntry(const TextCodec& codec, const QString& path)
{
    const QByteArray entry = codec.encode(path);
    return codec.decode(entry) == path ? entry : windowsPath::hostName(path);
}

} // namespace

void TForm1::Other2Click()
{
    try {
        OleContainer1->linkToFile(primaryName(*ComboBox1));
        OleContainer1->doVerb();
    } catch (const EOleSysError&) {
    }
}

void TForm1::RunAKnowFile1Click()
{
    const QByteArray text = ComboBox1->text();
    // Each group is tried on its own and swallows every failure of its action.
    try {
        if (isAlias(text, texts::totalCommanderAliases))
            winExec(texts::totalCommander);
    } catch (...) {
    }
    try {
        if (isAlias(text, texts::notepadAliases))
            OleContainer1->doVerb();
    } catch (...) {
    }
    try {
        if (isAlias(text, texts::wordpadAliases)) {
            OleContainer1->linkToFile(QString::fromLatin1(texts::wordpad));
            OleContainer1->doVerb();
        }
    } catch (...) {
    }
    try {
        if (isAlias(text, texts::wordAliases)) {
            OleContainer1->linkToFile(QString::fromLatin1(texts::word));
            OleContainer1->doVerb();
        }
    } catch (...) {
    }
}

void TForm1::RunaFiles1Click()
{
    try {
        OleContainer1->linkToFile(QString::fromLatin1(texts::systemFolder) +
                                  primaryName(*ComboBox1) +
                                  QString::fromLatin1(texts::programExtension));
        OleContainer1->doVerb();
    } catch (const EOleSysError&) {
    }
}

void TForm1::OtherFileRunning1Click()
{
    const std::optional<QString> chosen = OpenDialog4->execute(dialogs());
    if (!chosen)
        return;
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    try {
        OleContainer1->linkToFile(path);
        ComboBox1->items().append(pathEntry(ComboBox1->items().codec(), path));
        OleContainer1->doVerb();
    } catch (const EOleSysError&) {
    }
}

void TForm1::ConnectToWeb1Click()
{
    const QByteArray text = ComboBox1->text();
    winExec(texts::browser, text);
    ComboBox1->items().append(text);
}

void TForm1::Contact1Click()
{
    try {
        OleContainer1->linkToPage(QString::fromLatin1(texts::contactPage));
        OleContainer1->doVerb();
    } catch (const EOleSysError&) {
    }
}

void TForm1::OfflineContact1Click()
{
    try {
        OleContainer2->doVerb();
    } catch (const EOleSysError&) {
    }
}

void TForm1::WordGenerator1Click()
{
    winExec(texts::wordGenerator);
}
