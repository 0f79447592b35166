// SPDX-License-Identifier: GPL-3.0-or-later
// The Generate menu: each handler names its command; one runner asks the command's prompts
// and hands the answers to the generator, which appends to the primary list only.
#include "app/Lexmora.h"
#include "dialogs/Dialogs.h"
#include "fields/TComboBox.h"
#include "generators/Generators.h"

namespace {

namespace texts = generatorTexts;

// Asks the command's prompts in order. Cancelling any of them ends the command before anything is
// appended. The answers keep prompt order, so the append sees the count first, and it gets the
// dialogs so a long run can show progress.
void generate(TForm1& form, const generators::Command& command)
{
    QStringList answers;
    for (const texts::Prompt& prompt : command.prompts) {
        const Dialogs::PromptAnswer answer = form.dialogs().prompt(
            QString::fromLatin1(prompt.caption), QString::fromLatin1(prompt.label),
            QString::fromLatin1(prompt.preset));
        if (!answer.accepted)
            return;
        answers << answer.text;
    }
    command.append(answers, form.primaryList(), &form.dialogs());
}

// Fixed-length random words. Unless a caller names another count prompt, the 256 one is asked.
void words(TForm1& form, int letters, const texts::Prompt& count = texts::count256)
{
    generate(form, generators::fixedLengthWords(letters, count));
}

} // namespace

void TForm1::N2Click()
{
    generate(*this, generators::ordinalNumbers());
}

void TForm1::Character1Click()
{
    generate(*this, generators::ordinalLetters());
}

// The four-letter words ask the 128 count prompt instead of the default.
void TForm1::RandomizeWords1Click()
{
    words(*this, 4, texts::count128);
}

void TForm1::RandomizeWordsFrom5Characters1Click()
{
    words(*this, 5);
}

// Here the number passed and the count prompt grow together: 3 with 256, 4 with 512, 5 with 1024.
void TForm1::RandomizeWord1Click()
{
    generate(*this, generators::prefixedWords(3, texts::count256));
}

void TForm1::RandomizeWordsOtherMethodFrom5Character1Click()
{
    generate(*this, generators::prefixedWords(4, texts::count512));
}

void TForm1::RandomizeWordsOtherMethodFrom6Character1Click()
{
    generate(*this, generators::prefixedWords(5, texts::count1024));
}

void TForm1::RandomizeVariations1Click()
{
    generate(*this, generators::variations());
}

void TForm1::WebAddress1Click()
{
    generate(*this, generators::webAddresses());
}

void TForm1::N3CharacterWords1Click()
{
    words(*this, 3);
}

void TForm1::N6CharacterWords1Click()
{
    words(*this, 6);
}

void TForm1::N7CharacterWords1Click()
{
    words(*this, 7);
}

void TForm1::N8CharacterWords1Click()
{
    words(*this, 8);
}

void TForm1::N9CharacterWords1Click()
{
    words(*this, 9);
}

void TForm1::N10CharacterWords1Click()
{
    words(*this, 10);
}

void TForm1::N11CharacterWords1Click()
{
    words(*this, 11);
}

void TForm1::N12CharacterWords1Click()
{
    // The last fixed-length command, at twelve letters, with the default count prompt.
    words(*this, 12);
}
