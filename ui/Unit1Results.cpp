#include "ui/Unit1.h"

#include "ui_MainForm.h"

void TMainForm::EnsureRowCount(TStringGrid &, int) {}
void TMainForm::AddKeyboardRow(int &, const std::string &, const std::string &,
                               const std::string &, const std::string &, const std::string &)
{
}
void TMainForm::AddSummaryRow(int &, const std::string &, const std::string &, const std::string &,
                              const std::string &, const std::string &)
{
}
void TMainForm::TabSheet3Show() {}
void TMainForm::ShowResults(int) {}
void TMainForm::ShowKeyboardResults() {}
void TMainForm::ShowComKeyResults() {}
void TMainForm::ResetEventsClick() {}
void TMainForm::sgKeyboardContextPopup(const QPoint &, bool &) {}
void TMainForm::sgTimerSummaryContextPopup(const QPoint &, bool &) {}
void TMainForm::mnuCalcKbdExcludeClick() {}
void TMainForm::mnuCalcKbdIncludeClick() {}
void TMainForm::mnuCalcTrmCalcTrmExcludeClick() {}
void TMainForm::mnuCalcTrmCalcTrmIncludeClick() {}
