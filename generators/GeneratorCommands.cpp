// Not built yet: the menu keeps these commands disabled (see kPendingCommands).
#include "app/Lexmora.h"

void TForm1::N2Click() {}
void TForm1::Character1Click() {}
void TForm1::RandomizeWords1Click() {}
void TForm1::RandomizeWordsFrom5Characters1Click() {}
void TForm1::RandomizeWord1Click() {}
void TForm1::RandomizeWordsOtherMethodFrom5Character1Click() {}
void TForm1::RandomizeWordsOtherMethodFrom6Character1Click() {}
void TForm1::RandomizeVariations1Click() {}
void TForm1::WebAddress1Click() {}
void TForm1::N3CharacterWords1Click() {}
void TForm1::N6CharacterWords1Click() {}
void TForm1::N7CharacterWords1Click() {}
void TForm1::N8CharacterWords1Click() {}
void TForm1::N9CharacterWords1Click() {}
void TForm1::N10CharacterWords1Click() {}
void TForm1::N11CharacterWords1Click() {}
void TForm1::N12CharacterWords1Click() {}
