#include "ui/Unit1.h"

#include "ui_MainForm.h"

void TMainForm::ProtocolSaveExecute() {}
void TMainForm::ProtocolClearExecute() {}
void TMainForm::Button3Click() {}
