// Errors raised inside handlers that the user's clicks reach through Qt's own dispatch: each is
// shown once in the error box, and nothing leaves the click. Run in the address-sanitizer build,
// an exception unwound through Qt's frames shows up as leaked Qt objects.
#include "tests/ui/MainFormFixture.h"

#include "core/Events.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <ostream>

namespace {

// Declared ahead because the case struct holds a pointer to a member of this class, while the
// class needs the struct as its test parameter.
class HandlerErrorsTest;

struct THandlerErrorCase
{
    const char *Name;
    //! Does what the user does; returns the text of the error that it must show.
    QString (HandlerErrorsTest::*Act)();
};

// GoogleTest finds this by argument type and names the case in its messages instead of dumping the
// bytes of the struct.
void PrintTo(const THandlerErrorCase &c, std::ostream *os)
{
    *os << c.Name;
}

// The message quotes the first two characters of the text that SpoilReading puts into the grid.
const QString NotADigit = QStringLiteral("'Мо' is not a valid integer value");

//! The stopwatch panel on the results page, with a calibration pair, an occultation and its two
//! readings; the second reading becomes text that is no time.
class HandlerErrorsTest : public testing::TestWithParam<THandlerErrorCase>,
                          protected TMainFormHarness
{
public:
    // The window is shown and active before anything else, since the tests click in it. The
    // calibration pair sets stopwatch zero against 10:00:00, so the readings fall 0.30 and 0.20
    // after the edges of the occultation at 10:00:05 and 10:00:07.
    HandlerErrorsTest() : TMainFormHarness(EncodeDateTime(2024, 3, 14, 12, 0, 0, 0))
    {
        ShowActiveMainWindow();
        Form().eventTimeSource->SetItemIndex(StopwatchSource);
        Form().PageControl1->SetActivePageIndex(Form().PageControl1->indexOf(Form().TabSheet3));
        Form().sgTimerCalibration->SetRowCount(2);
        Form().sgTimerCalibration->SetCells(0, 1, QStringLiteral("10:00:00.000"));
        Form().sgTimerCalibration->SetCells(1, 1, QStringLiteral("00:00:00.00"));
        const TDateTime day = EncodeDate(2024, 3, 14);
        EventQueue->Add(
            std::make_unique<TEvent>(day + EncodeTime(10, 0, 5, 0), day + EncodeTime(10, 0, 7, 0)));
        Form().sgTimerResults->SetRowCount(3);
        Form().sgTimerResults->SetCells(0, 1, QStringLiteral("00:00:05.30"));
        Form().sgTimerResults->SetCells(0, 2, QStringLiteral("00:00:07.20"));
    }
    // Runs before the harness destructor, while the window still exists.
    ~HandlerErrorsTest() override { MainWindow().hide(); }

    QString ClickTheTableTab()
    {
        // The reading is spoiled before the click because switching to the table is what reads it.
        // The page must still change although the computation fails.
        SpoilReading();
        QTabBar &tabs = *Form().pagesTimer->tabBar();
        QTest::mouseClick(&tabs, Qt::LeftButton, {},
            tabs.tabRect(Form().pagesTimer->indexOf(Form().TabSheet6)).center());
        EXPECT_EQ(Form().pagesTimer->currentWidget(), Form().TabSheet6);
        return NotADigit;
    }

    QString ChooseAnExclusionCommand()
    {
        // The table is first opened with good readings and must raise no box, so the one box
        // recorded later can come only from the menu command.
        Form().pagesTimer->SetActivePageIndex(Form().pagesTimer->indexOf(Form().TabSheet6));
        EXPECT_TRUE(Boxes.empty());
        SpoilReading();
        TStringGrid &grid = *Form().sgTimerSummary;
        QWidget &cells = *grid.viewport();
        // View row 0 is grid row 1: the click lands there, and the mark is later looked up at row
        // 1.
        const QPoint inRow1(grid.columnViewportPosition(0) + 5,
            grid.rowViewportPosition(0) + grid.rowHeight(0) / 2);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, inRow1, cells.mapToGlobal(inRow1));
        // The menu is still open when this returns, so the test can go on to click the command in
        // it.
        QApplication::sendEvent(&cells, &rightClick);
        QMenu &menu = *MainWindow().menuTimerResult;
        EXPECT_TRUE(menu.isVisible());
        QTest::mouseClick(&menu, Qt::LeftButton, {},
            menu.actionGeometry(MainWindow().mnuCalcTrmCalcTrmExclude).center());
        EXPECT_FALSE(menu.isVisible());
        // The mark is set even though the computation that follows it fails.
        EXPECT_EQ(grid.Cells(5, 1), "*");
        return NotADigit;
    }

    QString SaveTheProtocolIntoAMissingFolder()
    {
        Form().PageControl1->SetActivePageIndex(1);
        const QString path = Folder.filePath(QStringLiteral("missing/protocol.txt"));
        // Registered before the click, because the click does not return until the modal dialog
        // closes. The path is captured by reference and stays alive for that long.
        WhenModalOpens([&path](QWidget &modal) {
            auto *name = modal.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            // QFileDialog declares accept as protected; calling through QDialog reaches the same
            // virtual function.
            static_cast<QDialog &>(modal).accept();
        });
        QTest::mouseClick(Form().Button1, Qt::LeftButton);
        return "Cannot create file \"" + path + "\". No such file or directory";
    }

private:
    // Only the second reading is replaced; the first stays a valid time.
    void SpoilReading() const
    {
        Form().sgTimerResults->SetCells(0, 2, QStringLiteral("Моменты фиксации"));
    }

    QTemporaryDir Folder;
};

TEST_P(HandlerErrorsTest, AreShownOnceAndLeaveNoClick)
{
    QString expected;
    // The action runs to its end before the boxes are compared, and the comparison covers the
    // whole list, so a second box fails the test as surely as a missing one.
    EXPECT_NO_THROW(expected = (this->*GetParam().Act)());
    EXPECT_EQ(Boxes, std::vector<TRecordedBox>({ { "error", "Velnara", expected } }));
}

// The actions are public members so that their addresses can be taken here, outside the class.
const THandlerErrorCase HandlerErrorCases[] = {
    { "StopwatchTableTab", &HandlerErrorsTest::ClickTheTableTab },
    { "ExclusionCommand", &HandlerErrorsTest::ChooseAnExclusionCommand },
    { "ProtocolSave", &HandlerErrorsTest::SaveTheProtocolIntoAMissingFolder },
};

INSTANTIATE_TEST_SUITE_P(, HandlerErrorsTest, testing::ValuesIn(HandlerErrorCases),
    [](const testing::TestParamInfo<THandlerErrorCase> &info) { return info.param.Name; });

} // namespace
