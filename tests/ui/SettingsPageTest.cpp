// The settings page: the two duration bounds shown, typed and committed.
#include "tests/ui/MainFormFixture.h"

#include "core/USettings.h"
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>

namespace {

// Drives the settings page through its tab, grid and commit button and compares the cells with the
// two global bounds, MinimalDuration and MaximalDuration. Showing the page copies the bounds into
// the cells, typing changes only the cells, and the button writes them back to the bounds and
// shows what was stored. SettingsPageFixture is no gtest class itself, so the plain and the
// parameterised suite can both inherit it next to their own gtest base.
constexpr int SettingsPage = 3;

//! The duration bounds the tests start from, put back as they were once the window is gone.
class TDurationBounds
{
protected:
    TDurationBounds()
    {
        // The saved values below are member initialisers, which run before this body, so they hold
        // the bounds as they were before the test values.
        MinimalDuration = 500;
        MaximalDuration = 5000;
    }
    ~TDurationBounds()
    {
        MinimalDuration = FSavedMinimal;
        MaximalDuration = FSavedMaximal;
    }
    TDurationBounds(const TDurationBounds &) = delete;
    TDurationBounds &operator=(const TDurationBounds &) = delete;

private:
    const int32_t FSavedMinimal = MinimalDuration;
    const int32_t FSavedMaximal = MaximalDuration;
};

// The bounds are the first base, so they are set before the window is built and restored after it
// is destroyed.
class SettingsPageFixture : protected TDurationBounds, protected TMainFormHarness
{
protected:
    SettingsPageFixture() { ShowActiveMainWindow(); }

    // Returns void because ASSERT_EQ needs it; a failure here ends only this helper, and the
    // calling test goes on.
    void ClickTab(int index) const
    {
        QTabBar *tabs = Form().PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        ASSERT_EQ(Form().PageControl1->ActivePageIndex(), index);
    }

    QString Cell(int row) const
    {
        const TValueListEditor &grid = *Form().settingsParameters;
        return grid.Values(grid.Keys(row));
    }

    void SetCell(int row, const QString &text) const
    {
        TValueListEditor &grid = *Form().settingsParameters;
        grid.SetValues(grid.Keys(row), text);
    }

    void Commit() const { QTest::mouseClick(Form().btnCommitSettings, Qt::LeftButton); }
};

class SettingsPageTest : public testing::Test, public SettingsPageFixture
{ };

TEST_F(SettingsPageTest, FirstShowingFillsTheDefaults)
{
    EXPECT_EQ(Cell(1), "");
    EXPECT_EQ(Cell(2), "");
    ClickTab(SettingsPage);
    EXPECT_EQ(Cell(1), "500");
    EXPECT_EQ(Cell(2), "5000");
}

TEST_F(SettingsPageTest, ValuesNotCommittedAreReplacedAtTheNextShowing)
{
    ClickTab(SettingsPage);
    SetCell(1, "750");
    Commit();
    SetCell(1, "999");
    SetCell(2, "1");
    ClickTab(0);
    ClickTab(SettingsPage);
    EXPECT_EQ(Cell(1), "750");
    EXPECT_EQ(Cell(2), "5000");
    EXPECT_EQ(MinimalDuration, 750);
    EXPECT_EQ(MaximalDuration, 5000);
}

TEST_F(SettingsPageTest, EnterInAValueCellDoesNotCommit)
{
    ClickTab(SettingsPage);
    Form().settingsParameters->setFocus();
    QWidget *const focused = nullptr; // what the user's keys reach
    // The first key replaces the cell's 500, so 1234 is the whole text.
    QTest::keyClicks(focused, "1234");
    QTest::keyClick(focused, Qt::Key_Return);
    QTest::keyClick(focused, Qt::Key_Enter);
    EXPECT_EQ(Cell(1), "1234");
    EXPECT_EQ(MinimalDuration, 500);

    Commit();
    EXPECT_EQ(MinimalDuration, 1234);
}

TEST_F(SettingsPageTest, MinimumAboveMaximumIsAcceptedSilently)
{
    ClickTab(SettingsPage);
    SetCell(1, "6000");
    SetCell(2, "100");
    Commit();
    EXPECT_EQ(MinimalDuration, 6000);
    EXPECT_EQ(MaximalDuration, 100);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(SettingsPageTest, CommitButtonStaysCentred)
{
    const QPushButton &button = *Form().btnCommitSettings;
    ASSERT_EQ(button.width(), 75);
    ClickTab(SettingsPage);
    // Three different page widths must turn up, or the loop would have checked one layout three
    // times. The halves are cut: a page 800 wide puts the button at 725 / 2 = 362.
    std::set<int> pageWidths;
    for (const int width : { 800, 1017, 900 }) {
        MainWindow().resize(width, 600);
        QCoreApplication::processEvents();
        const int page = Form().TabSheet9->width();
        pageWidths.insert(page);
        EXPECT_EQ(button.x(), (page - 75) / 2) << "page width " << page;
    }
    EXPECT_EQ(pageWidths.size(), 3u);
}

struct CommitCase
{
    const char *Name;
    int Row;
    const char *Typed;
    int32_t Committed;
    const char *Shown;
};

void PrintTo(const CommitCase &c, std::ostream *os)
{
    *os << c.Name;
}

class SettingsCommitTest : public testing::TestWithParam<CommitCase>, public SettingsPageFixture
{ };

TEST_P(SettingsCommitTest, CommitsWhatTheTextReadsAndShowsIt)
{
    const CommitCase &c = GetParam();
    ClickTab(SettingsPage);
    SetCell(c.Row, QString::fromUtf8(c.Typed));
    Commit();

    const int32_t minimal = c.Row == 1 ? c.Committed : 500;
    const int32_t maximal = c.Row == 2 ? c.Committed : 5000;
    EXPECT_EQ(MinimalDuration, minimal);
    EXPECT_EQ(MaximalDuration, maximal);
    EXPECT_EQ(Cell(c.Row), QString::fromUtf8(c.Shown));
    // 3 - Row names the other row, 2 for 1 and 1 for 2, which must keep its starting bound.
    EXPECT_EQ(Cell(3 - c.Row), QString::number(c.Row == 1 ? maximal : minimal));
    EXPECT_TRUE(Boxes.empty());
}

// $2BC is 2 * 256 + 11 * 16 + 12 = 700. Values beyond int32_t stop at its nearest limit. The
// lowest one is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
const CommitCase CommitCases[] = {
    { "Fraction", 1, "750.5", 750, "750" },
    { "Empty", 1, "", 0, "0" },
    { "Negative", 2, "-300", -300, "-300" },
    { "Hexadecimal", 1, "$2BC", 700, "700" },
    { "AboveInt32", 2, "2147483648", 2147483647, "2147483647" },
    { "BelowInt32", 1, "-2147483649", -2147483647 - 1, "-2147483648" },
    { "NoDigits", 2, "abc", 0, "0" },
};

INSTANTIATE_TEST_SUITE_P(Values, SettingsCommitTest, testing::ValuesIn(CommitCases),
    [](const testing::TestParamInfo<CommitCase> &info) { return std::string(info.param.Name); });

} // namespace
