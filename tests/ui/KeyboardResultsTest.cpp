// The keyboard results page and the exclusion of result rows, on a whole main window: the rows
// and the statistics that showing the page writes, the marks of the mark column through
// recomputations and resets, and the popup commands of both result grids.
#include "tests/ui/MainFormFixture.h"

#include "core/Events.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "widgets/Dialogs.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <latch>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int DelayColumn = 4;
// Follows the five text columns that TRowTexts holds. Showing the page again leaves this column
// alone, which is how a mark lasts from one computation to the next.
constexpr int MarkColumn = 5;

using TRowTexts = std::array<QString, 5>;

const TDateTime Base = EncodeDateTime(2024, 5, 14, 10, 0, 0, 0);

TDateTime At(double seconds)
{
    return Base + seconds / SecsPerDay;
}

// Both helpers append to the lists that the page reads, in the order of the calls, so a test adds
// its entries by ascending time.
void AddOccultation(double startSeconds, double endSeconds)
{
    EventQueue->Add(std::make_unique<TEvent>(At(startSeconds), At(endSeconds)));
}

void AddFixation(double seconds)
{
    FixationTimes->Add(At(seconds));
}

// "0.25" as Format writes it in the user's locale.
QString Localized(const char *number)
{
    QString text = QString::fromLatin1(number);
    // Only the statistics go through here; delays such as 00.30 in the rows are expected with a
    // point whatever the locale.
    text.replace(QLatin1Char('.'), QLatin1Char(LocaleDecimalSeparator()));
    return text;
}

TRowTexts StatisticsRow(const char *mean, const char *deviation)
{
    return { "Ср. знач.:", Localized(mean), "СКО:", Localized(deviation), "" };
}

const TRowTexts Titles = { "Начало", "Окончание", "Фиксация", "Зачтено", "Ошибка" };

class ResultsFixture : public MainFormFixture
{
protected:
    ResultsFixture()
    {
        // This size leaves free space beside and below the cells, which the popup tests need to
        // click there. Menus and focus also depend on a window that is shown.
        MainWindow().resize(800, 600);
        MainWindow().show();
    }

    TStringGrid &Keyboard() const { return *Form().sgKeyboard; }
    TStringGrid &Summary() const { return *Form().sgTimerSummary; }

    // 0 is the keyboard results, 1 the source that answers with a message, 2 the stopwatch. Boxes
    // is emptied after the switch, so what it holds later comes from the steps that follow.
    void SelectSource(int source)
    {
        Form().eventTimeSource->SetItemIndex(source);
        Boxes.clear();
    }

    // Opens "Обработка результатов" as the program does, from another page if it is open already.
    void ShowResultsPage()
    {
        TPageControl &pages = *Form().PageControl1;
        const int results = pages.indexOf(Form().TabSheet3);
        // The computation runs when the page becomes active, so an open page must be left first;
        // otherwise a second call would recompute nothing.
        if (pages.ActivePageIndex() == results)
            pages.SetActivePageIndex(0);
        pages.SetActivePageIndex(results);
    }

    // The result begins at grid row 1, so element 8 is grid row 9. The mark column is left out,
    // hence a blank row that carries a mark still counts as blank.
    static std::vector<TRowTexts> DataRows(const TStringGrid &grid)
    {
        std::vector<TRowTexts> rows;
        for (int row = 1; row < grid.RowCount(); ++row) {
            TRowTexts texts;
            for (int col = 0; col < 5; ++col)
                texts[static_cast<size_t>(col)] = grid.Cells(col, row);
            rows.push_back(texts);
        }
        // Blank rows left below the last row written are no part of the result.
        while (!rows.empty() && rows.back() == TRowTexts {})
            rows.pop_back();
        return rows;
    }

    static TRowTexts TitleRow(const TStringGrid &grid)
    {
        TRowTexts texts;
        for (int col = 0; col < 5; ++col)
            texts[static_cast<size_t>(col)] = grid.Cells(col, 0);
        return texts;
    }

    // Starts with the title row, so positions in the list equal grid row numbers.
    static QStringList Marks(const TStringGrid &grid)
    {
        QStringList marks;
        for (int row = 0; row < grid.RowCount(); ++row)
            marks << grid.Cells(MarkColumn, row);
        return marks;
    }
};

// Cases of the whole page: what the lists hold, what the grid shows.
struct TResultCase
{
    const char *Name;
    std::vector<std::pair<double, double>> Occultations;
    std::vector<double> Fixations;
    std::vector<TRowTexts> Rows; // without the statistics row
    const char *Mean = nullptr; // nullptr: no statistics row
    // Read only when Mean is set.
    const char *Deviation = nullptr;
};

// A fixation 0.999 s after the end is shown as 01.00, and statistics from the shown text give
// 0.707; the exact delay would give 0.999 / 1.4142 = 0.706. In the last case 1.5 s is past the
// start's window, so one counted delay remains.
const TResultCase ResultCases[] = {
    { "NothingRecorded", {}, {}, {} },
    { "BothEdgesCounted", { { 0, 2 } }, { 0.3, 2.2 },
        {
            { "10:00:00.00", "", "10:00:00.30", "(да)", "00.30" },
            { "", "10:00:02.00", "10:00:02.20", "(да)", "00.20" },
        },
        "0.25", "0.071" },
    { "FixationsWithoutOccultations", {}, { 1, 5 },
        {
            { "", "", "10:00:01.00", "(нет)", "" },
            { "", "", "10:00:05.00", "(нет)", "" },
        } },
    { "DelaysAsShownEnterTheStatistics", { { 0, 3 } }, { 0, 3.999 },
        {
            { "10:00:00.00", "", "10:00:00.00", "(да)", "00.00" },
            { "", "10:00:03.00", "10:00:03.99", "(да)", "01.00" },
        },
        "0.50", "0.707" },
    { "OneDelayGivesNoStatistics", { { 0, 3 } }, { 1.5, 3.3 },
        {
            { "10:00:00.00", "", "", "(нет)", "" },
            { "", "", "10:00:01.50", "(нет)", "" },
            { "", "10:00:03.00", "10:00:03.30", "(да)", "00.30" },
        } },
};

// Googletest finds this through the argument's namespace and prints the case's name in its reports
// instead of the struct's raw bytes.
void PrintTo(const TResultCase &c, std::ostream *os)
{
    *os << c.Name;
}

// ResultsFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class KeyboardResultsTest : public ResultsFixture, public testing::WithParamInterface<TResultCase>
{ };

TEST_P(KeyboardResultsTest, ShowingThePageWritesTheRows)
{
    const TResultCase &c = GetParam();
    for (const auto &[start, end] : c.Occultations)
        AddOccultation(start, end);
    for (double fixation : c.Fixations)
        AddFixation(fixation);

    ShowResultsPage();

    std::vector<TRowTexts> expected = c.Rows;
    if (c.Mean)
        expected.push_back(StatisticsRow(c.Mean, c.Deviation));
    EXPECT_EQ(DataRows(Keyboard()), expected);
    EXPECT_EQ(TitleRow(Keyboard()), Titles);
    EXPECT_EQ(Keyboard().Cells(MarkColumn, 0), "");
    // The longest case needs the titles and three rows, so the grid stays at the five rows it
    // starts with.
    EXPECT_EQ(Keyboard().RowCount(), 5);
    EXPECT_TRUE(Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardResultsTest, testing::ValuesIn(ResultCases),
    [](const testing::TestParamInfo<TResultCase> &info) { return info.param.Name; });

using ResultPageTest = ResultsFixture;

TEST_F(ResultPageTest, ResultGridsLetTheUserDragColumnWidths)
{
    EXPECT_TRUE(Keyboard().ColSizing());
    EXPECT_TRUE(Summary().ColSizing());
}

// Four occultations give eight edge rows and one of statistics, ten with the titles. Without the
// two marked rows the mean is 1.80 / 6 = 0.30 and the deviation the root of 6 * 0.01 / 5, 0.110.
TEST_F(ResultPageTest, RowsOfALongerComputationAreBlankedAndMarksKeepTheirRowNumbers)
{
    for (int i = 0; i < 4; ++i) {
        AddOccultation(10 * i, 10 * i + 2);
        AddFixation(10 * i + 0.2);
        AddFixation(10 * i + 2.4);
    }
    ShowResultsPage();
    ASSERT_EQ(DataRows(Keyboard()).size(), 9u);
    EXPECT_EQ(Keyboard().RowCount(), 10);

    // Rows 2 and 7 hold 0.40 and 0.20; 0.20, 0.20, 0.40, 0.20, 0.40, 0.40 remain.
    Keyboard().SetCells(MarkColumn, 2, "*");
    Keyboard().SetCells(MarkColumn, 7, "*");
    ShowResultsPage();
    EXPECT_EQ(DataRows(Keyboard())[8], StatisticsRow("0.30", "0.110"));

    // The protocol page empties both lists; a shorter session follows.
    EventQueue->Clear();
    FixationTimes->Clear();
    AddOccultation(0, 2);
    AddFixation(0.3);
    // Exactly one second after the start lies outside its window, so this fixation gets a row of
    // its own and one counted delay is left, too few for statistics.
    AddFixation(1.0);
    ShowResultsPage();

    const std::vector<TRowTexts> expected = {
        { "10:00:00.00", "", "10:00:00.30", "(да)", "00.30" },
        { "", "", "10:00:01.00", "(нет)", "" },
        { "", "10:00:02.00", "", "(нет)", "" },
    };
    EXPECT_EQ(DataRows(Keyboard()), expected);
    EXPECT_EQ(Keyboard().RowCount(), 10);
    // Marks stay with row numbers, not with the fixations they were set for: row 2 now shows an
    // extra fixation and row 7 is blank, yet both keep theirs.
    EXPECT_EQ(Marks(Keyboard()), QStringList({ "", "", "*", "", "", "", "", "*", "", "" }));
}

TEST_F(ResultPageTest, ResetEventsDropsFixationsAndEveryKeyboardMark)
{
    AddOccultation(0, 2);
    AddOccultation(10, 12);
    for (double fixation : { 0.3, 2.2, 10.1 })
        AddFixation(fixation);
    ShowResultsPage();
    Keyboard().SetCells(MarkColumn, 0, "*");
    Keyboard().SetCells(MarkColumn, 1, "*");
    // The summary grid gets a mark too, to show that the reset clears only those of the keyboard
    // grid.
    Summary().SetCells(MarkColumn, 1, "*");

    // No page switch follows, so the rows compared below come from the click itself: both
    // occultations remain and all four edges are missed.
    Form().ResetEvents->click();

    EXPECT_EQ(FixationTimes->Count(), 0);
    EXPECT_EQ(EventQueue->Count(), 2);
    const std::vector<TRowTexts> expected = {
        { "10:00:00.00", "", "", "(нет)", "" },
        { "", "10:00:02.00", "", "(нет)", "" },
        { "10:00:10.00", "", "", "(нет)", "" },
        { "", "10:00:12.00", "", "(нет)", "" },
    };
    EXPECT_EQ(DataRows(Keyboard()), expected);
    EXPECT_EQ(TitleRow(Keyboard()), Titles);
    EXPECT_EQ(Marks(Keyboard()), QStringList(Keyboard().RowCount(), QString()));
    EXPECT_EQ(Summary().Cells(MarkColumn, 1), "*");
}

TEST_F(ResultPageTest, ComKeySourceShowsItsMessageAndLeavesTheGridAlone)
{
    SelectSource(1);
    ShowResultsPage();
    EXPECT_EQ(Boxes, std::vector<TRecordedBox>({ { "message", "Velnara", "com key" } }));
    // Never computed: not even titles.
    EXPECT_EQ(TitleRow(Keyboard()), TRowTexts {});

    // Switching back also drops the recorded message, so the second one below is checked on its
    // own.
    SelectSource(0);
    AddOccultation(0, 2);
    AddFixation(0.3);
    ShowResultsPage();
    const std::vector<TRowTexts> before = DataRows(Keyboard());
    // A recomputation would append a row for this fixation at 10:00:05.00, so an unchanged grid
    // shows that none took place.
    AddFixation(5);

    SelectSource(1);
    ShowResultsPage();
    EXPECT_EQ(Boxes, std::vector<TRecordedBox>({ { "message", "Velnara", "com key" } }));
    EXPECT_EQ(DataRows(Keyboard()), before);
    EXPECT_EQ(TitleRow(Keyboard()), Titles);
}

TEST_F(ResultPageTest, StopwatchSourceLeavesTheKeyboardGridAlone)
{
    AddOccultation(0, 2);
    AddFixation(0.3);
    ShowResultsPage();
    const std::vector<TRowTexts> before = DataRows(Keyboard());
    AddFixation(5);

    // The grid keeps the rows of the last keyboard computation, and unlike source 1 this source
    // shows no message.
    SelectSource(2);
    ShowResultsPage();
    EXPECT_EQ(DataRows(Keyboard()), before);
    EXPECT_TRUE(Boxes.empty());
}

// Raising a widget moves it behind all its siblings in the parent's list of children.
bool IsOnTop(const QWidget *panel)
{
    const QObjectList &siblings = panel->parent()->children();
    // Children that are not widgets, such as a layout, share this list and say nothing about what
    // is in front, so they are passed over.
    for (qsizetype i = siblings.indexOf(panel) + 1; i < siblings.size(); ++i)
        if (siblings[i]->isWidgetType())
            return false;
    return true;
}

TEST_F(ResultPageTest, SelectedSourceBringsItsPanelToTheFront)
{
    bool formCreated = false;
    for (const QWidget *widget : QApplication::allWidgets())
        formCreated = formCreated || widget->objectName() == "Execution";
    if (!formCreated)
        GTEST_SKIP() << "the source panels come with FormCreate";

    // Sources 0 and 1 share the keyboard panel. The stopwatch comes before each of them, so that
    // the keyboard panel starts behind and has to be raised.
    const struct
    {
        int Source;
        QWidget *Panel;
    } cases[] = {
        { 2, Form().panelEventSource_ExternalTimer },
        { 1, Form().panelEventSource_Keyboard },
        { 2, Form().panelEventSource_ExternalTimer },
        { 0, Form().panelEventSource_Keyboard },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Source);
        SelectSource(c.Source);
        ShowResultsPage();
        EXPECT_TRUE(IsOnTop(c.Panel));

        // The panel in front paints all of its area: nothing of the one beneath shows through.
        QWidget *beneath = c.Panel == Form().panelEventSource_Keyboard
            ? Form().panelEventSource_ExternalTimer
            : Form().panelEventSource_Keyboard;
        // The page is rendered with and without the panel beneath. If that panel showed through
        // anywhere, the two images would differ.
        const QImage shown = Form().TabSheet3->grab().toImage();
        beneath->hide();
        const QImage frontAlone = Form().TabSheet3->grab().toImage();
        beneath->show();
        EXPECT_TRUE(shown == frontAlone);
    }
}

// The stopwatch panel beneath the keyboard panel must not keep the focus it had: keys typed on
// the keyboard results would change calibration entries no one sees.
TEST_F(ResultPageTest, KeysReachOnlyThePanelInFront)
{
    // Qt reports keyboard focus only inside the active window, so the test waits for activation
    // before it relies on hasFocus.
    QApplication::setActiveWindow(&MainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&MainWindow()));
    SelectSource(2);
    ShowResultsPage();
    Form().pagesTimer->SetActivePageIndex(0);
    Form().meTimerSysTime->setFocus();
    ASSERT_TRUE(Form().meTimerSysTime->hasFocus());

    SelectSource(0);
    ShowResultsPage();
    // Without a target widget the keys go to whichever widget has the focus, as real typing would.
    // The cast picks the QWidget overload for the null pointer.
    QTest::keyClicks(static_cast<QWidget *>(nullptr), "15");
    EXPECT_EQ(Form().sgTimerCalibration->Cells(0, 1), "");
    const QWidget *focus = QApplication::focusWidget();
    EXPECT_FALSE(focus && Form().panelEventSource_ExternalTimer->isAncestorOf(focus));

    // The counter-check: the same keys must arrive once the stopwatch panel is in front, or the
    // empty cell above would prove nothing.
    SelectSource(2);
    ShowResultsPage();
    Form().meTimerSysTime->setFocus();
    QTest::keyClicks(static_cast<QWidget *>(nullptr), "15");
    EXPECT_EQ(Form().sgTimerCalibration->Cells(0, 1), "15:00:00.000") << "in front it takes keys";
}

// The popup menus of both result grids, driven by context-menu events on the grid.
class ExclusionTest : public ResultsFixture
{
protected:
    ExclusionTest()
    {
        // Tests compute click points from live geometry, so the page is opened and pending events,
        // layout included, are handled first.
        ShowResultsPage();
        QApplication::processEvents();
    }

    // A client point of the grid inside the cell.
    static QPoint CellPoint(const TStringGrid &grid, int col, int row)
    {
        // Row 0 is the table's horizontal header, so grid row r is table row r - 1. Positions
        // inside header and viewport start at their own corners; adding their geometry moves the
        // point into the grid's coordinates.
        const int x = grid.columnViewportPosition(col) + grid.columnWidth(col) / 2;
        if (row == 0) {
            const QHeaderView &titles = *grid.horizontalHeader();
            return titles.geometry().topLeft() + QPoint(x, titles.height() / 2);
        }
        return grid.viewport()->geometry().topLeft()
            + QPoint(x, grid.rowViewportPosition(row - 1) + grid.rowHeight(row - 1) / 2);
    }

    // What a right-click at a client point of the grid sends.
    static void RightClick(TStringGrid &grid, const QPoint &clientPoint)
    {
        // A real click arrives at the viewport under the pointer, and the header has a different
        // one from the cells. The point is mapped through global coordinates because the event
        // carries both the target's position and the global one.
        QWidget *target = grid.viewport();
        if (grid.horizontalHeader()->geometry().contains(clientPoint))
            target = grid.horizontalHeader()->viewport();
        const QPoint global = grid.mapToGlobal(clientPoint);
        QContextMenuEvent event(QContextMenuEvent::Mouse, target->mapFromGlobal(global), global);
        QApplication::sendEvent(target, &event);
    }

    static void RightClickCell(TStringGrid &grid, int col, int row)
    {
        RightClick(grid, CellPoint(grid, col, row));
    }

    // The menu opened for a row: the one visible item, closed again.
    struct TOffer
    {
        QAction *Item = nullptr;
        int Tag = -1;
    };
    // A menu that is not visible gives the empty offer, a null item and -1, without a failure of
    // its own, so callers must test the item before they use it.
    static TOffer TakeOffer(QMenu &menu)
    {
        TOffer offer;
        if (!menu.isVisible())
            return offer;
        int visible = 0;
        for (QAction *item : menu.actions()) {
            if (item->isVisible()) {
                ++visible;
                offer = { item, item->data().toInt() };
            }
        }
        // Closed here so that a later look at isVisible reports a new popup, not this one.
        menu.hide();
        EXPECT_EQ(visible, 1);
        return offer;
    }

    // Right-click on a row, then the command that the menu offers.
    void Choose(int row)
    {
        // The menu offers the opposite of the row's present state, so choosing the same row twice
        // marks and then unmarks it. A failed assertion ends this helper only, not the calling
        // test.
        RightClickCell(Keyboard(), 1, row);
        const TOffer offer = TakeOffer(*MainWindow().menuKbdResult);
        ASSERT_NE(offer.Item, nullptr);
        // The action works although its menu is closed, and it recomputes the page: tests read new
        // statistics right afterwards.
        offer.Item->trigger();
    }

    void ExpectStatistics(const char *mean, const char *deviation)
    {
        // Fits runs of two occultations without extra fixations, where four edge rows put the
        // statistics at index 4.
        const std::vector<TRowTexts> rows = DataRows(Keyboard());
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[4], StatisticsRow(mean, deviation));
    }
};

struct TPopupCase
{
    const char *Name;
    int Col;
    int Row; // -1: a point beside or below the cells, or the keyboard
    enum { Exclude, Include, None } Offer;
};

// A row gets a command when it shows a delay, whichever column is clicked. The title row is
// accepted as well; missed edges, extra fixations, statistics and blank rows are refused.
const TPopupCase PopupCases[] = {
    { "CountedRow", 0, 1, TPopupCase::Exclude },
    { "CountedRowInTheMarkColumn", 5, 1, TPopupCase::Exclude },
    { "MarkedCountedRow", 2, 3, TPopupCase::Include },
    { "CountedEndRow", 4, 4, TPopupCase::Exclude },
    { "TitleRow", 3, 0, TPopupCase::Exclude },
    { "MissedEdge", 4, 2, TPopupCase::None },
    { "ExtraFixation", 2, 5, TPopupCase::None },
    { "StatisticsRow", 1, 6, TPopupCase::None },
    { "BlankRow", 4, 8, TPopupCase::None },
};

void PrintTo(const TPopupCase &c, std::ostream *os)
{
    *os << c.Name;
}

// Rows: 1 start counted, 2 end missed, 3 start counted and marked, 4 end counted, 5 extra
// fixation, 6 statistics; 7 and 8 blank.
class RowPopupTest : public ExclusionTest, public testing::WithParamInterface<TPopupCase>
{
protected:
    RowPopupTest()
    {
        AddOccultation(0, 2);
        AddOccultation(10, 12);
        // 0.3 counts for the first start, 10.3 and 12.2 for both edges of the second occultation.
        // The first end stays missed, and 20.0 is past the last window.
        for (double fixation : { 0.3, 10.3, 12.2, 20.0 })
            AddFixation(fixation);
        ShowResultsPage();
        Keyboard().SetRowCount(9);
        Keyboard().SetCells(MarkColumn, 3, "*");
        // The current cell is put where no case clicks, so a right-click that moved it would be
        // noticed.
        Keyboard().SetRow(4);
        Keyboard().SetCol(2);
        QApplication::processEvents();
        // Known values, to see that a refused popup changes nothing.
        for (QAction *item : MainWindow().menuKbdResult->actions()) {
            item->setVisible(true);
            // No row has number 99, so this value can be told from one stored by a popup.
            item->setData(99);
        }
    }
};

TEST_P(RowPopupTest, OffersTheCommandThatFitsTheRow)
{
    const TPopupCase &c = GetParam();
    // Taken before the click: opening the menu must not change a mark, only choosing its item may.
    const QStringList marks = Marks(Keyboard());

    RightClickCell(Keyboard(), c.Col, c.Row);

    QMenu &menu = *MainWindow().menuKbdResult;
    if (c.Offer == TPopupCase::None) {
        EXPECT_FALSE(menu.isVisible());
        for (QAction *item : menu.actions()) {
            EXPECT_TRUE(item->isVisible());
            EXPECT_EQ(item->data().toInt(), 99);
        }
    } else {
        const TOffer offer = TakeOffer(menu);
        EXPECT_EQ(offer.Item,
            c.Offer == TPopupCase::Exclude ? MainWindow().mnuCalcKbdExclude
                                           : MainWindow().mnuCalcKbdInclude);
        EXPECT_EQ(offer.Tag, c.Row);
        EXPECT_FALSE(MainWindow().menuTimerResult->isVisible());
    }
    EXPECT_EQ(Keyboard().Row(), 4);
    EXPECT_EQ(Keyboard().Col(), 2);
    EXPECT_EQ(Marks(Keyboard()), marks);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowPopupTest, testing::ValuesIn(PopupCases),
    [](const testing::TestParamInfo<TPopupCase> &info) { return info.param.Name; });

TEST_F(ExclusionTest, NoMenuBesideTheCellsOrFromTheKeyboard)
{
    AddOccultation(0, 2);
    AddFixation(0.3);
    ShowResultsPage();
    QApplication::processEvents();
    TStringGrid &grid = Keyboard();
    const int lastCol = grid.ColCount() - 1;
    const QPoint besideRow1(grid.viewport()->x() + grid.columnViewportPosition(lastCol)
            + grid.columnWidth(lastCol) + 10,
        CellPoint(grid, 0, 1).y());
    // RowCount - 2 is the table index of the last row, since the titles are not a table row.
    const QPoint belowLastRow(CellPoint(grid, 4, 1).x(),
        grid.viewport()->y() + grid.rowViewportPosition(grid.RowCount() - 2) + 3 * 18);
    // Both points have to lie inside the grid; a click outside it would open no menu for the wrong
    // reason.
    ASSERT_LT(besideRow1.x(), grid.width());
    ASSERT_LT(belowLastRow.y(), grid.height());

    for (const QPoint &point : { besideRow1, belowLastRow }) {
        RightClick(grid, point);
        EXPECT_FALSE(MainWindow().menuKbdResult->isVisible());
    }
    grid.setFocus();
    QContextMenuEvent fromKeyboard(
        QContextMenuEvent::Keyboard, QPoint(5, 5), grid.mapToGlobal(QPoint(5, 5)));
    // The keyboard variant goes to the grid itself, which was given the focus, rather than to a
    // viewport found from a position.
    QApplication::sendEvent(&grid, &fromKeyboard);
    EXPECT_FALSE(MainWindow().menuKbdResult->isVisible());
    EXPECT_EQ(Marks(grid), QStringList(grid.RowCount(), QString()));
}

TEST_F(ExclusionTest, ExcludingAndIncludingRowsChangesTheStatistics)
{
    // Three counted delays, 0.20, 0.40, 0.60, then a missed end.
    AddOccultation(0, 2);
    AddOccultation(10, 12);
    for (double fixation : { 0.2, 2.4, 10.6 })
        AddFixation(fixation);
    ShowResultsPage();
    ExpectStatistics("0.40", "0.200");

    // Without 0.20 the delays 0.40 and 0.60 give mean 0.50 and deviation 0.141, the root of 0.02.
    Choose(1);
    EXPECT_EQ(Keyboard().Cells(MarkColumn, 1), "*");
    ExpectStatistics("0.50", "0.141");

    // Only 0.60 is left, so the statistics row disappears and the four edge rows remain.
    Choose(2);
    EXPECT_EQ(DataRows(Keyboard()).size(), 4u);

    // Including row 1 again leaves 0.20 and 0.60: the mean is 0.40 as at first, but the deviation
    // 0.283 shows that the mark on row 2 is still in force.
    Choose(1);
    EXPECT_EQ(Keyboard().Cells(MarkColumn, 1), "");
    ExpectStatistics("0.40", "0.283");
    EXPECT_EQ(Marks(Keyboard()), QStringList({ "", "", "*", "", "", "" }));
}

TEST_F(ExclusionTest, TheTitleRowTakesAMarkThatChangesNoNumber)
{
    AddOccultation(0, 2);
    AddFixation(0.3);
    AddFixation(2.2);
    ShowResultsPage();

    // The mark is stored like that of a data row, but no delay stands beside it, so 0.30 and 0.20
    // both still count.
    Choose(0);
    EXPECT_EQ(Keyboard().Cells(MarkColumn, 0), "*");
    EXPECT_EQ(DataRows(Keyboard())[2], StatisticsRow("0.25", "0.071"));
    EXPECT_EQ(TitleRow(Keyboard()), Titles);

    Choose(0);
    EXPECT_EQ(Keyboard().Cells(MarkColumn, 0), "");
    EXPECT_EQ(DataRows(Keyboard())[2], StatisticsRow("0.25", "0.071"));
}

TEST_F(ExclusionTest, StopwatchSummaryOffersItsOwnCommands)
{
    SelectSource(2);
    ShowResultsPage();
    Form().pagesTimer->SetActivePageIndex(Form().pagesTimer->indexOf(Form().TabSheet6));
    // The summary page has just been opened; its layout must be settled before cell positions are
    // read.
    QApplication::processEvents();
    TStringGrid &grid = Summary();
    // Starts at 0 on each call, so it writes rows 1 and 2 again instead of appending. Row 2 has no
    // delay and therefore gets no menu.
    const auto writeRows = [this] {
        int row = 0;
        MainWindow().AddSummaryRow(row, "10:00:00.00", "", "10:00:00.30", "(да)", "00.30");
        MainWindow().AddSummaryRow(row, "СКО калибр", "0,000", "", "", "");
    };
    writeRows();
    EXPECT_EQ(grid.Cells(2, 1), "10:00:00.30");
    EXPECT_EQ(grid.Cells(0, 2), "СКО калибр");

    RightClickCell(grid, 0, 2);
    EXPECT_FALSE(MainWindow().menuTimerResult->isVisible());

    RightClickCell(grid, 0, 1);
    EXPECT_FALSE(MainWindow().menuKbdResult->isVisible());
    TOffer offer = TakeOffer(*MainWindow().menuTimerResult);
    ASSERT_EQ(offer.Item, MainWindow().mnuCalcTrmCalcTrmExclude);
    EXPECT_EQ(offer.Tag, 1);
    offer.Item->trigger();
    EXPECT_EQ(grid.Cells(MarkColumn, 1), "*");

    writeRows(); // whatever the recomputation wrote, row 1 has a delay again
    RightClickCell(grid, 0, 1);
    offer = TakeOffer(*MainWindow().menuTimerResult);
    ASSERT_EQ(offer.Item, MainWindow().mnuCalcTrmCalcTrmInclude);
    EXPECT_EQ(offer.Tag, 1);
    offer.Item->trigger();
    EXPECT_EQ(grid.Cells(MarkColumn, 1), "");
    // Both grids have a row 1; the commands of this menu must act on the summary's alone.
    EXPECT_EQ(Keyboard().Cells(MarkColumn, 1), "");
}

TEST_F(ResultPageTest, SummaryRowsGrowTheGridOneRowAtATime)
{
    int row = 0;
    for (int i = 1; i <= 6; ++i) {
        MainWindow().AddSummaryRow(row, "a", "b", "c", "d", "e");
        EXPECT_EQ(row, i);
        // Row i needs i + 1 rows with the titles. The initial five suffice up to row 4; row 5
        // makes six and row 6 seven.
        EXPECT_EQ(Summary().RowCount(), std::max(5, i + 1));
    }
    EXPECT_EQ(Summary().Cells(4, 6), "e");
    EXPECT_EQ(Summary().Cells(MarkColumn, 6), "");
}

// A run going on while the page is looked at: the trial thread and the pipe reader append.
TEST_F(ResultPageTest, ComputesWhileTheListsGrow)
{
    constexpr int Computations = 5;
    // Bounds the writer if the computations are slow. At ten seconds apart, the last occultation
    // starts less than 8 h 20 min after ten, still on the same day.
    constexpr int MostOccultations = 3000;
    std::atomic<int> computations = 0;
    std::atomic<int> added = 0;
    // Holds the first computation back until the writer has added 101 occultations, so it does not
    // run on empty lists.
    std::latch started(1);
    std::thread writer([&] {
        // A latch must not be counted down below zero, so this remembers whether the loop released
        // it. Should the loop end before index 100, the release after it keeps the main thread
        // from waiting forever.
        bool signalled = false;
        for (int i = 0; i < MostOccultations && computations.load() < Computations; ++i) {
            AddOccultation(10 * i, 10 * i + 3);
            AddFixation(10 * i + 0.3);
            AddFixation(10 * i + 3.2);
            added.store(i + 1);
            if (i == 100) {
                started.count_down();
                signalled = true;
            }
        }
        if (!signalled)
            started.count_down();
    });
    started.wait();
    for (int i = 0; i < Computations; ++i) {
        // Rows from these runs are not checked, as their number depends on timing; the runs
        // exercise reading while another thread appends.
        MainWindow().ShowKeyboardResults();
        ++computations;
    }
    // Joined before the last computation, so the lists and the counter are final when the rows are
    // compared.
    writer.join();

    MainWindow().ShowKeyboardResults();
    const int occultations = added.load();
    const std::vector<TRowTexts> rows = DataRows(Keyboard());
    ASSERT_EQ(rows.size(), static_cast<size_t>(2 * occultations + 1));
    // Half the delays are 0.30 and half 0.20. With n delays the deviation is 0.05 times the root
    // of n / (n - 1), which rounds to 0.050 for the 202 or more present here.
    EXPECT_EQ(rows.back(), StatisticsRow("0.25", "0.050"));
    // Stops before the last row, where this column holds the deviation.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        EXPECT_EQ(rows[i][3], "(да)") << "row " << i + 1;
}

} // namespace
