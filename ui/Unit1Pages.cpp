#include "ui/Unit1.h"

#include "ui_MainForm.h"

#include "core/USettings.h"
#include "platform/Desktop.h"
#include "platform/Files.h"

#include <QScopeGuard>
#include <QTimer>

namespace {

constexpr int MinimalDurationRow = 1;
constexpr int MaximalDurationRow = 2;
//! Pages 0 to 3 are the working pages; About and Help come after them.
constexpr unsigned WorkingPageCount = 4;

std::string JoinPath(const std::string &folder, const std::string &name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

} // namespace

void TMainForm::SetSettingValue(int row, double value)
{
    const QString key = ui->settingsParameters->Keys(row);
    ui->settingsParameters->SetValues(
        key, QString::fromStdString(FloatToStr(value, LocaleDecimalSeparator())));
}

int32_t TMainForm::GetSettingValue(int row) const
{
    const QString key = ui->settingsParameters->Keys(row);
    int errorPos = 0;
    return Val(ui->settingsParameters->Values(key).toStdString(), errorPos);
}

void TMainForm::ShowSettings()
{
    SetSettingValue(MinimalDurationRow, MinimalDuration.load());
    SetSettingValue(MaximalDurationRow, MaximalDuration.load());
}

void TMainForm::TabSheet9Show()
{
    ShowSettings();
}

void TMainForm::btnCommitSettingsClick()
{
    MinimalDuration = GetSettingValue(MinimalDurationRow);
    MaximalDuration = GetSettingValue(MaximalDurationRow);
    ShowSettings();
}

void TMainForm::TabSheet9Resize()
{
    QPushButton *button = ui->btnCommitSettings;
    button->move((ui->TabSheet9->width() - button->width()) >> 1, button->y());
}

void TMainForm::PushPage(int page)
{
    FPreviousPage = FCurrentPage;
    FCurrentPage = page;
}

void TMainForm::PageControl1Change()
{
    const int index = ui->PageControl1->ActivePageIndex();
    PushPage(static_cast<unsigned>(index) < WorkingPageCount ? index : FCurrentPage);
}

void TMainForm::TabSheet8Show()
{
    // The viewer opens on its own; nothing is said when the desktop has none.
    OpenDocument(QString::fromStdString(ChangeFileExt(ExecutablePath(), ".chm")));
    HelpTimer->start();
}

void TMainForm::HelpTimerTimer()
{
    ui->PageControl1->SetActivePageIndex(FPreviousPage);
    HelpTimer->stop();
}

void TMainForm::TabSheet7Show()
{
    // A fresh name in a file only this user may read, created where nothing stood, so that no
    // one else can slip a file or a link into its place.
    const std::string path = JoinPath(TempFolder(), CreateGUIDString() + ".rtf");
    CreateFileExclusive(path, ui->Memo1->EncodedText());
    const auto removeFile = qScopeGuard([&path] { DeleteFile(path); });
    ui->RichEdit1->LoadFromFile(QString::fromStdString(path));
}
