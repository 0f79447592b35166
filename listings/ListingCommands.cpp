// Not built yet: the menu keeps these commands disabled (see kPendingCommands).
#include "app/Lexmora.h"

void TForm1::DirectoryList1Click() {}
void TForm1::ProgramFilesList1Click() {}
void TForm1::ChooseaDirectory1Click() {}
void TForm1::Root1Click() {}
void TForm1::Windows1Click() {}
void TForm1::Any1Click() {}
