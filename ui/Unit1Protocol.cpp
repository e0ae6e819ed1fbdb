#include "ui/Unit1.h"

#include "ui_MainForm.h"

#include "trial/ExecutionForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QScopeGuard>

void TMainForm::ProtocolSaveExecute()
{
    // Ctrl+S also comes from the full-screen trial window: there the dialog belongs to that
    // window while it is open, so that it opens over it and hands the keyboard back to it.
    const bool fromTrialWindow = Execution && QApplication::activeWindow() == Execution;
    if (fromTrialWindow)
        SaveDialog1->setParent(Execution, SaveDialog1->windowFlags());
    const auto giveBack = qScopeGuard([this, fromTrialWindow] {
        if (fromTrialWindow)
            SaveDialog1->setParent(this, SaveDialog1->windowFlags());
    });

    if (!FProtocolFileName.isEmpty())
        SaveDialog1->selectFile(FProtocolFileName);
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    const QString path = SaveDialog1->selectedFiles().value(0);
    if (path.isEmpty())
        return;
    FProtocolFileName = path;
    // A failure goes on to the handler's guard, which shows it: the protocol is the user's only
    // record of a run, so a save that failed must say so.
    ui->Log->SaveToFile(path.toStdString());
}

void TMainForm::ProtocolClearExecute()
{
    ui->Log->Clear();
}

void TMainForm::Button3Click()
{
    EventQueue->Clear();
}
