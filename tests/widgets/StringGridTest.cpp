/*
 * Exercises TStringGrid in a shown window with mouse, keyboard and program calls, and records each
 * SelectCell request along with the cell that was current at that moment. Grid row 0 is the title
 * row, which lives in the horizontal header, so grid row 1 is row 0 of the model. A table of moves
 * runs twice, with the requests accepted and with them refused. The remaining tests cover ranges,
 * hit testing, scrolling, context menus, and what happens to the texts when the grid is resized.
 */
#include "widgets/StringGrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct TCell
{
    int Col;
    int Row;
    bool operator==(const TCell &) const = default;
};

// Lets a failed comparison print the cell as numbers, also inside a vector of cells.
std::ostream &operator<<(std::ostream &os, const TCell &cell)
{
    return os << '(' << cell.Col << ", " << cell.Row << ')';
}

// Centre of a cell in the grid's client coordinates.
QPoint CellCentre(const TStringGrid &grid, int col, int row)
{
    const QHeaderView *titles = grid.horizontalHeader();
    if (row == 0)
        return titles->pos()
            + QPoint(titles->sectionViewportPosition(col) + titles->sectionSize(col) / 2,
                titles->height() / 2);
    // The model has no title row, hence the row less one. The rectangle is relative to the
    // viewport, so the viewport's own offset is added below.
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, col));
    return grid.viewport()->pos() + cell.center();
}

// Mouse events go through the grid's window, as the platform delivers them: a right press then
// brings the context-menu event, and a point reaches whichever child lies under it.
QPoint InWindow(const TStringGrid &grid, const QPoint &clientPoint)
{
    return grid.mapTo(grid.window(), clientPoint);
}

void ClickCell(TStringGrid &grid, int col, int row, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(
        grid.window()->windowHandle(), button, {}, InWindow(grid, CellCentre(grid, col, row)));
}

void Key(TStringGrid &grid, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(&grid, key, modifiers);
}

// A result grid as the main window lays it out, shown on the offscreen screen.
class StringGridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FGrid.setProperty("ColWidthsText", "87,98,92,95,54,20");
        FGrid.setProperty("ColCount", 6);
        FGrid.setProperty("DefaultRowHeight", 18);
        FGrid.resize(600, 300);
        // The grid must be shown before a test clicks, because the mouse helpers need its window
        // handle and its final layout.
        FGrid.show();
        // Connected last, so the recorded lists start empty whatever the setup did.
        QObject::connect(
            &FGrid, &TStringGrid::SelectCell, [this](int col, int row, bool &canSelect) {
                FSelections.push_back({ col, row });
                // Reads the position from inside the handler, which shows whether the grid has
                // moved already.
                FCurrentDuringSelect.push_back({ FGrid.Col(), FGrid.Row() });
                canSelect = FCanSelect;
            });
    }

    TStringGrid FGrid;
    // The answer given to each SelectCell; false refuses the move.
    bool FCanSelect = true;
    std::vector<TCell> FSelections;
    // Runs parallel to FSelections: entry i is the current cell while request i was handled.
    std::vector<TCell> FCurrentDuringSelect;
};

TEST_F(StringGridTest, StartsWithTheLayoutItWasGiven)
{
    // The fixture sets no row count, so 5 is the grid's own default: the title row and four rows
    // of data.
    EXPECT_EQ(FGrid.RowCount(), 5);
    EXPECT_EQ(FGrid.ColCount(), 6);
    EXPECT_EQ((TCell { FGrid.Col(), FGrid.Row() }), (TCell { 0, 1 }));
    EXPECT_EQ(FGrid.ColWidthsText(), "87,98,92,95,54,20");
    EXPECT_EQ(FGrid.horizontalHeader()->sectionSize(5), 20);
    // This is the first data row. The title row's height is checked through the header.
    EXPECT_EQ(FGrid.rowHeight(0), 18);
    EXPECT_EQ(FGrid.horizontalHeader()->height(), 18);
}

struct TMoveCase
{
    const char *Name;
    // With this set, Col() stays at 0, although SelectCell still receives the column that was
    // clicked or asked for.
    bool RowSelect;
    std::function<void(TStringGrid &)> Act;
    std::vector<TCell> Selections; // SelectCell arguments, in order
    TCell Final;
};

void PrintTo(const TMoveCase &c, std::ostream *os)
{
    *os << c.Name;
}

class StringGridMove : public StringGridTest, public testing::WithParamInterface<TMoveCase>
{ };

// A click raises SelectCell even on the current cell, but SetRow to the current row does not, and
// neither does a key that cannot move further. RowSelectClickKeepsColumnZero shows the two columns
// apart: the handler receives column 1 and the grid ends in column 0. The last row is 4, since the
// count of 5 includes the title row.
std::vector<TMoveCase> MoveCases()
{
    return {
        { "ClickOnACell", false, [](TStringGrid &g) { ClickCell(g, 2, 3); }, { { 2, 3 } },
            { 2, 3 } },
        { "ClickOnTheCurrentCell", false, [](TStringGrid &g) { ClickCell(g, 0, 1); }, { { 0, 1 } },
            { 0, 1 } },
        { "RowSelectClickKeepsColumnZero", true, [](TStringGrid &g) { ClickCell(g, 1, 4); },
            { { 1, 4 } }, { 0, 4 } },
        { "ClickOnTheTitleRow", false, [](TStringGrid &g) { ClickCell(g, 1, 0); }, {}, { 0, 1 } },
        { "RightClickSelectsNothing", false,
            [](TStringGrid &g) { ClickCell(g, 2, 3, Qt::RightButton); }, {}, { 0, 1 } },
        { "DownArrow", false, [](TStringGrid &g) { Key(g, Qt::Key_Down); }, { { 0, 2 } },
            { 0, 2 } },
        { "UpArrowStopsAtTheFirstDataRow", false, [](TStringGrid &g) { Key(g, Qt::Key_Up); }, {},
            { 0, 1 } },
        { "RightArrow", false, [](TStringGrid &g) { Key(g, Qt::Key_Right); }, { { 1, 1 } },
            { 1, 1 } },
        { "RowSelectRightArrowMovesNothing", true, [](TStringGrid &g) { Key(g, Qt::Key_Right); },
            {}, { 0, 1 } },
        { "PageDownStopsAtTheLastRow", false, [](TStringGrid &g) { Key(g, Qt::Key_PageDown); },
            { { 0, 4 } }, { 0, 4 } },
        { "EndGoesToTheLastColumn", false, [](TStringGrid &g) { Key(g, Qt::Key_End); },
            { { 5, 1 } }, { 5, 1 } },
        { "CtrlEndGoesToTheLastCell", false,
            [](TStringGrid &g) { Key(g, Qt::Key_End, Qt::ControlModifier); }, { { 5, 4 } },
            { 5, 4 } },
        { "RowSelectEndGoesToTheLastRow", true, [](TStringGrid &g) { Key(g, Qt::Key_End); },
            { { 0, 4 } }, { 0, 4 } },
        { "TypedLetterMovesNothing", false,
            [](TStringGrid &g) {
                // Gives the letter something to match in the current column; the keyboard search
                // of Qt's item views would otherwise move there.
                g.SetCells(0, 3, "B");
                Key(g, Qt::Key_B);
            },
            {}, { 0, 1 } },
        { "SetRow", false, [](TStringGrid &g) { g.SetRow(3); }, { { 0, 3 } }, { 0, 3 } },
        { "SetRowToTheTitleRow", false, [](TStringGrid &g) { g.SetRow(0); }, { { 0, 0 } },
            { 0, 0 } },
        { "SetRowToTheCurrentRow", false, [](TStringGrid &g) { g.SetRow(1); }, {}, { 0, 1 } },
        { "SetRowOutsideTheGrid", false, [](TStringGrid &g) { g.SetRow(5); }, {}, { 0, 1 } },
        { "RowSelectSetRowThenSetCol", true,
            [](TStringGrid &g) {
                g.SetRow(2);
                // Requests column 1 while the current column stays 0. The SetCol(0) that follows
                // therefore changes nothing and raises no SelectCell.
                g.SetCol(1);
                g.SetCol(0);
            },
            { { 0, 2 }, { 1, 2 } }, { 0, 2 } },
        { "SetCol", false, [](TStringGrid &g) { g.SetCol(4); }, { { 4, 1 } }, { 4, 1 } },
    };
}

TEST_P(StringGridMove, SelectCellComesBeforeTheMove)
{
    const TMoveCase &c = GetParam();
    FGrid.SetRowSelect(c.RowSelect);
    c.Act(FGrid);
    EXPECT_EQ(FSelections, c.Selections);
    EXPECT_EQ((TCell { FGrid.Col(), FGrid.Row() }), c.Final);
    // While each handler ran, the grid still stood on the cell before that move.
    TCell previous { 0, 1 };
    for (size_t i = 0; i < FSelections.size(); ++i) {
        EXPECT_EQ(FCurrentDuringSelect[i], previous) << "selection " << i;
        // Works out where the accepted move left the grid, which is where the next request must
        // find it. With row selection a request for (1, 2) leaves it on (0, 2).
        previous = { c.RowSelect ? 0 : FSelections[i].Col, FSelections[i].Row };
    }
}

TEST_P(StringGridMove, RefusedSelectionKeepsTheCell)
{
    const TMoveCase &c = GetParam();
    FGrid.SetRowSelect(c.RowSelect);
    // From here every request is turned down, so each way of moving in the table has to leave the
    // grid on its starting cell.
    FCanSelect = false;
    c.Act(FGrid);
    EXPECT_EQ((TCell { FGrid.Col(), FGrid.Row() }), (TCell { 0, 1 }));
}

INSTANTIATE_TEST_SUITE_P(Moves, StringGridMove, testing::ValuesIn(MoveCases()),
    [](const testing::TestParamInfo<TMoveCase> &info) { return info.param.Name; });

TEST_F(StringGridTest, ShiftExtendsTheRangeFromTheAnchor)
{
    QTest::keyClick(&FGrid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&FGrid, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ((TCell { FGrid.Col(), FGrid.Row() }), (TCell { 1, 2 }));
    // The current cell went from (0, 1) to (1, 2), and the range between them covers two columns
    // by two rows.
    EXPECT_EQ(FGrid.selectionModel()->selectedIndexes().size(), 4);

    FGrid.SetRowSelect(true);
    // A plain move sets a new anchor. Shift with Down then extends from model row 0 to model row
    // 1, which are grid rows 1 and 2.
    FGrid.SetRow(1);
    QTest::keyClick(&FGrid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(FGrid.selectionModel()->isRowSelected(0));
    EXPECT_TRUE(FGrid.selectionModel()->isRowSelected(1));
    EXPECT_FALSE(FGrid.selectionModel()->isRowSelected(2));
}

TEST_F(StringGridTest, DragSelectsARangeAndKeepsTheCurrentCell)
{
    QWindow *window = FGrid.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(FGrid, CellCentre(FGrid, 1, 1)));
    QTest::mouseMove(window, InWindow(FGrid, CellCentre(FGrid, 3, 3)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(FGrid, CellCentre(FGrid, 3, 3)));
    // The press alone asks for a selection. The drag widens the range to three columns by three
    // rows, nine cells, without moving the current cell, unlike Shift with the arrow keys.
    EXPECT_EQ(FSelections, (std::vector<TCell> { { 1, 1 } }));
    EXPECT_EQ((TCell { FGrid.Col(), FGrid.Row() }), (TCell { 1, 1 }));
    EXPECT_EQ(FGrid.selectionModel()->selectedIndexes().size(), 9);
}

TEST_F(StringGridTest, MouseToCellFindsTheCellOrNone)
{
    struct TCase
    {
        QPoint Point;
        TCell Expected;
    };
    // One row height below the centre of the last row, and so outside the cells though still
    // within the grid.
    const QPoint belowRows = CellCentre(FGrid, 0, 4) + QPoint(0, 18);
    // Column 5 is 20 wide, so 20 to the right of its centre is past its edge.
    const QPoint pastColumns = CellCentre(FGrid, 5, 2) + QPoint(20, 0);
    const TCase cases[] = {
        { CellCentre(FGrid, 0, 1), { 0, 1 } },
        { CellCentre(FGrid, 3, 4), { 3, 4 } },
        { CellCentre(FGrid, 5, 2), { 5, 2 } },
        { CellCentre(FGrid, 2, 0), { 2, 0 } },
        { belowRows, { -1, -1 } },
        { pastColumns, { -1, -1 } },
        { QPoint(-1, -1), { -1, -1 } },
        { QPoint(0, 0), { -1, -1 } },
        { QPoint(700, 20), { -1, -1 } },
    };
    for (const TCase &c : cases) {
        // Starts from a cell that no case expects, so a miss has to write -1 and cannot pass by
        // leaving the arguments untouched.
        TCell cell { 7, 7 };
        FGrid.MouseToCell(c.Point, cell.Col, cell.Row);
        EXPECT_EQ(cell, c.Expected) << c.Point.x() << ", " << c.Point.y();
    }
}

TEST_F(StringGridTest, TitleRowStaysInViewWhenTheRowsScroll)
{
    FGrid.SetRowCount(300);
    FGrid.SetCells(1, 0, "Окончание");
    FGrid.SetRow(299);
    // Unless the rows have scrolled, the checks below would hold for any grid.
    ASSERT_GT(FGrid.verticalScrollBar()->value(), 0);
    int col = -1, row = -1;
    FGrid.MouseToCell(CellCentre(FGrid, 1, 0), col, row);
    EXPECT_EQ((TCell { col, row }), (TCell { 1, 0 }));
    EXPECT_EQ(FGrid.model()->headerData(1, Qt::Horizontal).toString(), "Окончание");
    // A point just inside the viewport's top left corner. After scrolling it meets a later data
    // row, not row 1.
    FGrid.MouseToCell(FGrid.viewport()->pos() + QPoint(5, 5), col, row);
    EXPECT_GT(row, 1);
}

TEST_F(StringGridTest, ContextPopupBringsTheClickPointOrNone)
{
    std::vector<QPoint> points;
    QObject::connect(
        &FGrid, &TStringGrid::ContextPopup, [&](const QPoint &point) { points.push_back(point); });

    ClickCell(FGrid, 3, 2, Qt::RightButton);
    ClickCell(FGrid, 1, 0, Qt::RightButton);
    // The menu key, as the platform turns it into a request on the focused grid.
    QContextMenuEvent fromKeyboard(
        QContextMenuEvent::Keyboard, QPoint(10, 30), FGrid.mapToGlobal(QPoint(10, 30)));
    // The event carries the position (10, 30), yet the signal must report (-1, -1), which tells a
    // keyboard request from a click.
    QApplication::sendEvent(&FGrid, &fromKeyboard);

    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], CellCentre(FGrid, 3, 2));
    EXPECT_EQ(points[1], CellCentre(FGrid, 1, 0));
    EXPECT_EQ(points[2], QPoint(-1, -1));
    // Neither right click moved the current cell or asked for a selection.
    EXPECT_EQ((TCell { FGrid.Col(), FGrid.Row() }), (TCell { 0, 1 }));
    EXPECT_TRUE(FSelections.empty());
}

// The cells are written by the program only: no key or click opens an editor, and a double click
// selects its cell once.
TEST_F(StringGridTest, NoKeyOrClickEditsACell)
{
    FGrid.SetCells(1, 2, "12:00:00.00");
    // A double click as the platform delivers it: a click, then the double-click event.
    ClickCell(FGrid, 1, 2);
    // Model index (1, 1) is grid cell (1, 2). The point is in viewport coordinates, so the event
    // goes to the viewport and not through the window.
    const QPoint at = FGrid.visualRect(FGrid.model()->index(1, 1)).center();
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, FGrid.viewport()->mapToGlobal(at),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FGrid.viewport(), &doubleClick);
    Key(FGrid, Qt::Key_F2);
    QTest::keyClicks(&FGrid, "7");
    Key(FGrid, Qt::Key_Return);
    // Qt's standard editor for text cells is a QLineEdit child, so finding none means no editor
    // was opened.
    EXPECT_EQ(FGrid.findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(FGrid.Cells(1, 2), "12:00:00.00");
    EXPECT_EQ(FSelections, (std::vector<TCell> { { 1, 2 } }));
}

TEST_F(StringGridTest, HiddenColumnKeepsItsTextsAndWidth)
{
    FGrid.SetColCount(3);
    FGrid.SetColWidth(2, 40);
    for (int row = 0; row < 5; ++row)
        FGrid.SetCells(2, row, QString("mark %1").arg(row));

    FGrid.SetColCount(2);
    EXPECT_EQ(FGrid.Cells(2, 3), "");
    // A write to a hidden column is dropped and not stored for later: "mark 3" is back once the
    // column returns.
    FGrid.SetCells(2, 3, "written while hidden");
    // Adds a row while the column is hidden. Its cell there must exist and read empty when the
    // column is shown again.
    FGrid.SetRowCount(6);

    FGrid.SetColCount(3);
    EXPECT_EQ(FGrid.Cells(2, 0), "mark 0");
    EXPECT_EQ(FGrid.Cells(2, 3), "mark 3");
    EXPECT_EQ(FGrid.Cells(2, 5), "");
    EXPECT_EQ(FGrid.ColWidth(2), 40);
    EXPECT_EQ(FGrid.horizontalHeader()->sectionSize(2), 40);
}

TEST_F(StringGridTest, RowCountGrowsWithEmptyRowsAndShrinksByDroppingThem)
{
    for (int row = 0; row < 5; ++row)
        FGrid.SetCells(0, row, QString::number(row));
    // Stands on the last row, which the shrinking below removes.
    FGrid.SetRow(4);

    FGrid.SetRowCount(7);
    EXPECT_EQ(FGrid.Cells(0, 4), "4");
    EXPECT_EQ(FGrid.Cells(0, 6), "");
    // Seven rows less the title row.
    EXPECT_EQ(FGrid.model()->rowCount(), 6);

    // Leaves rows 0 to 2, so the current row falls back from 4 to 2.
    FGrid.SetRowCount(3);
    EXPECT_EQ(FGrid.Row(), 2) << "the current row stays inside the grid";
    // Growing again does not bring back the dropped texts: row 2 was kept, row 3 is new and empty.
    FGrid.SetRowCount(5);
    EXPECT_EQ(FGrid.Cells(0, 2), "2");
    EXPECT_EQ(FGrid.Cells(0, 3), "");
}

TEST_F(StringGridTest, CellsOutsideTheGridReadEmptyAndTakeNothing)
{
    // With six columns and five rows the valid ranges are 0 to 5 and 0 to 4. The entries leave
    // them on either side, the last one in both directions.
    const TCell outside[] = { { -1, 0 }, { 6, 0 }, { 0, 5 }, { 0, -1 }, { 6, 5 } };
    for (const TCell &cell : outside) {
        FGrid.SetCells(cell.Col, cell.Row, "x");
        EXPECT_EQ(FGrid.Cells(cell.Col, cell.Row), "") << cell;
    }
    // Makes some of those places real, to show that the refused writes were not kept anywhere.
    FGrid.SetColCount(7);
    FGrid.SetRowCount(6);
    EXPECT_EQ(FGrid.Cells(6, 0), "");
    EXPECT_EQ(FGrid.Cells(0, 5), "");
}

TEST_F(StringGridTest, ClearColumnBlanksEveryRowOfThatColumnOnly)
{
    // Fills the neighbours on both sides as well, so clearing one column too many would show. Row
    // 0 is included, since ClearColumn blanks the title too.
    for (int col = 3; col <= 5; ++col)
        for (int row = 0; row < 5; ++row)
            FGrid.SetCells(col, row, "t");
    FGrid.ClearColumn(4);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(FGrid.Cells(4, row), "") << row;
        EXPECT_EQ(FGrid.Cells(3, row), "t") << row;
        EXPECT_EQ(FGrid.Cells(5, row), "t") << row;
    }
}

} // namespace
