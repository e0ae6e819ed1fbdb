// The stopwatch panel of the main window: time entry into the calibration and reading grids,
// their row commands, the clock window button, and the stopwatch results.
#include "tests/ui/MainFormFixture.h"

#include "core/Events.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "platform/TextConv.h"
#include "ui/SampleTimer.h"
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Enters times into the stopwatch panel and checks the grids, the clock window and the results
// table. Typed text goes from a mask edit into the current row of the calibration grid (computer
// time and stopwatch time) or of the readings grid. The results are computed from those two grids
// and the occultations in EventQueue. In all grids row 0 holds the titles and entries start at row
// 1. Many checks depend on the keyboard focus, so the fixture needs a shown, active window, and
// dates count from the fixed day below instead of today's date.
const TDateTime Day = EncodeDate(2024, 3, 14);

// A TDateTime counts in days, so adding a whole number moves the date and keeps the time. At(-1,
// 20, 0, 0, 0) is eight in the evening before Day, At(1, 0, 0, 5, 0) five seconds into the day
// after it.
TDateTime At(int dayOffset, int hour, int minute, int second, int millisecond)
{
    return Day + dayOffset + EncodeTime(hour, minute, second, millisecond);
}

// Numbers in the results follow the locale, so "0.25" becomes "0,25" where the separator is a
// comma. Times of day keep their point and must not pass through here.
QString Local(const char *number)
{
    return QString::fromUtf8(number).replace(
        QLatin1Char('.'), QLatin1Char(LocaleDecimalSeparator()));
}

// A shown and active main window on the results page, a virtual clock and recorded boxes.
class StopwatchFixture : public MainFormFixture
{
protected:
    // Starts the clock at noon of Day, which is "now" for every test that does not set it again.
    StopwatchFixture() : MainFormFixture(At(0, 12, 0, 0, 0))
    {
        // The titles that start-up writes.
        Form().sgTimerCalibration->SetCells(0, 0, QStringLiteral("Системное время"));
        Form().sgTimerCalibration->SetCells(1, 0, QStringLiteral("Секундомер"));
        Form().sgTimerResults->SetCells(0, 0, QStringLiteral("Моменты фиксации"));
        // A fixed size leaves free space below and beside the cells, which the right-click tests
        // aim at.
        MainWindow().move(0, 0);
        MainWindow().resize(700, 500);
        MainWindow().show();
        QApplication::setActiveWindow(&MainWindow());
        // The window must be active before focus changes can be observed. EXPECT is used because
        // ASSERT does not compile in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&MainWindow()));
        // The sub-page and the source are chosen before the page is opened, since opening it also
        // shows its current sub-page.
        Form().pagesTimer->SetActivePageIndex(0);
        Form().eventTimeSource->SetItemIndex(StopwatchSource);
        Form().PageControl1->SetActivePageIndex(Form().PageControl1->indexOf(Form().TabSheet3));
    }

    TStringGrid &Calibration() const { return *Form().sgTimerCalibration; }
    TStringGrid &Readings() const { return *Form().sgTimerResults; }
    TStringGrid &Summary() const { return *Form().sgTimerSummary; }

    // Finds the index from the page widget, so the tests do not depend on the order of the tabs.
    void ShowSubPage(QWidget *page) const
    {
        Form().pagesTimer->SetActivePageIndex(Form().pagesTimer->indexOf(page));
    }
};

// ---- Time entry ----------------------------------------------------------------------------

TEST(PadLeftTest, FillsUpToTheWidthAndKeepsLongerTexts)
{
    EXPECT_EQ(PadLeft("7", 2, '0'), "07");
    // The width is a minimum: a longer text is returned whole, not cut.
    EXPECT_EQ(PadLeft("123", 2, '0'), "123");
    EXPECT_EQ(PadLeft("12", 2, '0'), "12");
    EXPECT_EQ(PadLeft("", 3, ' '), "   ");
}

using StopwatchGridsTest = StopwatchFixture;

// Checks the state that later tests build on: five rows, row 1 current, and edits whose changes
// are stored.
TEST_F(StopwatchGridsTest, HaveTheirLayoutAtCreation)
{
    TStringGrid &calibration = Calibration();
    EXPECT_EQ(calibration.ColCount(), 2);
    EXPECT_EQ(calibration.ColWidth(0), 112);
    EXPECT_EQ(calibration.ColWidth(1), 114);
    TStringGrid &readings = Readings();
    EXPECT_EQ(readings.ColCount(), 1);
    EXPECT_EQ(readings.ColWidth(0), 112);
    for (TStringGrid *grid : { &calibration, &readings }) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(grid->RowCount(), 5);
        EXPECT_EQ(grid->DefaultRowHeight(), 18);
        EXPECT_TRUE(grid->RowSelect());
        // The cells themselves cannot be edited, so typed times have to come in through the mask
        // edits. Model row 0 is the first entry row, because the titles are in the header.
        EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
        EXPECT_EQ(grid->Row(), 1);
    }
    for (TMaskEdit *edit : { Form().meTimerSysTime, Form().meTimeFixTime, Form().meTimerResult }) {
        // Tag 0 means that a change in the edit is stored in the grid; 1 means that it is just
        // shown.
        EXPECT_EQ(edit->Tag(), 0);
    }
    EXPECT_EQ(Form().meTimerSysTime->displayText(), "00:00:00.000");
}

// One piece of typing into one of the three mask edits, and the text it must leave in the grid.
struct TTypingCase
{
    const char *Name;
    // Object name of the edit, which the test looks up in the main window.
    const char *Edit;
    const char *Start; //!< assigned (and so stored) before typing
    int Caret;
    const char *Keys; //!< typed; empty: select everything and press Delete
    const char *Stored;
    // Negative when the position of the caret is not checked.
    int CaretAfter;
};

void PrintTo(const TTypingCase &c, std::ostream *os)
{
    *os << c.Name;
}

// A field above its limit is set to the limit as a whole. Typing 7 over the tens of 05 minutes
// makes 75, which becomes 59, so the units change too. A 9 as first digit of the hours makes 90,
// which becomes 23. The caret still advances by one typed digit, skipping a separator when a field
// is full.
const TTypingCase TypingCases[] = {
    { "NineFirstLimitsTheHours", "meTimerSysTime", "", 0, "9", "23:00:00.000", 1 },
    { "MinutesTensOvertyped", "meTimerSysTime", "12:05:30.500", 3, "7", "12:59:30.500", 4 },
    { "SecondsTensOvertyped", "meTimeFixTime", "01:02:03.45", 6, "8", "01:02:59.45", 7 },
    { "LatestComputerTime", "meTimerSysTime", "", 0, "235959999", "23:59:59.999", 12 },
    { "LatestStopwatchTime", "meTimeFixTime", "", 0, "23595999", "23:59:59.99", 11 },
    { "TypedZerosAndUntouchedPositions", "meTimerResult", "", 0, "10050007", "10:05:00.07", 11 },
    { "AllDigitsDeletedComputerTime", "meTimerSysTime", "12:34:56.789", 0, "", "00:00:00.000", -1 },
    { "AllDigitsDeletedReading", "meTimerResult", "12:34:56.78", 0, "", "00:00:00.00", -1 },
};

class TypingTest : public StopwatchFixture, public testing::WithParamInterface<TTypingCase>
{ };

TEST_P(TypingTest, StoresTheLimitedTextInTheCurrentRow)
{
    const TTypingCase &c = GetParam();
    auto *edit = MainWindow().findChild<TMaskEdit *>(c.Edit);
    ASSERT_NE(edit, nullptr);
    // The edit decides both targets: meTimerResult writes to the readings grid, the other two to
    // columns 0 and 1 of the calibration grid.
    const bool reading = edit == Form().meTimerResult;
    TStringGrid &grid = reading ? Readings() : Calibration();
    const int col = edit == Form().meTimeFixTime ? 1 : 0;
    // An edit on a hidden sub-page cannot take the focus, so its page is shown first.
    ShowSubPage(reading ? Form().TabSheet5 : Form().TabSheet4);
    edit->setFocus();

    // The tag is 0, so this assignment is stored in row 1 as well; the keys then change a stored
    // value.
    edit->SetText(QString::fromUtf8(c.Start));
    edit->setCursorPosition(c.Caret);
    if (*c.Keys) {
        QTest::keyClicks(edit, QString::fromUtf8(c.Keys));
    } else {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }

    EXPECT_EQ(grid.Cells(col, 1), c.Stored);
    EXPECT_EQ(edit->displayText(), c.Stored);
    if (c.CaretAfter >= 0) {
        EXPECT_EQ(edit->cursorPosition(), c.CaretAfter);
    }
    EXPECT_EQ(grid.Cells(0, 0), reading ? "Моменты фиксации" : "Системное время");
    // Row 1 is not the last one, so writing to it must not add a row.
    EXPECT_EQ(grid.RowCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypingTest, testing::ValuesIn(TypingCases),
    [](const testing::TestParamInfo<TTypingCase> &info) { return std::string(info.param.Name); });

using TimeEntryTest = StopwatchFixture;

TEST_F(TimeEntryTest, OnlyTheLastRowGrowsTheGrid)
{
    ShowSubPage(Form().TabSheet4);
    TMaskEdit &edit = *Form().meTimeFixTime;
    // Overtypes the first digit, which changes the text the first time and leaves it as it is when
    // repeated on the same row.
    const auto typeOne = [&edit] {
        edit.setCursorPosition(0);
        QTest::keyClick(&edit, Qt::Key_1);
    };
    // Rows 1 to 3 of five have a row below them, so the grid keeps its size.
    for (int row = 1; row <= 3; ++row) {
        Calibration().SetRow(row);
        typeOne();
        EXPECT_EQ(Calibration().RowCount(), 5) << "row " << row;
    }
    Calibration().SetRow(4);
    typeOne();
    EXPECT_EQ(Calibration().RowCount(), 6);
    // Row 4 was the last of five rows and its first entry made a sixth. It is no longer the last,
    // so a second entry there adds nothing.
    typeOne();
    EXPECT_EQ(Calibration().RowCount(), 6);
    EXPECT_EQ(Calibration().Cells(1, 4), "10:00:00.00");

    // A change that is limited runs the handler twice, yet adds one row.
    Calibration().SetRow(5);
    edit.setCursorPosition(0);
    // 9 makes 90 hours, which is set back to 23: two changes from one key. The count must go from
    // 6 to 7, not to 8.
    QTest::keyClick(&edit, Qt::Key_9);
    EXPECT_EQ(Calibration().Cells(1, 5), "23:00:00.00");
    EXPECT_EQ(Calibration().RowCount(), 7);
}

// Loading a row puts texts into the edits, and that must not count as typing: it would write one
// row's times into another.
TEST_F(TimeEntryTest, SelectingARowLoadsItWithoutWritingIt)
{
    ShowSubPage(Form().TabSheet4);
    TStringGrid &grid = Calibration();
    grid.SetCells(0, 1, "08:00:00.000");
    grid.SetCells(1, 1, "00:01:00.00");
    grid.SetCells(0, 2, "09:30:15.250");
    grid.SetCells(1, 2, "00:02:03.40");
    grid.SetCells(0, 3, "09:30:15.250");
    grid.SetCells(1, 3, "00:02:03.40");

    grid.SetRow(2);
    EXPECT_EQ(Form().meTimerSysTime->displayText(), "09:30:15.250");
    EXPECT_EQ(Form().meTimeFixTime->displayText(), "00:02:03.40");
    // Row 1 was current before. Its texts are unchanged, so the load did not write the new values
    // back to it.
    EXPECT_EQ(grid.Cells(0, 1), "08:00:00.000");
    EXPECT_EQ(grid.Cells(1, 1), "00:01:00.00");
    // The tag that suppresses storing is back at 0; left at 1, the next typed digit would not
    // reach the grid.
    EXPECT_EQ(Form().meTimerSysTime->Tag(), 0);
    EXPECT_EQ(Form().meTimeFixTime->Tag(), 0);

    // Row 3 shows what the edits show already: no change, and the next keystroke is stored.
    grid.SetRow(3);
    EXPECT_EQ(Form().meTimerSysTime->Tag(), 0);
    Form().meTimerSysTime->setCursorPosition(0);
    // The 1 replaces the first digit of 09:30:15.250, giving 19:30:15.250 in row 3 while row 2,
    // which held the same time, keeps it.
    QTest::keyClick(Form().meTimerSysTime, Qt::Key_1);
    EXPECT_EQ(grid.Cells(0, 3), "19:30:15.250");
    EXPECT_EQ(grid.Cells(0, 2), "09:30:15.250");

    // An empty row shows zeros and stays empty.
    grid.SetRow(4);
    EXPECT_EQ(Form().meTimerSysTime->displayText(), "00:00:00.000");
    EXPECT_EQ(Form().meTimeFixTime->displayText(), "00:00:00.00");
    EXPECT_EQ(grid.Cells(0, 4), "");
    EXPECT_EQ(grid.Cells(1, 4), "");
    EXPECT_EQ(grid.Cells(0, 3), "19:30:15.250");

    Readings().SetCells(0, 2, "00:10:00.50");
    ShowSubPage(Form().TabSheet5);
    Readings().SetRow(2);
    EXPECT_EQ(Form().meTimerResult->displayText(), "00:10:00.50");
    EXPECT_EQ(Readings().Cells(0, 1), "");
    EXPECT_EQ(Form().meTimerResult->Tag(), 0);
    // Selecting a row in the grid also moves the focus to the edit, ready for typing.
    EXPECT_EQ(QApplication::focusWidget(), Form().meTimerResult);
}

TEST_F(TimeEntryTest, TheTitleRowIsNeverWritten)
{
    ShowSubPage(Form().TabSheet4);
    TStringGrid &grid = Calibration();
    grid.SetRow(0);
    // The masks take digits only, so the titles load as zeros.
    EXPECT_EQ(Form().meTimerSysTime->displayText(), "00:00:00.000");
    EXPECT_EQ(Form().meTimeFixTime->displayText(), "00:00:00.00");
    Form().meTimerSysTime->setCursorPosition(0);
    // Digits typed with the title row current stay in the edits. They must reach neither the
    // titles nor any entry row, nor add a row.
    QTest::keyClicks(Form().meTimerSysTime, "95");
    Form().meTimeFixTime->setCursorPosition(0);
    QTest::keyClicks(Form().meTimeFixTime, "1");
    EXPECT_EQ(grid.Cells(0, 0), "Системное время");
    EXPECT_EQ(grid.Cells(1, 0), "Секундомер");
    for (int row = 1; row < grid.RowCount(); ++row) {
        EXPECT_EQ(grid.Cells(0, row), "");
        EXPECT_EQ(grid.Cells(1, row), "");
    }
    EXPECT_EQ(grid.RowCount(), 5);
}

// An Enter key with its modifiers, pressed in one of the calibration edits, and the widget
// expected to have the focus afterwards.
struct TEnterCase
{
    const char *Name;
    const char *Edit;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    // Object name of the widget, either the other edit or the grid.
    const char *Focus;
};

void PrintTo(const TEnterCase &c, std::ostream *os)
{
    *os << c.Name;
}

// Shift is the modifier that reverses the direction; Ctrl, Alt and the keypad flag leave it
// forward. Forward runs from the computer time to the stopwatch time and on to the grid, and
// backward from the stopwatch time to the computer time and on to the grid.
const TEnterCase EnterCases[] = {
    { "SysTimeEnter", "meTimerSysTime", Qt::Key_Return, Qt::NoModifier, "meTimeFixTime" },
    { "SysTimeKeypadEnter", "meTimerSysTime", Qt::Key_Enter, Qt::KeypadModifier, "meTimeFixTime" },
    { "SysTimeCtrlEnter", "meTimerSysTime", Qt::Key_Return, Qt::ControlModifier, "meTimeFixTime" },
    { "SysTimeShiftEnter", "meTimerSysTime", Qt::Key_Return, Qt::ShiftModifier,
        "sgTimerCalibration" },
    { "FixTimeEnter", "meTimeFixTime", Qt::Key_Return, Qt::NoModifier, "sgTimerCalibration" },
    { "FixTimeAltEnter", "meTimeFixTime", Qt::Key_Return, Qt::AltModifier, "sgTimerCalibration" },
    { "FixTimeShiftEnter", "meTimeFixTime", Qt::Key_Return, Qt::ShiftModifier, "meTimerSysTime" },
    { "FixTimeShiftKeypadEnter", "meTimeFixTime", Qt::Key_Enter,
        Qt::ShiftModifier | Qt::KeypadModifier, "meTimerSysTime" },
};

class CalibrationEnterTest : public StopwatchFixture, public testing::WithParamInterface<TEnterCase>
{ };

TEST_P(CalibrationEnterTest, MovesTheFocusAndConsumesTheKey)
{
    const TEnterCase &c = GetParam();
    ShowSubPage(Form().TabSheet4);
    auto *edit = MainWindow().findChild<TMaskEdit *>(c.Edit);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // QLineEdit emits returnPressed when it handles the key itself, so a count of 0 shows that the
    // key was consumed before that.
    QSignalSpy returns(edit, &QLineEdit::returnPressed);
    QTest::keyClick(edit, c.Key, c.Modifiers);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.Focus);
    EXPECT_EQ(returns.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CalibrationEnterTest, testing::ValuesIn(EnterCases),
    [](const testing::TestParamInfo<TEnterCase> &info) { return std::string(info.param.Name); });

TEST_F(TimeEntryTest, EnterInTheReadingMovesToTheNextRow)
{
    ShowSubPage(Form().TabSheet5);
    TMaskEdit &edit = *Form().meTimerResult;
    Readings().SetCells(0, 2, "00:03:00.25");
    edit.setFocus();
    QSignalSpy returns(&edit, &QLineEdit::returnPressed);

    // Moves from row 1 to row 2 and loads its time. The focus stays in the edit, so a column of
    // readings needs no other key.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(Readings().Row(), 2);
    EXPECT_EQ(edit.displayText(), "00:03:00.25");
    EXPECT_EQ(QApplication::focusWidget(), &edit);
    // Passing through an empty row must not store the zeros that the mask shows for it.
    EXPECT_EQ(Readings().Cells(0, 1), "");

    // Unlike in the calibration edits, Shift does not reverse the direction here.
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Readings().Row(), 3);

    // There is no row below the last one: the row stays current and the focus goes to the grid.
    Readings().SetRow(Readings().RowCount() - 1);
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(Readings().Row(), Readings().RowCount() - 1);
    EXPECT_EQ(QApplication::focusWidget(), Form().sgTimerResults);
    EXPECT_EQ(returns.count(), 0);
}

// What the observer does: keys reach whatever has the focus, and each load hands the focus back
// to an edit, into which the next entry is typed at once.
TEST_F(TimeEntryTest, PairsAndReadingsAreEnteredOneAfterAnother)
{
    // No widget is named, so a wrong focus anywhere in the sequence would send the digits to the
    // wrong column.
    const auto type = [](const char *keys) {
        QTest::keyClicks(static_cast<QWidget *>(nullptr), QString::fromUtf8(keys));
    };
    const auto press = [](Qt::Key key) { QTest::keyClick(static_cast<QWidget *>(nullptr), key); };

    ShowSubPage(Form().TabSheet4);
    Form().meTimerSysTime->setFocus();
    // Digits without separators: "102000250" reads 10:20:00.250 and "00053075" reads 00:05:30.75.
    // The last two pairs are equal, to show that a repeated value is stored for its own row.
    const char *const pairs[][2]
        = { { "101500000", "00000500" }, { "102000250", "00053075" }, { "102000250", "00053075" } };
    for (const auto &pair : pairs) {
        // The first Enter goes on to the stopwatch time and the second to the grid. Down then
        // selects the next row, whose load returns the focus to the computer time.
        type(pair[0]);
        press(Qt::Key_Return);
        type(pair[1]);
        press(Qt::Key_Return);
        press(Qt::Key_Down);
    }
    EXPECT_EQ(Calibration().Cells(0, 1), "10:15:00.000");
    EXPECT_EQ(Calibration().Cells(1, 1), "00:00:05.00");
    for (int row = 2; row <= 3; ++row) {
        EXPECT_EQ(Calibration().Cells(0, row), "10:20:00.250") << "row " << row;
        EXPECT_EQ(Calibration().Cells(1, row), "00:05:30.75") << "row " << row;
    }

    ShowSubPage(Form().TabSheet5);
    Form().meTimerResult->setFocus();
    // Enter alone moves to the next reading, so there is no Down key in this loop.
    for (const char *reading : { "00000731", "00011500", "00011500" }) {
        type(reading);
        press(Qt::Key_Return);
    }
    EXPECT_EQ(Readings().Cells(0, 1), "00:00:07.31");
    EXPECT_EQ(Readings().Cells(0, 2), "00:01:15.00");
    EXPECT_EQ(Readings().Cells(0, 3), "00:01:15.00");
}

// ---- Row commands --------------------------------------------------------------------------

// The grid's client point at the centre of a cell; row 0 is the title row.
QPoint CellPoint(const TStringGrid &grid, int col, int row)
{
    // The titles are drawn by the header, a separate widget with its own coordinates, so the point
    // is worked out there and mapped to the grid.
    if (row == 0) {
        const QHeaderView *titles = grid.horizontalHeader();
        const QPoint inTitles(titles->sectionViewportPosition(col) + titles->sectionSize(col) / 2,
            titles->height() / 2);
        return titles->mapTo(&grid, inTitles);
    }
    // Grid row 1 is model row 0, hence the subtraction.
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, col));
    return grid.viewport()->mapTo(&grid, cell.center());
}

// A right-click as the user gives it: the press, then the context-menu request.
void RightClick(TStringGrid &grid, const QPoint &clientPoint)
{
    // Mouse events go to the innermost widget under the pointer: the viewport of the cells or that
    // of the header, not the grid around them.
    QWidget *target = grid.viewport();
    if (grid.horizontalHeader()->geometry().contains(clientPoint)) {
        target = grid.horizontalHeader()->viewport();
    }
    const QPoint local = target->mapFrom(&grid, clientPoint);
    QTest::mousePress(target, Qt::RightButton, {}, local);
    QTest::mouseRelease(target, Qt::RightButton, {}, local);
    // Sent separately, as a press given by QTest does not bring a context-menu request with it. It
    // carries the global position, where the menu is expected to open.
    QContextMenuEvent request(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &request);
}

// The arguments of one SelectCell signal, in the order in which they arrive.
struct TSelection
{
    int Col;
    int Row;
    // Comparing all members lets whole vectors of selections be compared at once.
    bool operator==(const TSelection &) const = default;
};

void PrintTo(const TSelection &s, std::ostream *os)
{
    *os << "(" << s.Col << ", " << s.Row << ")";
}

// A right-click on row 3 of the calibration grid, with the selections and the focus it must lead
// to.
struct TRightClickCase
{
    const char *Name;
    int Col;
    // True when another row is current before the click, so that row 3 has to be selected and
    // loaded.
    bool OtherRow;
    std::vector<int> SelectedCols; //!< the columns that select-cell runs for, in order
    const char *Focus;
};

void PrintTo(const TRightClickCase &c, std::ostream *os)
{
    *os << c.Name;
}

// Another row is first selected at column 0, then the clicked column follows if it is a different
// one: clicking column 1 gives 0, 1. On the current row the first step is absent, so column 0
// gives no selection at all and column 1 gives just 1.
const TRightClickCase RightClickCases[] = {
    { "TimeOfAnotherRow", 0, true, { 0 }, "meTimerSysTime" },
    { "ReadingOfAnotherRow", 1, true, { 0, 1 }, "meTimeFixTime" },
    { "MarkOfAnotherRow", 2, true, { 0, 2 }, "meTimerSysTime" },
    { "TimeOfTheCurrentRow", 0, false, {}, "sgTimerCalibration" },
    { "ReadingOfTheCurrentRow", 1, false, { 1 }, "meTimeFixTime" },
    { "MarkOfTheCurrentRow", 2, false, { 2 }, "sgTimerCalibration" },
};

class CalibrationRightClickTest : public StopwatchFixture,
                                  public testing::WithParamInterface<TRightClickCase>
{ };

TEST_P(CalibrationRightClickTest, SelectsRowThenColumnAndOpensTheMenu)
{
    const TRightClickCase &c = GetParam();
    ShowSubPage(Form().TabSheet4);
    TStringGrid &grid = Calibration();
    // Shows the marks column, without which column 2 could not be clicked.
    grid.SetColCount(3);
    grid.SetCells(0, 3, "11:22:33.444");
    grid.SetCells(1, 3, "00:05:06.07");
    if (!c.OtherRow) {
        grid.SetRow(3);
    }
    // Puts the focus on an unrelated button, so the focus found later must come from the click.
    Form().Button4->setFocus();
    std::vector<TSelection> selections;
    // Connected after SetRow, which keeps the selection made by the preparation out of the record.
    QObject::connect(&grid, &TStringGrid::SelectCell, [&selections](int col, int row, bool &) {
        selections.push_back({ col, row });
    });

    const QPoint point = CellPoint(grid, c.Col, 3);
    RightClick(grid, point);

    std::vector<TSelection> expected;
    for (const int col : c.SelectedCols) {
        expected.push_back({ col, 3 });
    }
    EXPECT_EQ(selections, expected);
    EXPECT_EQ(grid.Row(), 3);
    // The clicked column is announced through the signal but does not become current; the grid
    // selects whole rows.
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(Form().meTimerSysTime->displayText(), "11:22:33.444");
    EXPECT_EQ(Form().meTimeFixTime->displayText(), "00:05:06.07");
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.Focus);
    EXPECT_TRUE(MainWindow().menuTimerCalibrationManipulator->isVisible());
    EXPECT_EQ(MainWindow().menuTimerCalibrationManipulator->pos(), grid.mapToGlobal(point));
    // Closes the popup before the fixture goes, as an open menu holds on to mouse and keyboard.
    MainWindow().menuTimerCalibrationManipulator->hide();
}

INSTANTIATE_TEST_SUITE_P(Cases, CalibrationRightClickTest, testing::ValuesIn(RightClickCases),
    [](const testing::TestParamInfo<TRightClickCase> &info) {
        return std::string(info.param.Name);
    });

using RowCommandTest = StopwatchFixture;

TEST_F(RowCommandTest, ReadingsRightClickSelectsTheRowAndOpensTheMenu)
{
    ShowSubPage(Form().TabSheet5);
    TStringGrid &grid = Readings();
    grid.SetCells(0, 2, "00:01:02.03");
    // Row 1 is current, so the edit shows something other than row 2, and a load of row 2 becomes
    // visible.
    Form().meTimerResult->SetText("00:00:09.00");
    std::vector<TSelection> selections;
    QObject::connect(&grid, &TStringGrid::SelectCell, [&selections](int col, int row, bool &) {
        selections.push_back({ col, row });
    });

    const QPoint point = CellPoint(grid, 0, 2);
    RightClick(grid, point);
    EXPECT_EQ(selections, (std::vector<TSelection> { { 0, 2 } }));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(Form().meTimerResult->displayText(), "00:01:02.03");
    EXPECT_EQ(QApplication::focusWidget(), Form().meTimerResult);
    EXPECT_TRUE(MainWindow().menuTimerResultManipulator->isVisible());
    EXPECT_EQ(MainWindow().menuTimerResultManipulator->pos(), grid.mapToGlobal(point));
    MainWindow().menuTimerResultManipulator->hide();

    // The current row again: nothing is reloaded, the grid keeps the focus.
    Form().meTimerResult->SetText("00:00:09.00");
    // Forgets the first click, so that an empty list afterwards speaks for the second one alone.
    selections.clear();
    RightClick(grid, point);
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(Form().meTimerResult->displayText(), "00:00:09.00");
    EXPECT_EQ(QApplication::focusWidget(), &grid);
    EXPECT_TRUE(MainWindow().menuTimerResultManipulator->isVisible());
    MainWindow().menuTimerResultManipulator->hide();
}

TEST_F(RowCommandTest, RightClickOutsideTheCellsOpensNothing)
{
    ShowSubPage(Form().TabSheet4);
    TStringGrid &grid = Calibration();
    grid.SetCells(0, 1, "10:00:00.000");
    const QRect cells = grid.viewport()->geometry();
    // Both points lie inside the viewport but beyond the cells, 2 pixels from its edge. They rely
    // on the window being larger than five rows and two columns.
    const QPoint belowTheRows(cells.left() + 20, cells.bottom() - 2);
    const QPoint rightOfTheColumns(cells.right() - 2, CellPoint(grid, 0, 2).y());
    for (const QPoint &point : { belowTheRows, rightOfTheColumns }) {
        RightClick(grid, point);
        EXPECT_EQ(grid.Row(), 1);
        EXPECT_FALSE(MainWindow().menuTimerCalibrationManipulator->isVisible());
    }
    // A request from the keyboard is refused even though its position lies over the grid.
    QContextMenuEvent fromKeyboard(
        QContextMenuEvent::Keyboard, QPoint(5, 30), grid.mapToGlobal(QPoint(5, 30)));
    QApplication::sendEvent(&grid, &fromKeyboard);
    EXPECT_FALSE(MainWindow().menuTimerCalibrationManipulator->isVisible());
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Cells(0, 1), "10:00:00.000");
}

TEST_F(RowCommandTest, RightClickOnTheTitleRowMakesItCurrent)
{
    ShowSubPage(Form().TabSheet4);
    TStringGrid &grid = Calibration();
    // The title is not a time, so the edit shows zeros, and the title itself must survive the
    // load.
    RightClick(grid, CellPoint(grid, 1, 0));
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(Form().meTimeFixTime->displayText(), "00:00:00.00");
    EXPECT_TRUE(MainWindow().menuTimerCalibrationManipulator->isVisible());
    MainWindow().menuTimerCalibrationManipulator->hide();
    EXPECT_EQ(grid.Cells(1, 0), "Секундомер");
}

// Every text of rows 1 to 4, columns 0 to 2 joined with "|", with a hidden marks column shown.
std::vector<std::string> Entries(TStringGrid &grid, int cols)
{
    // Widens the grid so that hidden columns can be read and puts the count back before returning.
    // The caller can therefore still check the column count after this call.
    const int shown = grid.ColCount();
    grid.SetColCount(cols);
    std::vector<std::string> rows;
    for (int row = 1; row < grid.RowCount(); ++row) {
        std::string text;
        for (int col = 0; col < cols; ++col) {
            text += (col ? "|" : "") + grid.Cells(col, row).toStdString();
        }
        rows.push_back(text);
    }
    grid.SetColCount(shown);
    return rows;
}

// A delete or clear command on a grid filled with the entries A to D, and the texts that must
// remain.
struct TRowCommandCase
{
    const char *Name;
    bool Calibration;
    bool MarksShown;
    // The current row, which decides what delete removes; clear works on all entries whatever it
    // is.
    int Current;
    bool Delete; //!< "Удалить", otherwise "Очистить"
    // Rows 1 to 4 as Entries returns them, hidden marks included.
    std::vector<std::string> Rows;
};

void PrintTo(const TRowCommandCase &c, std::ostream *os)
{
    *os << c.Name;
}

// Delete moves the later rows up and leaves a blank one at the end. Hidden marks do not move
// along: with B deleted, C lands in row 2 and meets the "?" that was beside B. Clear likewise
// leaves hidden marks in place, and delete on the title row changes nothing.
const TRowCommandCase RowCommandCases[] = {
    { "DeleteMovesMarksUp", true, true, 2, true, { "A|a|*", "C|c|", "D|d|?", "||" } },
    { "DeleteLeavesHiddenMarks", true, false, 2, true, { "A|a|*", "C|c|?", "D|d|", "||?" } },
    { "DeleteLastRow", true, true, 4, true, { "A|a|*", "B|b|?", "C|c|", "||" } },
    { "DeleteOnTitleRowKeepsAll", true, true, 0, true, { "A|a|*", "B|b|?", "C|c|", "D|d|?" } },
    { "ClearEmptiesMarks", true, true, 2, false, { "||", "||", "||", "||" } },
    { "ClearLeavesHiddenMarks", true, false, 2, false, { "||*", "||?", "||", "||?" } },
    { "DeleteReading", false, false, 2, true, { "A", "C", "D", "" } },
    { "DeleteFirstReading", false, false, 1, true, { "B", "C", "D", "" } },
    { "ClearReadings", false, false, 3, false, { "", "", "", "" } },
};

class RowCommandsTest : public StopwatchFixture, public testing::WithParamInterface<TRowCommandCase>
{ };

TEST_P(RowCommandsTest, ChangeTheEntriesOnly)
{
    const TRowCommandCase &c = GetParam();
    TStringGrid &grid = c.Calibration ? Calibration() : Readings();
    ShowSubPage(c.Calibration ? Form().TabSheet4 : Form().TabSheet5);
    const QString title = grid.Cells(0, 0);
    const char *names[] = { "A", "B", "C", "D" };
    const char *marks[] = { "*", "?", "", "?" };
    if (c.Calibration) {
        // The marks are written while their column exists; the count set after the loop hides it
        // again for the cases that need it.
        grid.SetColCount(3);
    }
    for (int row = 1; row <= 4; ++row) {
        grid.SetCells(0, row, names[row - 1]);
        grid.SetCells(1, row, QString::fromLatin1(names[row - 1]).toLower());
        grid.SetCells(2, row, marks[row - 1]);
    }
    grid.SetColCount(c.Calibration ? (c.MarksShown ? 3 : 2) : 1);
    grid.SetRow(c.Current);
    TMaskEdit &edit = c.Calibration ? *Form().meTimerSysTime : *Form().meTimerResult;
    edit.SetTag(1); // shown, not stored
    edit.SetText("01:02:03.040");
    // Read back from the edit because the two masks differ: a reading has two decimals, while the
    // assigned text has three.
    const QString shown = edit.displayText();

    QAction *command = c.Calibration ? (c.Delete ? MainWindow().N2 : MainWindow().N3)
                                     : (c.Delete ? MainWindow().N1 : MainWindow().J1);
    command->trigger();

    EXPECT_EQ(Entries(grid, c.Calibration ? 3 : 1), c.Rows);
    EXPECT_EQ(grid.Cells(0, 0), title);
    // Delete moves texts between rows and does not remove a row, so the grid keeps its size.
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ColCount(), c.Calibration ? (c.MarksShown ? 3 : 2) : 1);
    EXPECT_EQ(grid.Row(), c.Current);
    // The commands change the grid and do not reload the edit, although its row may now hold
    // another time.
    EXPECT_EQ(edit.displayText(), shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowCommandsTest, testing::ValuesIn(RowCommandCases),
    [](const testing::TestParamInfo<TRowCommandCase> &info) {
        return std::string(info.param.Name);
    });

// ---- Clock window --------------------------------------------------------------------------

using ClockButtonTest = StopwatchFixture;

TEST_F(ClockButtonTest, ShowsAFreshModalClockAndDestroysItOnClose)
{
    // The second click shows that the button works again after its first window has been
    // destroyed.
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        // QPointer turns null when the window is destroyed, so it can be checked without touching
        // a dead object.
        QPointer<TWSampleTimer> shown;
        bool modal = false;
        QRect frame;
        QSize client;
        Qt::WindowFlags flags;
        // Prepared before the click, because the click does not return while the modal window is
        // open.
        WhenModalOpens([&](QWidget &window) {
            shown = MainWindow().findChild<TWSampleTimer *>();
            modal = &window == shown.data();
            frame = window.frameGeometry();
            client = window.geometry().size();
            flags = window.windowFlags();
            QTest::keyClick(&window, Qt::Key_Escape);
            // Esc may leave the clock open; it has to be closed here or the click would not
            // return.
            if (window.isVisible()) {
                window.close();
            }
        });
        Form().Button4->click();
        // The window is closed by now but not yet deleted, as its deletion waits in the event
        // queue. That makes the checks on it below valid.
        ASSERT_FALSE(shown.isNull()) << "no clock window while the button's click ran";
        EXPECT_TRUE(modal);
        EXPECT_EQ(shown->parent(), &MainWindow());
        EXPECT_EQ(shown->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(client, QSize(309, 50));
        // The frame is centred, title bar included, on the whole virtual desktop and not on one
        // screen or on the main window.
        EXPECT_EQ(frame.center(), QGuiApplication::primaryScreen()->virtualGeometry().center());
        EXPECT_EQ(shown->windowTitle(), "Время");
        // The test runs no event loop at this point, so the deferred deletion is carried out by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.isNull());
        EXPECT_EQ(MainWindow().findChild<TWSampleTimer *>(), nullptr);
    }
}

// ---- Stopwatch results ---------------------------------------------------------------------

class StopwatchResultsTest : public StopwatchFixture
{
protected:
    void SetPair(int row, const char *computerTime, const char *stopwatchTime)
    {
        Grow(Calibration(), row);
        Calibration().SetCells(0, row, computerTime);
        Calibration().SetCells(1, row, stopwatchTime);
    }
    void SetReading(int row, const char *reading)
    {
        Grow(Readings(), row);
        Readings().SetCells(0, row, reading);
    }
    // Writes from row 1 downwards in the order given, replacing what those rows held.
    void SetReadings(std::initializer_list<const char *> readings)
    {
        int row = 0;
        for (const char *reading : readings) {
            SetReading(++row, reading);
        }
    }
    static void Grow(TStringGrid &grid, int row)
    {
        // Row numbers start at 0, so row 5 needs a count of 6. A grid that is large enough is left
        // alone, and rows below are kept.
        if (row >= grid.RowCount()) {
            grid.SetRowCount(row + 1);
        }
    }
    static void AddOccultation(TDateTime start, TDateTime end)
    {
        // The queue is a global and takes ownership of the event.
        EventQueue->Add(std::make_unique<TEvent>(start, end));
    }

    //! Columns 0 to 4 of rows 1 on, joined with "|", without the blank rows at the end.
    std::vector<std::string> SummaryRows() const
    {
        std::vector<std::string> rows;
        for (int row = 1; row < Summary().RowCount(); ++row) {
            std::string text;
            for (int col = 0; col < 5; ++col) {
                text += (col ? "|" : "") + Summary().Cells(col, row).toStdString();
            }
            rows.push_back(text);
        }
        // Five empty columns give four separators. Blank rows are dropped from the end alone; one
        // in the middle would still show up.
        while (!rows.empty() && rows.back() == "||||") {
            rows.pop_back();
        }
        return rows;
    }

    static std::string Number(const char *number) { return Local(number).toStdString(); }

    // One calibration pair with an offset of ten hours, an occultation from 10:00:05 to
    // 10:00:07 on the given day and the two readings that fix it 0.3 s and 0.2 s late.
    void OneRunOn(
        int dayOffset, const char *first = "00:00:05.30", const char *second = "00:00:07.20")
    {
        // The offset is computer time minus stopwatch time, here 10:00:00. A reading of
        // 00:00:05.30 therefore means 10:00:05.30, which is 0.30 s after the start at 10:00:05.
        SetPair(1, "10:00:00.000", "00:00:00.00");
        AddOccultation(At(dayOffset, 10, 0, 5, 0), At(dayOffset, 10, 0, 7, 0));
        SetReading(1, first);
        SetReading(2, second);
    }
    std::vector<std::string> OneRunRows() const
    {
        // The mean of 0.30 and 0.20 is 0.25. Each lies 0.05 away, so the deviation is the root of
        // (0.0025 + 0.0025) / 1, about 0.071. A single calibration pair has no spread, hence
        // 0.000.
        return { "10:00:05.00||00:00:05.30|(да)|00.30", "|10:00:07.00|00:00:07.20|(да)|00.20",
            "Ср. знач.:|" + Number("0.25") + "|СКО:|" + Number("0.071") + "|",
            "СКО калибр|" + Number("0.000") + "|||" };
    }
};

TEST_F(StopwatchResultsTest, TheSubPageComputesTheTable)
{
    OneRunOn(0);
    // Showing the sub-page is enough to compute the table; no other call is made.
    ShowSubPage(Form().TabSheet6);
    EXPECT_EQ(Summary().Cells(0, 0), "Начало");
    EXPECT_EQ(Summary().Cells(4, 0), "Ошибка");
    EXPECT_EQ(SummaryRows(), OneRunRows());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(StopwatchResultsTest, ReadingsTypedOutOfOrderAreMatchedAscending)
{
    // The same two readings with the later one entered first must lead to the same table.
    OneRunOn(0, "00:00:07.20", "00:00:05.30");
    MainWindow().ShowStopwatchResults();
    EXPECT_EQ(SummaryRows(), OneRunRows());
}

// The run on a later day than the one the results are computed on: the readings are dated by
// the occultations, not by the day of the computation.
TEST_F(StopwatchResultsTest, ReadingsAreDatedByTheRecordedRun)
{
    for (const int runDay : { 0, -1, -3, 1 }) {
        SCOPED_TRACE(runDay);
        // Leaves one occultation per round; the pair and the readings are simply overwritten in
        // their rows.
        EventQueue->Clear();
        OneRunOn(runDay);
        MainWindow().ShowStopwatchResults();
        EXPECT_EQ(SummaryRows(), OneRunRows());
    }
}

// Results accumulate until they are reset: runs of the evening before, or of days before, stay
// in the list and must not pull the readings off their own run.
TEST_F(StopwatchResultsTest, EarlierRunsInTheListLeaveTheReadingsOnTheirRun)
{
    AddOccultation(At(-3, 9, 0, 0, 0), At(-3, 9, 0, 1, 0));
    AddOccultation(At(-1, 20, 0, 0, 0), At(-1, 20, 0, 1, 0));
    OneRunOn(0);
    // A later run on the same day, so the matching run is neither the first nor the last in the
    // list.
    AddOccultation(At(0, 23, 0, 0, 0), At(0, 23, 0, 1, 0));
    MainWindow().ShowStopwatchResults();
    const std::vector<std::string> rows = SummaryRows();
    // The other runs may add rows of their own, so the lines are searched for and not compared as
    // a whole. The line with the mean is among them, so those runs must not enter it.
    for (const std::string &line : OneRunRows()) {
        EXPECT_NE(std::find(rows.begin(), rows.end(), line), rows.end()) << line;
    }
}

TEST_F(StopwatchResultsTest, ARunAcrossMidnightStaysInOrder)
{
    // The calibration before midnight; the stopwatch keeps counting past it.
    SetPair(1, "23:50:00.000", "00:00:00.00");
    AddOccultation(At(0, 23, 59, 58, 0), At(0, 23, 59, 59, 0));
    AddOccultation(At(1, 0, 0, 5, 0), At(1, 0, 0, 6, 0));
    // Entered out of order. With the offset of 23:50:00 the first reading, 00:10:06.40, falls on
    // 00:00:06.40 of the next day, 0.40 s after the last edge.
    SetReading(1, "00:10:06.40");
    SetReading(2, "00:09:58.30");
    SetReading(3, "00:10:05.10");
    SetReading(4, "00:09:59.20");
    const std::vector<std::string> rows
        = { "23:59:58.00||00:09:58.30|(да)|00.30", "|23:59:59.00|00:09:59.20|(да)|00.20",
              "00:00:05.00||00:10:05.10|(да)|00.10", "|00:00:06.00|00:10:06.40|(да)|00.40",
              "Ср. знач.:|" + Number("0.25") + "|СКО:|" + Number("0.129") + "|",
              "СКО калибр|" + Number("0.000") + "|||" };
    // Computed just before midnight, soon after it and a day later. The table must not depend on
    // which day is today.
    for (const TDateTime now : { At(0, 23, 59, 59, 500), At(1, 0, 30, 0, 0), At(2, 8, 0, 0, 0) }) {
        SCOPED_TRACE(now - Day);
        Clock.Set(now);
        MainWindow().ShowStopwatchResults();
        EXPECT_EQ(SummaryRows(), rows);
    }
}

// One stopwatch, started at 23:50:00 and exactly consistent with the computer clock; each pair
// is read as time of day minus time of day, so pairs on the two sides of midnight lie a day
// apart.
struct TMidnightCase
{
    const char *Name;
    // Computer time and stopwatch time, in the order in which they are entered.
    std::vector<std::pair<const char *, const char *>> Pairs;
    bool RunAcrossMidnight; //!< else the run ends before midnight
    TDateTime Now; //!< when the results are computed
};

void PrintTo(const TMidnightCase &c, std::ostream *os)
{
    *os << c.Name;
}

// All pairs describe the same start. 23:55 minus 00:05 is 23:50, while 00:20 minus 00:30 is
// -00:10, exactly 24 hours less. Without allowing for that day, a mixed set would seem to spread
// by hours.
const TMidnightCase MidnightCases[] = {
    { "PairsBeforeMidnight",
        { { "23:55:00.000", "00:05:00.00" }, { "23:57:00.000", "00:07:00.00" } }, true,
        At(1, 0, 30, 0, 0) },
    { "PairsAfterMidnight",
        { { "00:20:00.000", "00:30:00.00" }, { "00:25:00.000", "00:35:00.00" } }, true,
        At(1, 0, 40, 0, 0) },
    { "PairsOnBothSides", { { "23:55:00.000", "00:05:00.00" }, { "00:20:00.000", "00:30:00.00" } },
        true, At(1, 0, 35, 0, 0) },
    { "PairsOnBothSidesTheLaterFirst",
        { { "00:20:00.000", "00:30:00.00" }, { "23:55:00.000", "00:05:00.00" } }, true,
        At(1, 0, 35, 0, 0) },
    { "PairsOnBothSidesComputedNextMorning",
        { { "23:55:00.000", "00:05:00.00" }, { "00:20:00.000", "00:30:00.00" },
            { "07:55:00.000", "08:05:00.00" } },
        true, At(1, 8, 0, 0, 0) },
    { "MorningPairAfterARunOfTheEveningBefore",
        { { "23:51:00.000", "00:01:00.00" }, { "07:55:00.000", "08:05:00.00" } }, false,
        At(1, 8, 0, 0, 0) },
};

class MidnightCalibrationTest : public StopwatchResultsTest,
                                public testing::WithParamInterface<TMidnightCase>
{ };

TEST_P(MidnightCalibrationTest, CountsEveryEdgeWithItsTrueDelay)
{
    const TMidnightCase &c = GetParam();
    for (size_t i = 0; i < c.Pairs.size(); ++i) {
        SetPair(static_cast<int>(i) + 1, c.Pairs[i].first, c.Pairs[i].second);
    }
    std::vector<std::string> rows;
    if (c.RunAcrossMidnight) {
        AddOccultation(At(0, 23, 58, 0, 0), At(0, 23, 58, 2, 0));
        AddOccultation(At(1, 0, 10, 0, 0), At(1, 0, 10, 2, 0));
        // Added to 23:50:00 these give 23:58:00.30 and 23:58:02.20 before midnight, 00:10:00.10
        // and 00:10:02.40 after it.
        SetReadings({ "00:08:00.30", "00:08:02.20", "00:20:00.10", "00:20:02.40" });
        rows = { "23:58:00.00||00:08:00.30|(да)|00.30", "|23:58:02.00|00:08:02.20|(да)|00.20",
            "00:10:00.00||00:20:00.10|(да)|00.10", "|00:10:02.00|00:20:02.40|(да)|00.40" };
    } else {
        AddOccultation(At(0, 23, 52, 0, 0), At(0, 23, 52, 2, 0));
        AddOccultation(At(0, 23, 54, 0, 0), At(0, 23, 54, 2, 0));
        // The same four delays as in the other branch, so both share the closing rows below.
        SetReadings({ "00:02:00.30", "00:02:02.20", "00:04:00.10", "00:04:02.40" });
        rows = { "23:52:00.00||00:02:00.30|(да)|00.30", "|23:52:02.00|00:02:02.20|(да)|00.20",
            "23:54:00.00||00:04:00.10|(да)|00.10", "|23:54:02.00|00:04:02.40|(да)|00.40" };
    }
    // The delays 0.30, 0.20, 0.10 and 0.40 have the mean 0.25. Their squared distances add up to
    // 0.05; divided by 3, the root is about 0.129.
    rows.push_back("Ср. знач.:|" + Number("0.25") + "|СКО:|" + Number("0.129") + "|");
    rows.push_back("СКО калибр|" + Number("0.000") + "|||");
    Clock.Set(c.Now);

    MainWindow().ShowStopwatchResults();
    EXPECT_EQ(SummaryRows(), rows);
    // With no spread between the pairs there is nothing to mark, so the marks column stays hidden.
    EXPECT_EQ(Calibration().ColCount(), 2);
    EXPECT_TRUE(Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MidnightCalibrationTest, testing::ValuesIn(MidnightCases),
    [](const testing::TestParamInfo<TMidnightCase> &info) { return std::string(info.param.Name); });

TEST_F(StopwatchResultsTest, OnePairHasNoDeviation)
{
    // The pair stands in row 2, below an incomplete row that must be passed over and not end the
    // search.
    SetPair(2, "09:00:00.000", "00:00:01.00");
    Calibration().SetCells(1, 1, "00:00:02.00"); // half a pair
    MainWindow().ShowStopwatchResults();
    // With one pair the divisor n - 1 would be 0, so the deviation has to come out as 0.000. There
    // are no occultations, so no other row appears.
    EXPECT_EQ(
        SummaryRows(), (std::vector<std::string> { "СКО калибр|" + Number("0.000") + "|||" }));
    EXPECT_EQ(Calibration().ColCount(), 2);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(StopwatchResultsTest, WithoutAPairOnlyThatIsShown)
{
    Calibration().SetColCount(3);
    Calibration().SetCells(2, 1, "?");
    // One row has just a computer time, the next just a stopwatch time. Halves from different rows
    // must not be joined into a pair.
    Calibration().SetCells(0, 1, "10:00:00.000");
    Calibration().SetCells(1, 2, "00:00:01.00");
    AddOccultation(At(0, 10, 0, 5, 0), At(0, 10, 0, 7, 0));
    SetReading(1, "00:00:05.30");
    MainWindow().ShowStopwatchResults();
    // The occultation and the reading are there but cannot be related without an offset, so the
    // notice stands alone.
    EXPECT_EQ(SummaryRows(), (std::vector<std::string> { "||Нет калибровки||" }));
    // With no pair to judge, the earlier mark and its column are left as they were.
    EXPECT_EQ(Calibration().ColCount(), 3);
    EXPECT_EQ(Calibration().Cells(2, 1), "?");
    EXPECT_TRUE(Boxes.empty());
}

// Computer times of several pairs, and the marks and deviation that the calibration must give for
// them.
struct TCalibrationCase
{
    const char *Name;
    std::vector<const char *> ComputerTimes; //!< each against a stopwatch reading of 0
    std::vector<const char *> Marks; //!< empty: the marks column stays hidden
    // In seconds, written with a point and converted to the locale's separator by the test.
    const char *Deviation;
};

void PrintTo(const TCalibrationCase &c, std::ostream *os)
{
    *os << c.Name;
}

// The deviation divides by n - 1. For 10.0 and 11.4 the mean is 10.7, and the root of (0.49 +
// 0.49) / 1 is 0.990, below the limit of one second. With 10, 10, 10 and 12.4 the mean is 10.6 and
// the deviation 1.200; the last pair is 1.8 away, exactly 1.5 deviations, so it is marked wrong.
const TCalibrationCase CalibrationCases[] = {
    { "TwoPairsWithinOneSecond", { "10:00:10.000", "10:00:11.400" }, {}, "0.990" },
    { "TwoPairsBeyondOneSecond", { "10:00:10.000", "10:00:11.500" }, { "", "" }, "1.061" },
    { "ThreePairs", { "10:00:10.000", "10:00:10.000", "10:00:12.000" }, { "", "", "?" }, "1.155" },
    { "FourPairs", { "10:00:10.000", "10:00:10.400", "10:00:10.800", "10:00:14.000" },
        { "", "", "", "?" }, "1.829" },
    { "FivePairs",
        { "10:00:10.000", "10:00:10.000", "10:00:10.000", "10:00:10.000", "10:00:15.000" },
        { "", "", "", "", "*" }, "2.236" },
    // Pairs within 0.8 deviations of the offset are unmarked, from 0.8 on doubtful, from 1.5 on
    // wrong; the pairs at a bound lie on it exactly in the arithmetic of the calibration too.
    { "JustBelowTheDoubtfulBound",
        { "10:00:21.750", "10:00:22.010", "10:00:22.750", "10:00:23.750", "10:00:24.750" },
        { "?", "", "", "", "?" }, "1.248" },
    { "AtTheDoubtfulBound",
        { "10:00:21.750", "10:00:22.000", "10:00:22.750", "10:00:23.750", "10:00:24.750" },
        { "?", "?", "", "", "?" }, "1.250" },
    { "JustBelowTheWrongBound", { "10:00:10.000", "10:00:10.000", "10:00:10.010", "10:00:12.400" },
        { "", "", "", "?" }, "1.198" },
    { "AtTheWrongBound", { "10:00:10.000", "10:00:10.000", "10:00:10.000", "10:00:12.400" },
        { "", "", "", "*" }, "1.200" },
    // The differences are times of day: the last pair lies a day away from the others.
    { "FourPairsAcrossMidnight", { "23:59:59.000", "23:59:59.400", "23:59:59.800", "00:00:03.000" },
        { "", "", "", "?" }, "1.829" },
};

class CalibrationMarksTest : public StopwatchResultsTest,
                             public testing::WithParamInterface<TCalibrationCase>
{ };

TEST_P(CalibrationMarksTest, MarksAndWarnsAboveOneSecond)
{
    const TCalibrationCase &c = GetParam();
    for (size_t i = 0; i < c.ComputerTimes.size(); ++i) {
        // Against a stopwatch time of zero the offset of a pair is its computer time itself.
        SetPair(static_cast<int>(i) + 1, c.ComputerTimes[i], "00:00:00.00");
    }
    MainWindow().ShowStopwatchResults();

    const std::string deviation = Number(c.Deviation);
    EXPECT_EQ(SummaryRows(), (std::vector<std::string> { "СКО калибр|" + deviation + "|||" }));
    // Up to one second of deviation the column stays hidden and there is no warning; the remaining
    // checks do not apply.
    if (c.Marks.empty()) {
        EXPECT_EQ(Calibration().ColCount(), 2);
        EXPECT_TRUE(Boxes.empty());
        return;
    }
    // The column appears above one second even when no pair is marked. Two pairs lie about 0.71
    // deviations from their mean, below the first bound of 0.8.
    EXPECT_EQ(Calibration().ColCount(), 3);
    for (size_t i = 0; i < c.Marks.size(); ++i) {
        EXPECT_EQ(Calibration().Cells(2, static_cast<int>(i) + 1), c.Marks[i]) << "pair " << i;
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, "information");
    EXPECT_EQ(Boxes[0].Caption, "");
    // The warning must quote the deviation exactly as the table shows it, decimal separator
    // included.
    EXPECT_EQ(Boxes[0].Text,
        QString::fromStdString("При калибровке, вероятно, была допущена ошибка, поскольку "
                               "погрешность калибровки велика ("
            + deviation
            + " сек).\r\nРекомендуется вернуться на страницу калибровки и проверить отмеченные "
              "значения."));
}

INSTANTIATE_TEST_SUITE_P(Cases, CalibrationMarksTest, testing::ValuesIn(CalibrationCases),
    [](const testing::TestParamInfo<TCalibrationCase> &info) {
        return std::string(info.param.Name);
    });

TEST_F(StopwatchResultsTest, MarksFollowTheirPairsAndHideAgain)
{
    // Together with rows 3 and 4 this gives offsets of 10, 10 and 12 seconds past ten, a deviation
    // of 1.155 s. Row 4 lies 1.333 from the mean, about 1.15 deviations, and so becomes doubtful.
    SetPair(1, "10:00:10.000", "00:00:00.00");
    Calibration().SetCells(0, 2, "10:00:20.000"); // half a pair keeps its column 2
    Calibration().SetColCount(3);
    Calibration().SetCells(2, 2, "x");
    SetPair(3, "10:00:10.000", "00:00:00.00");
    SetPair(4, "10:00:12.000", "00:00:00.00");
    MainWindow().ShowStopwatchResults();
    EXPECT_EQ(Calibration().Cells(2, 1), "");
    EXPECT_EQ(Calibration().Cells(2, 2), "x");
    // The marks belong to rows and not to the running number of the pair: the incomplete row 2
    // must not shift them.
    EXPECT_EQ(Calibration().Cells(2, 3), "");
    EXPECT_EQ(Calibration().Cells(2, 4), "?");

    // Within one second again: the column hides and keeps its texts.
    SetPair(4, "10:00:10.500", "00:00:00.00");
    MainWindow().ShowStopwatchResults();
    EXPECT_EQ(Calibration().ColCount(), 2);
    // Still the box from the first computation; the second one gave no warning.
    EXPECT_EQ(Boxes.size(), 1u);
    Calibration().SetColCount(3);
    // The "?" is left over from the first computation, since hiding the column did not erase it.
    EXPECT_EQ(Calibration().Cells(2, 4), "?");
}

TEST_F(StopwatchResultsTest, ANonNumericCellIsReportedOnceFromTheSubPage)
{
    OneRunOn(0);
    // A text that is no time makes the conversion fail at its first two characters, where the
    // hours are expected. The message therefore quotes these two letters.
    Readings().SetCells(0, 2, "Моменты фиксации");
    ShowSubPage(Form().TabSheet6);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, "error");
    EXPECT_EQ(Boxes[0].Text, "'Мо' is not a valid integer value");
    // The titles are in place although the computation failed, while no row of results has been
    // written.
    EXPECT_EQ(Summary().Cells(2, 0), "Фиксация");
    EXPECT_EQ(SummaryRows(), std::vector<std::string> {});

    // Still usable once the cell is right.
    Boxes.clear();
    Readings().SetCells(0, 2, "00:00:07.20");
    // The table is computed when its sub-page is shown, so the page has to be left and opened
    // again.
    ShowSubPage(Form().TabSheet4);
    ShowSubPage(Form().TabSheet6);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(SummaryRows(), OneRunRows());
}

TEST_F(StopwatchResultsTest, ANonNumericCellIsReportedOnceFromTheResultsPage)
{
    OneRunOn(0);
    Readings().SetCells(0, 1, "Моменты фиксации");
    // Leaves the results page, so that choosing it in the loop is a real change and triggers its
    // handler.
    Form().PageControl1->SetActivePageIndex(0);
    Form().eventTimeSource->SetItemIndex(2);
    // Opening the page shows its current sub-page too; "Таблица" computes the table itself.
    for (QWidget *subPage :
        std::initializer_list<QWidget *> { Form().TabSheet4, Form().TabSheet6 }) {
        SCOPED_TRACE(subPage->objectName().toStdString());
        Boxes.clear();
        Form().PageControl1->SetActivePageIndex(0);
        // Chosen while the page around it is hidden, so that opening that page is what brings up
        // the sub-page.
        Form().pagesTimer->setCurrentWidget(subPage);
        Form().PageControl1->SetActivePageIndex(Form().PageControl1->indexOf(Form().TabSheet3));
        // One box in both rounds. When "Таблица" is current, the page and the sub-page both have
        // reason to compute, and the error must still be reported once.
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Kind, "error");
        EXPECT_EQ(Boxes[0].Text, "'Мо' is not a valid integer value");
    }
}

TEST_F(StopwatchResultsTest, ExclusionCommandsRecomputeAndReportAnErrorOnce)
{
    OneRunOn(0);
    // Fills the table first, so there is a row for the exclusion command to act on.
    MainWindow().ShowStopwatchResults();
    // Carries the row of the results table that the command applies to, row 1 here; its mark is
    // checked below.
    MainWindow().mnuCalcTrmCalcTrmExclude->setData(1);
    Readings().SetCells(0, 2, "Моменты фиксации");
    // The action has to turn the conversion error into a box, because an exception must not leave
    // a slot and pass through Qt's event handling.
    EXPECT_NO_THROW(MainWindow().mnuCalcTrmCalcTrmExclude->trigger());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, "error");
    EXPECT_EQ(Boxes[0].Text, "'Мо' is not a valid integer value");
    EXPECT_EQ(SummaryRows(), std::vector<std::string> {});

    Boxes.clear();
    Readings().SetCells(0, 2, "00:00:07.20");
    MainWindow().mnuCalcTrmCalcTrmExclude->trigger();
    EXPECT_TRUE(Boxes.empty());
    // Column 5 holds the exclusion mark. SummaryRows stops at column 4, so the mark is read
    // separately.
    EXPECT_EQ(Summary().Cells(5, 1), "*");
    const std::vector<std::string> all = OneRunRows();
    // Both edges of the occultation stay listed and the calibration row remains, but the row with
    // the mean and its deviation is gone.
    EXPECT_EQ(SummaryRows(), (std::vector<std::string> { all[0], all[1], all[3] }));
}

TEST_F(StopwatchResultsTest, ANonNumericCalibrationLeavesTheCalibrationAlone)
{
    SetPair(1, "10:00:10.000", "00:00:00.00");
    // The first pair is readable and the second is not, so the failure comes after part of the
    // calibration has been read.
    SetPair(2, "10:00:12.000", "Секундомер");
    Calibration().SetColCount(3);
    Calibration().SetCells(2, 1, "*");
    // Called directly, the computation lets the error out to its caller; the box comes from the
    // pages and actions that call it, hence no box here.
    try {
        MainWindow().ShowStopwatchResults();
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError &error) {
        EXPECT_STREQ(error.what(), "'Се' is not a valid integer value");
    }
    // The marks and their column are unchanged, so a failed calibration must not touch them before
    // all pairs have been read.
    EXPECT_EQ(Calibration().ColCount(), 3);
    EXPECT_EQ(Calibration().Cells(2, 1), "*");
    EXPECT_TRUE(Boxes.empty());
}

} // namespace
