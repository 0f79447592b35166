// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own handlers: start-up load, the fields' change events, the counter and Quit.
#include "app/AppTexts.h"
#include "app/Lexmora.h"
#include "app/TStatusBar.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/Exceptions.h"
#include "lists/ListFile.h"
#include "lists/storage/ListModel.h"

#include <exception>
#include <vector>

namespace {

// Makes `partner` follow the index chosen in the other field. A partner already at that index
// keeps its text, typed text included.
void pairWith(TComboBox& partner, int index)
{
    if (partner.itemIndex() != index)
        partner.setItemIndex(index);
}

void setPrimaryStyle(QWidget& edit, const QColor& colour, bool underlined)
{
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Text, colour);
    edit.setPalette(palette);
    QFont font = edit.font();
    font.setUnderline(underlined);
    edit.setFont(font);
}

} // namespace

void TForm1::FormActivate()
{
    // Both list files load at once. Each loads on its own: one that fails must not keep the
    // other out, or the next save would replace that other file with only the entries taken
    // since. A file that cannot be opened is no error at start; any other failure is reported
    // once both have been tried. The user did not ask for this read, so it offers no Cancel.
    const std::vector<std::exception_ptr> failures =
        listFile::readLists({{&ComboBox1->items(), QString::fromLatin1(listFile::primaryFile)},
                             {&ComboBox2->items(), QString::fromLatin1(listFile::secondaryFile)}},
                            &dialogs(), listFile::Cancel::NotOffered, files());
    bool bothLoaded = true;
    std::exception_ptr failure;
    for (const std::exception_ptr& ended : failures) {
        if (!ended)
            continue;
        bothLoaded = false;
        try {
            std::rethrow_exception(ended);
        } catch (const EFOpenError&) {
        } catch (...) {
            if (!failure)
                failure = ended;
        }
    }
    if (bothLoaded) {
        ComboBox1->setItemIndex(0);
        ComboBox2->setItemIndex(0);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TForm1::ComboBox1Change()
{
    if (m_edition == Edition::Full) {
        // The beginning is enough to tell, however long the text is.
        const QByteArray text = ComboBox1->textHead(qstrlen(appTexts::webPrefix) + 1);
        if (text == appTexts::webPrefix)
            setPrimaryStyle(*ComboBox1->lineEdit(), QColor(0, 0, 255), true);
        else if (text.isEmpty())
            // Black on the tooltip colour, which was light on every Windows desktop: the
            // tooltip text colour, readable on a dark desktop too.
            setPrimaryStyle(*ComboBox1->lineEdit(), palette().color(QPalette::ToolTipText), false);
    }
    pairWith(*ComboBox2, ComboBox1->itemIndex());
    setCounter(ComboBox1->itemIndex());
}

void TForm1::ComboBox2Change()
{
    pairWith(*ComboBox1, ComboBox2->itemIndex());
    setCounter(ComboBox1->itemIndex());
}

void TForm1::setCounter(int index)
{
    StatusBar1->setSimpleText(QString::fromLatin1(appTexts::counterPrefix) +
                              QString::number(index));
}

void TForm1::On1Click()
{
    StatusBar1->show();
}

void TForm1::Off1Click()
{
    StatusBar1->hide();
}

void TForm1::Exit2Click()
{
    close();
}
