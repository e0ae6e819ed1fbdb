#include "ui/Unit1.h"

#include "ui_MainForm.h"

#include "trial/ExecutionThread.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>

TMainForm *MainForm = nullptr;
std::unique_ptr<TExecutionThread> CurrentExecutionThread;
std::unique_ptr<TEventQueue> EventQueue;
std::unique_ptr<TTimeList> FixationTimes;
TTwoDigits TwoDigits;

namespace {

QMenu *NewPopupMenu(QWidget *owner, const char *name)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction *NewMenuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TMainForm>())
{
    ui->setupUi(this);
    MainForm = this;

    HelpTimer = new QTimer(this);
    HelpTimer->setObjectName(QStringLiteral("HelpTimer"));
    HelpTimer->setInterval(1);

    menuKbdResult = NewPopupMenu(this, "menuKbdResult");
    mnuCalcKbdExclude = NewMenuItem(menuKbdResult, "mnuCalcKbdExclude", "Исключить из рассчёта");
    mnuCalcKbdInclude = NewMenuItem(menuKbdResult, "mnuCalcKbdInclude", "Включить в рассчёт");
    menuTimerResult = NewPopupMenu(this, "menuTimerResult");
    mnuCalcTrmCalcTrmExclude
        = NewMenuItem(menuTimerResult, "mnuCalcTrmCalcTrmExclude", "Исключить из рассчёта");
    mnuCalcTrmCalcTrmInclude
        = NewMenuItem(menuTimerResult, "mnuCalcTrmCalcTrmInclude", "Включить в рассчёт");
    menuTimerCalibrationManipulator = NewPopupMenu(this, "menuTimerCalibrationManipulator");
    N2 = NewMenuItem(menuTimerCalibrationManipulator, "N2", "Удалить");
    N3 = NewMenuItem(menuTimerCalibrationManipulator, "N3", "Очистить");
    menuTimerResultManipulator = NewPopupMenu(this, "menuTimerResultManipulator");
    N1 = NewMenuItem(menuTimerResultManipulator, "N1", "Удалить");
    J1 = NewMenuItem(menuTimerResultManipulator, "J1", "Очистить");

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));

    // Event bindings, in the order of the form.
    connect(ui->PageControl1, &TPageControl::Change, this, &TMainForm::PageControl1Change);
    connect(ui->eventTimeSource, &TRadioGroup::Click, this, &TMainForm::eventTimeSourceClick);
    connect(ui->BeginExecution, &QAction::triggered, this, &TMainForm::BeginExecutionExecute);
    connect(ui->ProtocolSave, &QAction::triggered, this, &TMainForm::ProtocolSaveExecute);
    connect(ui->ProtocolClear, &QAction::triggered, this, &TMainForm::ProtocolClearExecute);
    connect(ui->Button3, &QPushButton::clicked, this, &TMainForm::Button3Click);
    connect(ui->TabSheet3, &TTabSheet::Show, this, &TMainForm::TabSheet3Show);
    connect(ui->ResetEvents, &QPushButton::clicked, this, &TMainForm::ResetEventsClick);
    connect(ui->sgKeyboard, &TStringGrid::ContextPopup, this, &TMainForm::sgKeyboardContextPopup);
    connect(ui->meTimerSysTime, &TMaskEdit::Change, this, &TMainForm::meTimerSysTimeChange);
    connect(ui->meTimerSysTime, &TMaskEdit::KeyDown, this, &TMainForm::meTimerSysTimeKeyDown);
    connect(ui->meTimeFixTime, &TMaskEdit::Change, this, &TMainForm::meTimeFixTimeChange);
    connect(ui->meTimeFixTime, &TMaskEdit::KeyDown, this, &TMainForm::meTimeFixTimeKeyDown);
    connect(ui->Button4, &QPushButton::clicked, this, &TMainForm::Button4Click);
    connect(ui->sgTimerCalibration, &TStringGrid::SelectCell, this,
            &TMainForm::sgTimerCalibrationSelectCell);
    connect(ui->sgTimerCalibration, &TStringGrid::ContextPopup, this,
            &TMainForm::sgTimerCalibrationContextPopup);
    connect(ui->meTimerResult, &TMaskEdit::Change, this, &TMainForm::meTimerResultChange);
    connect(ui->meTimerResult, &TMaskEdit::KeyPress, this, &TMainForm::meTimerResultKeyPress);
    connect(ui->sgTimerResults, &TStringGrid::SelectCell, this,
            &TMainForm::sgTimerResultsSelectCell);
    connect(ui->sgTimerResults, &TStringGrid::ContextPopup, this,
            &TMainForm::sgTimerResultsContextPopup);
    connect(ui->TabSheet6, &TTabSheet::Show, this, &TMainForm::TabSheet6Show);
    connect(ui->sgTimerSummary, &TStringGrid::ContextPopup, this,
            &TMainForm::sgTimerSummaryContextPopup);
    connect(ui->TabSheet9, &TTabSheet::Show, this, &TMainForm::TabSheet9Show);
    connect(ui->TabSheet9, &TTabSheet::Resize, this, &TMainForm::TabSheet9Resize);
    connect(ui->btnCommitSettings, &QPushButton::clicked, this,
            &TMainForm::btnCommitSettingsClick);
    connect(ui->TabSheet7, &TTabSheet::Show, this, &TMainForm::TabSheet7Show);
    connect(ui->TabSheet8, &TTabSheet::Show, this, &TMainForm::TabSheet8Show);
    connect(HelpTimer, &QTimer::timeout, this, &TMainForm::HelpTimerTimer);
    connect(mnuCalcKbdExclude, &QAction::triggered, this, &TMainForm::mnuCalcKbdExcludeClick);
    connect(mnuCalcKbdInclude, &QAction::triggered, this, &TMainForm::mnuCalcKbdIncludeClick);
    connect(mnuCalcTrmCalcTrmExclude, &QAction::triggered, this,
            &TMainForm::mnuCalcTrmCalcTrmExcludeClick);
    connect(mnuCalcTrmCalcTrmInclude, &QAction::triggered, this,
            &TMainForm::mnuCalcTrmCalcTrmIncludeClick);
    connect(N2, &QAction::triggered, this, &TMainForm::N2Click);
    connect(N3, &QAction::triggered, this, &TMainForm::N3Click);
    connect(N1, &QAction::triggered, this, &TMainForm::N1Click);
    connect(J1, &QAction::triggered, this, &TMainForm::J1Click);

    FormCreate();
}

TMainForm::~TMainForm()
{
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::FormCreate() {}
void TMainForm::BeginExecutionExecute() {}
void TMainForm::eventTimeSourceClick() {}
void TMainForm::StopExecution() {}

void ResetPageControls(QObject &owner)
{
    for (auto *pages : owner.findChildren<TPageControl *>())
        pages->SetActivePageIndex(0);
}

void Unit1Initialization()
{
    EventQueue = std::make_unique<TEventQueue>();
    FixationTimes = std::make_unique<TTimeList>();
    FillTwoDigits(TwoDigits);
}

void Unit1Finalization()
{
    EventQueue.reset();
    FixationTimes.reset();
}
