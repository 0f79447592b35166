// Not built yet: the menu keeps these commands disabled (see kPendingCommands).
#include "app/Lexmora.h"

void TForm1::SpeedButton1Click() {}
void TForm1::N1Click() {}
void TForm1::SpeedButton2Click() {}
void TForm1::CloseDataTake1Click() {}
void TForm1::PrimaryField1Click() {}
void TForm1::SecundaryField1Click() {}
void TForm1::AllField1Click() {}
void TForm1::PrimaryField2Click() {}
void TForm1::SecundaryField2Click() {}
void TForm1::BothFields1Click() {}
void TForm1::PrimaryFieldFromData1Click() {}
void TForm1::SecundaryFieldActualData1Click() {}
void TForm1::BothFieldActualData1Click() {}
void TForm1::Delete1Click() {}
void TForm1::ClearPrimaryFiled1Click() {}
void TForm1::ClearSecondaryField1Click() {}
void TForm1::Exit1Click() {}
void TForm1::Field11Click() {}
void TForm1::Field21Click() {}
void TForm1::AllFieldCursors1Click() {}
void TForm1::SaveFields1Click() {}
void TForm1::Other1Click() {}
