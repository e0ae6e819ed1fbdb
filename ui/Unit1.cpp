/*
 * Builds the main window and ties its controls to the trial window, the trial thread and the
 * fixation pipe. BeginExecutionExecute ends the previous run and starts a new thread on the trial
 * window's canvas; keys pressed there become bytes in the pipe, and the reader thread turns them
 * into entries in FixationTimes or a StopExecution call on the user-interface thread.
 * Unit1Initialization must come before the first run, since both threads use the lists it makes,
 * and Unit1Finalization after the window is gone. The destructor ends the trial thread first and
 * the reader second.
 */
#include "ui/Unit1.h"

#include "ui_MainForm.h"

#include "core/OccultationModel.h"
#include "platform/Exceptions.h"
#include "platform/SerialPorts.h"
#include "platform/Thread.h"
#include "trial/ExecutionForm.h"
#include "trial/ExecutionThread.h"
#include "widgets/Application.h"
#include "widgets/Dialogs.h"
#include "widgets/Image.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <cerrno>
#include <system_error>

// The reader thread uses this pointer without a check. That holds because the constructor sets it
// before the reader starts and the destructor clears it only after the reader has ended.
TMainForm *MainForm = nullptr;
// A stopped thread stays here, finished, until the next run has taken over its model or the main
// window goes.
std::unique_ptr<TExecutionThread> CurrentExecutionThread;
// The trial thread keeps a plain reference to this queue, so the queue must not be reset while a
// run is alive.
std::unique_ptr<TEventQueue> EventQueue;
// Filled by the pipe reader's thread, one entry for each accepted fixation byte.
std::unique_ptr<TTimeList> FixationTimes;
// Separate from the table of the same name in the trial thread's unit; each has to be filled on
// its own.
TTwoDigits TwoDigits;

namespace {

// The owner deletes the menu through Qt's parent link, so the returned pointer must not be deleted
// by the caller.
QMenu *NewPopupMenu(QWidget *owner, const char *name)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// The menu owns the new item, which therefore lives as long as the menu.
QAction *NewMenuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

enum class TEditCommand { Cut, Copy, Paste, SelectAll, Undo, Delete };

// Undo counts as a change too, so in a read-only control only Copy and SelectAll get through.
bool Modifies(TEditCommand command)
{
    return command != TEditCommand::Copy && command != TEditCommand::SelectAll;
}

//! The text controls whose commands the edit actions forward.
QWidget *FocusedEditControl()
{
    // With no focus this is null, each cast then gives null as well, and the function returns
    // nullptr.
    QWidget *focused = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused)
        || qobject_cast<QTextEdit *>(focused))
        return focused;
    return nullptr;
}

//! Del: the selection, or else the character after the caret.
void DeleteForward(QLineEdit &edit)
{
    edit.del();
}

// Serves QTextEdit and QPlainTextEdit, which share the cursor interface; for a QLineEdit the plain
// overload above is the better match.
template<class TTextEdit> void DeleteForward(TTextEdit &edit)
{
    // textCursor() returns a copy. The edit through it changes the document, but the control's own
    // caret follows only when the cursor is set back below.
    QTextCursor cursor = edit.textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deleteChar();
    edit.setTextCursor(cursor);
}

// One body fits all three control types because their command methods have the same names; only
// deletion differs and goes through DeleteForward. The read-only check is made here because
// DeleteForward edits through a cursor, which does not look at that flag.
template<class TEdit> void RunOn(TEdit &edit, TEditCommand command)
{
    if (edit.isReadOnly() && Modifies(command))
        return;
    switch (command) {
    case TEditCommand::Cut:
        edit.cut();
        break;
    case TEditCommand::Copy:
        edit.copy();
        break;
    case TEditCommand::Paste:
        edit.paste();
        break;
    case TEditCommand::SelectAll:
        edit.selectAll();
        break;
    case TEditCommand::Undo:
        edit.undo();
        break;
    case TEditCommand::Delete:
        DeleteForward(edit);
        break;
    }
}

//! What Ctrl+X and the others do in the focused control, for the edit actions. The keys
//! themselves stay with the controls, which handle them natively.
void RunEditCommand(TEditCommand command)
{
    // A null target fails all three casts, so a command without a focused text control does
    // nothing.
    QWidget *target = FocusedEditControl();
    if (auto *line = qobject_cast<QLineEdit *>(target))
        RunOn(*line, command);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
        RunOn(*plain, command);
    else if (auto *rich = qobject_cast<QTextEdit *>(target))
        RunOn(*rich, command);
}

//! The primary screen's size in device pixels, the size the scenes are drawn at.
QSize ScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Qt gives the geometry in logical pixels. Example: 1280 x 720 at a ratio of 1.5 gives 1920 x
    // 1080.
    return screen->geometry().size() * screen->devicePixelRatio();
}

} // namespace

//! The thread that runs PipeReaderThreadProc, so that shut-down can wait for it once the pipe's
//! write end is closed.
class TPipeReader : public TThread
{
public:
    // The handle is borrowed: the main window closes it, and only after this thread has ended.
    explicit TPipeReader(THandle APipeRead) : FPipeRead(APipeRead) { }

protected:
    void Execute() override { PipeReaderThreadProc(FPipeRead); }

private:
    const THandle FPipeRead;
};

// Runs on the reader's thread until ReadFile fails, which happens once the write end is closed and
// the pipe is empty. Bytes other than the three known ones are skipped.
uint32_t PipeReaderThreadProc(THandle APipeRead)
{
    uint8_t byte = 0;
    while (ReadFile(APipeRead, byte)) {
        if (byte == PipeByte::KeyboardFixation || byte == PipeByte::ComKeyFixation) {
            // The byte doubles as the number of the source it comes from. Example: a Space press
            // sends 0 and counts only while source 0 is selected; with source 2 selected it is
            // dropped. The recorded time is the moment the byte is read here.
            if (MainForm->SelectedFixationSource() == byte)
                FixationTimes->Add(Now());
        } else if (byte == PipeByte::Stop) {
            // StopExecution closes a window and waits for the trial thread, so it is handed to the
            // user-interface thread instead of being called here.
            Synchronize([] { MainForm->StopExecution(); });
        }
    }
    return 0;
}

TMainForm::TMainForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TMainForm>())
{
    ui->setupUi(this);
    // Must come before FormCreate, which starts the reader that goes through this pointer.
    MainForm = this;

    HelpTimer = new QTimer(this);
    HelpTimer->setObjectName(QStringLiteral("HelpTimer"));
    // One millisecond; the timer is only configured here, not started.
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
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "log" becomes "log.txt".
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog1->setNameFilters({ QStringLiteral("*.txt"), QStringLiteral("*.*") });
    SaveDialog1->selectNameFilter(QStringLiteral("*.txt"));
    // The dialog itself does not ask before an existing file is chosen.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);

    SetUpActions();

    // Event bindings, in the order of the form.
    ConnectGuarded(ui->PageControl1, &TPageControl::Change, this, &TMainForm::PageControl1Change);
    ConnectGuarded(
        ui->eventTimeSource, &TRadioGroup::Click, this, &TMainForm::eventTimeSourceClick);
    // The button only triggers its action, so a click and the action's shortcut run the same
    // handler. The save and clear buttons below work the same way.
    ConnectGuarded(ui->Execute, &QPushButton::clicked, ui->BeginExecution, &QAction::trigger);
    ConnectGuarded(
        ui->BeginExecution, &QAction::triggered, this, &TMainForm::BeginExecutionExecute);
    ConnectGuarded(ui->Button1, &QPushButton::clicked, ui->ProtocolSave, &QAction::trigger);
    ConnectGuarded(ui->ProtocolSave, &QAction::triggered, this, &TMainForm::ProtocolSaveExecute);
    ConnectGuarded(ui->Button2, &QPushButton::clicked, ui->ProtocolClear, &QAction::trigger);
    ConnectGuarded(ui->ProtocolClear, &QAction::triggered, this, &TMainForm::ProtocolClearExecute);
    // The edit lambdas capture nothing: RunEditCommand looks up the focused control when the
    // action fires. Passing this as the receiver ends the connection with the window.
    ConnectGuarded(
        ui->EditCut, &QAction::triggered, this, [] { RunEditCommand(TEditCommand::Cut); });
    ConnectGuarded(
        ui->EditCopy, &QAction::triggered, this, [] { RunEditCommand(TEditCommand::Copy); });
    ConnectGuarded(
        ui->EditPaste, &QAction::triggered, this, [] { RunEditCommand(TEditCommand::Paste); });
    ConnectGuarded(ui->EditSelectAll, &QAction::triggered, this,
        [] { RunEditCommand(TEditCommand::SelectAll); });
    ConnectGuarded(
        ui->EditUndo, &QAction::triggered, this, [] { RunEditCommand(TEditCommand::Undo); });
    ConnectGuarded(
        ui->EditDelete, &QAction::triggered, this, [] { RunEditCommand(TEditCommand::Delete); });
    ConnectGuarded(ui->Button3, &QPushButton::clicked, this, &TMainForm::Button3Click);
    ConnectGuarded(ui->TabSheet3, &TTabSheet::Show, this, &TMainForm::TabSheet3Show);
    ConnectGuarded(ui->ResetEvents, &QPushButton::clicked, this, &TMainForm::ResetEventsClick);
    ConnectGuarded(
        ui->sgKeyboard, &TStringGrid::ContextPopup, this, &TMainForm::sgKeyboardContextPopup);
    ConnectGuarded(ui->meTimerSysTime, &TMaskEdit::Change, this, &TMainForm::meTimerSysTimeChange);
    ConnectGuarded(
        ui->meTimerSysTime, &TMaskEdit::KeyDown, this, &TMainForm::meTimerSysTimeKeyDown);
    ConnectGuarded(ui->meTimeFixTime, &TMaskEdit::Change, this, &TMainForm::meTimeFixTimeChange);
    ConnectGuarded(ui->meTimeFixTime, &TMaskEdit::KeyDown, this, &TMainForm::meTimeFixTimeKeyDown);
    ConnectGuarded(ui->Button4, &QPushButton::clicked, this, &TMainForm::Button4Click);
    ConnectGuarded(ui->sgTimerCalibration, &TStringGrid::SelectCell, this,
        &TMainForm::sgTimerCalibrationSelectCell);
    ConnectGuarded(ui->sgTimerCalibration, &TStringGrid::ContextPopup, this,
        &TMainForm::sgTimerCalibrationContextPopup);
    ConnectGuarded(ui->meTimerResult, &TMaskEdit::Change, this, &TMainForm::meTimerResultChange);
    ConnectGuarded(
        ui->meTimerResult, &TMaskEdit::KeyPress, this, &TMainForm::meTimerResultKeyPress);
    ConnectGuarded(
        ui->sgTimerResults, &TStringGrid::SelectCell, this, &TMainForm::sgTimerResultsSelectCell);
    ConnectGuarded(ui->sgTimerResults, &TStringGrid::ContextPopup, this,
        &TMainForm::sgTimerResultsContextPopup);
    ConnectGuarded(ui->TabSheet6, &TTabSheet::Show, this, &TMainForm::TabSheet6Show);
    ConnectGuarded(ui->sgTimerSummary, &TStringGrid::ContextPopup, this,
        &TMainForm::sgTimerSummaryContextPopup);
    ConnectGuarded(ui->TabSheet9, &TTabSheet::Show, this, &TMainForm::TabSheet9Show);
    ConnectGuarded(ui->TabSheet9, &TTabSheet::Resize, this, &TMainForm::TabSheet9Resize);
    ConnectGuarded(
        ui->btnCommitSettings, &QPushButton::clicked, this, &TMainForm::btnCommitSettingsClick);
    ConnectGuarded(ui->TabSheet7, &TTabSheet::Show, this, &TMainForm::TabSheet7Show);
    ConnectGuarded(ui->TabSheet8, &TTabSheet::Show, this, &TMainForm::TabSheet8Show);
    ConnectGuarded(HelpTimer, &QTimer::timeout, this, &TMainForm::HelpTimerTimer);
    ConnectGuarded(
        mnuCalcKbdExclude, &QAction::triggered, this, &TMainForm::mnuCalcKbdExcludeClick);
    ConnectGuarded(
        mnuCalcKbdInclude, &QAction::triggered, this, &TMainForm::mnuCalcKbdIncludeClick);
    ConnectGuarded(mnuCalcTrmCalcTrmExclude, &QAction::triggered, this,
        &TMainForm::mnuCalcTrmCalcTrmExcludeClick);
    ConnectGuarded(mnuCalcTrmCalcTrmInclude, &QAction::triggered, this,
        &TMainForm::mnuCalcTrmCalcTrmIncludeClick);
    ConnectGuarded(N2, &QAction::triggered, this, &TMainForm::N2Click);
    ConnectGuarded(N3, &QAction::triggered, this, &TMainForm::N3Click);
    ConnectGuarded(N1, &QAction::triggered, this, &TMainForm::N1Click);
    ConnectGuarded(J1, &QAction::triggered, this, &TMainForm::J1Click);

    // Comes last because it uses the finished controls, starts the reader and brings the page
    // controls to their first page.
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Focus moves while the children go, and the edit actions go with them.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // A trial thread draws on the trial window and writes into Log, both of which go with us.
    StopExecutionThread();
    // The thread object holds references to the trial window's canvas and to Log, so it is
    // released before the child widgets are deleted.
    CurrentExecutionThread.reset();
    // The reader handles what is still in the pipe, then its read fails. Waiting here runs a stop
    // it may still hand over, while the trial window exists.
    CloseHandle(FPipeWrite);
    // Null when the pipe could not be created, as no reader was started then.
    if (FPipeReader) {
        FPipeReader->WaitFor();
        FPipeReader.reset();
    }
    // Closed only now, because the reader was still reading from this handle until WaitFor
    // returned.
    CloseHandle(FPipeRead);
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::SetUpActions()
{
    // F9 and Ctrl+S act from every window of the program, the trial window included; a modal
    // window blocks them, because it blocks the main window they belong to.
    ui->BeginExecution->setShortcutContext(Qt::ApplicationShortcut);
    ui->ProtocolSave->setShortcutContext(Qt::ApplicationShortcut);

    // Outside a QDialog the default mark does not make Enter press the button; keyPressEvent does
    // that, choosing by page through DefaultButton.
    ui->Execute->setDefault(true);
    ui->btnCommitSettings->setDefault(true);

    // Sets the starting state; from then on each focus change repeats it.
    UpdateEditActions();
    ConnectGuarded(qApp, &QApplication::focusChanged, this, &TMainForm::UpdateEditActions);
}

void TMainForm::UpdateEditActions()
{
    // All six actions share one state that depends on focus alone. Read-only controls are dealt
    // with later, in RunOn.
    const bool active = FocusedEditControl() != nullptr;
    for (QAction *action : { ui->EditCut, ui->EditCopy, ui->EditPaste, ui->EditSelectAll,
             ui->EditUndo, ui->EditDelete })
        action->setEnabled(active);
}

QPushButton *TMainForm::DefaultButton() const
{
    // Only pages 0 and 3 have a button for Enter; on the others keyPressEvent gets null and passes
    // the key on.
    switch (ui->PageControl1->ActivePageIndex()) {
    case 0:
        return ui->Execute;
    case 3:
        return ui->btnCommitSettings;
    default:
        return nullptr;
    }
}

void TMainForm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that flag is masked out before the test. With
    // Shift, Ctrl or Alt held the key is not treated as a button press.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A focused push button takes precedence over the page's default one.
        QPushButton *button = qobject_cast<QPushButton *>(focusWidget());
        if (!button)
            button = DefaultButton();
        // With a disabled or hidden button the key is not consumed and goes on to QWidget.
        if (button && button->isEnabled() && button->isVisible()) {
            event->accept();
            button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::FormCreate()
{
    CurrentExecutionThread.reset();
    if (!CreatePipe(FPipeRead, FPipeWrite)) {
        // Without the pipe Esc could not end a run in the full-screen window: no run starts, and
        // every attempt says why.
        FPipeError = "Cannot create the fixation pipe. " + std::system_category().message(errno);
        ShowExceptionMessage(QString::fromStdString(FPipeError));
    }
    // Made even when the pipe failed, since other code here uses the window; BeginExecutionExecute
    // then refuses to start a run. The main window owns it as its Qt parent.
    Execution = new TExecution(this, FPipeWrite);
    Execution->setObjectName(QStringLiteral("Execution"));
    // Only the main window's close ends the program, even while a run is shown.
    Execution->setAttribute(Qt::WA_QuitOnClose, false);
    // The window, the reader and both handles belong together: the trial window writes to
    // FPipeWrite, and the reader gets those bytes from FPipeRead.
    if (FPipeRead != InvalidHandle)
        FPipeReader = TThread::Create<TPipeReader>(FPipeRead);
    // Both panels lie in the same cell of the results page, each filling it.
    FSourcePanels = { ui->panelEventSource_Keyboard, ui->panelEventSource_Keyboard,
        ui->panelEventSource_ExternalTimer };
    // The column comes first and the row second, so both headings stand in row 0.
    ui->sgTimerCalibration->SetCells(0, 0, QStringLiteral("Системное время"));
    ui->sgTimerCalibration->SetCells(1, 0, QStringLiteral("Секундомер"));
    ui->sgTimerResults->SetCells(0, 0, QStringLiteral("Моменты фиксации"));
    ResetPageControls(*this);
}

void TMainForm::BeginExecutionExecute()
{
    // The exception ends in the guard that ConnectGuarded put around this slot, which shows its
    // text in an error box.
    if (FPipeWrite == InvalidHandle)
        throw Exception(FPipeError);
    // Waits until the old run has ended. This must precede ReleaseModel, which gives null for a
    // thread that is not finished and would leave no storage to take over.
    StopExecutionThread();
    Execution->ShowFullScreen();
    // The image's bitmap is made at its first use with the image's size at that moment: the
    // layout gives the image the full-screen size first.
    if (QLayout *layout = Execution->layout())
        layout->activate();
    TCanvas &canvas = Execution->Image1()->Canvas();
    const QSize screen = ScreenSize();
    // The ended run's model hands its scenes' storage on to the new one; the ended thread is
    // released once the new pair exists, so that a failure leaves it in place.
    auto model = CreateOccultationModel(ui->drawMode->ItemIndex(), screen.width(), screen.height(),
        CurrentExecutionThread ? CurrentExecutionThread->ReleaseModel() : nullptr);
    // The new thread is built before the assignment destroys the old one, which has already ended
    // and so is released without a wait.
    CurrentExecutionThread
        = TThread::Create<TExecutionThread>(std::move(model), canvas, *ui->Log, *EventQueue);
}

void TMainForm::eventTimeSourceClick()
{
    const int source = ui->eventTimeSource->ItemIndex();
    // The reader's thread compares this number with each fixation byte, so a new choice counts
    // from the next byte read.
    FSelectedSource.store(source);
    if (source == ComKeySource) {
        // Refilled from scratch on every choice, so ports do not pile up and newly attached ones
        // appear.
        ui->comKeyPort->clear();
        for (const std::string &name : SerialPortNames())
            ui->comKeyPort->addItem(QString::fromStdString(name));
        ui->comKeyPort->show();
        // With no ports found the list stays empty and nothing is selected.
        if (ui->comKeyPort->count() > 0)
            ui->comKeyPort->setCurrentIndex(0);
        ShowMessage(QStringLiteral("Режим пока не реализован"));
        // The button stays off until another source is chosen, which takes the branch below.
        ui->Execute->setEnabled(false);
    } else {
        ui->comKeyPort->hide();
        ui->Execute->setEnabled(true);
    }
}

void TMainForm::StopExecution()
{
    // The run ends before the window closes, so no scene is drawn on a window that is already
    // hidden.
    StopExecutionThread();
    // A close made by the program is not spontaneous, so TExecution::FormClose hides the window
    // instead of ignoring the request as it does for Alt+F4.
    if (Execution)
        Execution->close();
}

void StopExecutionThread()
{
    // Lets callers stop without asking first: before the first run there is nothing to end.
    if (!CurrentExecutionThread)
        return;
    // Only a request: the thread sees it at its next check, after at most one 500 ms slice if it
    // is pausing. The wait must follow, because callers go on to take the model or free what the
    // thread uses. The object itself is kept for ReleaseModel.
    CurrentExecutionThread->Terminate();
    CurrentExecutionThread->WaitFor();
}

void ResetPageControls(QObject &owner)
{
    // findChildren searches the whole tree below the owner, so page controls nested inside other
    // pages are reset as well.
    for (auto *pages : owner.findChildren<TPageControl *>())
        pages->SetActivePageIndex(0);
}

void Unit1Initialization()
{
    EventQueue = std::make_unique<TEventQueue>();
    FixationTimes = std::make_unique<TTimeList>();
    // Fills this unit's table only; TExecutionThread::InitializeTwoDigits fills the one used for
    // the protocol's time stamps.
    FillTwoDigits(TwoDigits);
}

void Unit1Finalization()
{
    // Both threads must have ended by now, which the main window's destructor sees to: the trial
    // thread adds to this queue and the reader to FixationTimes.
    EventQueue.reset();
    FixationTimes.reset();
}
