// Not built yet: the menu keeps these commands disabled (see kPendingCommands).
#include "app/Lexmora.h"

void TForm1::OpenList1Click() {}
void TForm1::SaveListOtherName1Click() {}
void TForm1::SaveActual1Click() {}
void TForm1::SaveBoth1Click() {}
void TForm1::Open1Click() {}
void TForm1::Save1Click() {}
