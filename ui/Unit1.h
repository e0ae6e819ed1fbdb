#pragma once
// The main window. Its handlers live in one file per page or concern:
//   Unit1.cpp           the unit's globals, construction, start-up, run control, the pipe reader
//   Unit1Protocol.cpp   the protocol page
//   Unit1Results.cpp    result tables, keyboard results, row exclusion
//   Unit1Stopwatch.cpp  stopwatch time entry, row commands, clock window, stopwatch results
//   Unit1Pages.cpp      settings page, page navigation, Help and About
// The matching and the statistics shared by both result grids are in Unit1Analysis.

#include "core/Events.h"
#include "platform/Pipe.h"
#include "platform/TextConv.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <string>

class QAction;
class QFileDialog;
class QFrame;
class QKeyEvent;
class QMenu;
class QPushButton;
class QTimer;
class TExecutionThread;
class TPipeReader;
class TStringGrid;

//! The fixation sources, by the index of eventTimeSource.
enum TFixationSource : int { KeyboardSource = 0, ComKeySource = 1, StopwatchSource = 2 };

namespace Ui {
class TMainForm;
}

class TMainForm : public QWidget
{
    Q_OBJECT

public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    //! The form's components, for the handlers and for tests.
    Ui::TMainForm &Form() const { return *ui; }

    // Start-up and run control
    void FormCreate();
    void BeginExecutionExecute();
    void eventTimeSourceClick();
    //! What the pipe reader has this thread do on the stop byte.
    void StopExecution();
    //! The fixation source as the pipe reader sees it.
    int SelectedFixationSource() const { return FSelectedSource.load(); }
    //! The button that Enter presses on the page shown, or none.
    QPushButton *DefaultButton() const;

    // Protocol page
    void ProtocolSaveExecute();
    void ProtocolClearExecute();
    void Button3Click();

    // Result tables and keyboard results
    void EnsureRowCount(TStringGrid &grid, int row);
    void AddKeyboardRow(int &row, const std::string &c0, const std::string &c1,
        const std::string &c2, const std::string &c3, const std::string &c4);
    void AddSummaryRow(int &row, const std::string &c0, const std::string &c1,
        const std::string &c2, const std::string &c3, const std::string &c4);
    void TabSheet3Show();
    void ShowResults(int source);
    void ShowKeyboardResults();
    void ShowComKeyResults();
    void ResetEventsClick();
    void sgKeyboardContextPopup(const QPoint &mousePos);
    void sgTimerSummaryContextPopup(const QPoint &mousePos);
    void mnuCalcKbdExcludeClick();
    void mnuCalcKbdIncludeClick();
    void mnuCalcTrmCalcTrmExcludeClick();
    void mnuCalcTrmCalcTrmIncludeClick();

    // Stopwatch
    void meTimerSysTimeChange();
    void meTimeFixTimeChange();
    void meTimerResultChange();
    void sgTimerCalibrationSelectCell(int ACol, int ARow, bool &CanSelect);
    void sgTimerResultsSelectCell(int ACol, int ARow, bool &CanSelect);
    void meTimerSysTimeKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void meTimeFixTimeKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void meTimerResultKeyPress(QChar &Key);
    void sgTimerCalibrationContextPopup(const QPoint &mousePos);
    void sgTimerResultsContextPopup(const QPoint &mousePos);
    void N1Click();
    void N2Click();
    void J1Click();
    void N3Click();
    void Button4Click();
    void ShowStopwatchResults();
    void TabSheet6Show();

    // Settings, page navigation, Help and About
    void SetSettingValue(int row, double value);
    int32_t GetSettingValue(int row) const;
    void ShowSettings();
    void TabSheet9Show();
    void btnCommitSettingsClick();
    void TabSheet9Resize();
    void PushPage(int page);
    void PageControl1Change();
    void TabSheet8Show();
    void HelpTimerTimer();
    void TabSheet7Show();

    // Components that the form description does not hold
    QTimer *HelpTimer = nullptr;
    QMenu *menuKbdResult = nullptr;
    QAction *mnuCalcKbdExclude = nullptr;
    QAction *mnuCalcKbdInclude = nullptr;
    QMenu *menuTimerResult = nullptr;
    QAction *mnuCalcTrmCalcTrmExclude = nullptr;
    QAction *mnuCalcTrmCalcTrmInclude = nullptr;
    QMenu *menuTimerCalibrationManipulator = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
    QMenu *menuTimerResultManipulator = nullptr;
    QAction *N1 = nullptr;
    QAction *J1 = nullptr;
    QFileDialog *SaveDialog1 = nullptr;

protected:
    //! Enter that no control took presses the focused button, else the page's default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TMainForm> ui;

    // Start-up and run control
    void SetUpActions();
    void UpdateEditActions();

    // Result tables and keyboard results
    //! Blanks columns 0 to ColCount - 2 in every row and titles them; the mark column stays.
    void ResultTitlePass(TStringGrid &grid);
    void AddResultRow(TStringGrid &grid, int &row, const std::string &c0, const std::string &c1,
        const std::string &c2, const std::string &c3, const std::string &c4);
    //! Offers the one exclusion command that fits the row under mousePos, if it has a delay.
    void PopupResultMenu(
        TStringGrid &grid, QMenu &menu, QAction &exclude, QAction &include, const QPoint &mousePos);
    //! Writes mark into the mark column of the row that item was last offered for.
    static void SetExclusionMark(TStringGrid &grid, const QAction &item, const QString &mark);

    THandle FPipeRead = InvalidHandle;
    THandle FPipeWrite = InvalidHandle;
    //! Why there is no pipe; empty while there is one.
    std::string FPipeError;
    std::unique_ptr<TPipeReader> FPipeReader;
    // Protocol page: the name chosen last, offered again by the next save.
    QString FProtocolFileName;
    std::array<QFrame *, 3> FSourcePanels {};
    int32_t FCurrentPage = 0;
    int32_t FPreviousPage = 0;
    //! The copy of eventTimeSource's index that the pipe reader reads.
    std::atomic<int> FSelectedSource { 0 };
};

//! The main window, set when it is created.
extern TMainForm *MainForm;
//! The trial thread of the latest run, or none; it owns its model.
extern std::unique_ptr<TExecutionThread> CurrentExecutionThread;
//! Asks CurrentExecutionThread, if set, to terminate and waits until it has ended; the wait
//! carries out the hand-offs it still requests. The thread object stays.
void StopExecutionThread();
extern std::unique_ptr<TEventQueue> EventQueue;
extern std::unique_ptr<TTimeList> FixationTimes;
//! The unit's own two-digit table.
extern TTwoDigits TwoDigits;

//! The fixation reader: stamps keyboard and serial-port fixations of the selected source into
//! FixationTimes and has the user-interface thread stop the run on the stop byte. Returns 0 once
//! a read fails, which closing the pipe's write end brings about.
uint32_t PipeReaderThreadProc(THandle APipeRead);

// Stopwatch time entry
//! The fill character repeated up to width in front of text; a text as long as width or longer
//! comes back unchanged.
QString PadLeft(const QString &text, int width, QChar fill);

//! Every page control owned by the owner shows its first page.
void ResetPageControls(QObject &owner);

void Unit1Initialization();
void Unit1Finalization();
