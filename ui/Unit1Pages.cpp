#include "ui/Unit1.h"

#include "ui_MainForm.h"

void TMainForm::SetSettingValue(int, double) {}
int32_t TMainForm::GetSettingValue(int) const
{
    return 0;
}
void TMainForm::ShowSettings() {}
void TMainForm::TabSheet9Show() {}
void TMainForm::btnCommitSettingsClick() {}
void TMainForm::TabSheet9Resize() {}
void TMainForm::PushPage(int) {}
void TMainForm::PageControl1Change() {}
void TMainForm::TabSheet8Show() {}
void TMainForm::HelpTimerTimer() {}
void TMainForm::TabSheet7Show() {}
