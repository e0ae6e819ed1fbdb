#include "ui/Unit1.h"

#include "ui_MainForm.h"

void TMainForm::meTimerSysTimeChange() {}
void TMainForm::meTimeFixTimeChange() {}
void TMainForm::meTimerResultChange() {}
void TMainForm::sgTimerCalibrationSelectCell(int, int, bool &) {}
void TMainForm::sgTimerResultsSelectCell(int, int, bool &) {}
void TMainForm::meTimerSysTimeKeyDown(int &, Qt::KeyboardModifiers) {}
void TMainForm::meTimeFixTimeKeyDown(int &, Qt::KeyboardModifiers) {}
void TMainForm::meTimerResultKeyPress(QChar &) {}
void TMainForm::sgTimerCalibrationContextPopup(const QPoint &, bool &) {}
void TMainForm::sgTimerResultsContextPopup(const QPoint &, bool &) {}
void TMainForm::N1Click() {}
void TMainForm::N2Click() {}
void TMainForm::J1Click() {}
void TMainForm::N3Click() {}
void TMainForm::Button4Click() {}
void TMainForm::ShowStopwatchResults() {}
void TMainForm::TabSheet6Show() {}
