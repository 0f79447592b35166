// Not built yet: the menu keeps these commands disabled (see kPendingCommands).
#include "app/Lexmora.h"

void TForm1::DateTime1Click() {}
void TForm1::imeCodeFormate1Click() {}
