/*
 * Checks the life of the duration settings, which live in global variables between two calls.
 * USettingsInitialization reads the file into them or falls back to 500 and 5000, and
 * USettingsFinalization writes them back and lets go of the file. Because the variables are shared
 * by the whole program, each test starts with a new initialization.
 */
#include "core/USettings.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

//! A settings file in a fresh folder, removed afterwards.
class SettingsFixture
{
protected:
    // Must stay the first member: the two paths below are built from it.
    TTempFolder FTemp { "velnara-settings" };
    std::string FFolder = FTemp.Path();
    std::string FPath = FTemp.File("velnara.ini");
};

struct SettingsCase
{
    const char *name;
    // Without a value no file is written beforehand, which is not the same as an empty file.
    std::optional<std::string> before;
    int32_t minimal, maximal;
    std::string after;
};

void PrintTo(const SettingsCase &c, std::ostream *os)
{
    *os << c.name;
}

class USettingsTest : public SettingsFixture, public testing::TestWithParam<SettingsCase>
{ };

TEST_P(USettingsTest, LoadsAtStartAndWritesBackAtTheEnd)
{
    const SettingsCase &c = GetParam();
    if (c.before) {
        WriteAll(FPath, *c.before);
    }
    USettingsInitialization(FPath);
    EXPECT_EQ(IniFileName, FPath);
    EXPECT_EQ(MinimalDuration, c.minimal);
    EXPECT_EQ(MaximalDuration, c.maximal);
    USettingsFinalization();
    EXPECT_EQ(ReadAll(FPath), c.after);
}

// 2147483648 is one more than int32_t holds, so the default 5000 replaces it. $2BC is hexadecimal
// for 700 and is rewritten, while " 700 " already has the right value and keeps its spaces. With
// two [duration] sections only the first counts: the missing minimal becomes 500 and is added
// there, before the blank line, and minimal=1 in the second stays unread.
INSTANTIATE_TEST_SUITE_P(Settings, USettingsTest,
    testing::Values(SettingsCase { "NoFile", std::nullopt, 500, 5000,
                        "[duration]\nminimal=500\nmaximal=5000\n" },
        SettingsCase { "NotNumbers", "[duration]\nminimal=abc\nmaximal=2147483648\n", 500, 5000,
            "[duration]\nminimal=500\nmaximal=5000\n" },
        SettingsCase { "EmptyAndFraction", "[duration]\r\nminimal=\r\nmaximal=1.5\r\n", 500, 5000,
            "[duration]\r\nminimal=500\r\nmaximal=5000\r\n" },
        SettingsCase { "Negative", "[duration]\nminimal=-100\n", -100, 5000,
            "[duration]\nminimal=-100\nmaximal=5000\n" },
        SettingsCase { "HexWrittenBackInDecimal", "[duration]\nminimal=$2BC\nmaximal= 700 \n", 700,
            700, "[duration]\nminimal=700\nmaximal= 700 \n" },
        SettingsCase { "MinimumAboveMaximum", "[duration]\nminimal=6000\nmaximal=100\n", 6000, 100,
            "[duration]\nminimal=6000\nmaximal=100\n" },
        SettingsCase { "ForeignLinesSurvive",
            "; mine\n[window]\nleft=3\n[duration]\nmaximal=9000\n\n[duration]\nminimal=1\n", 500,
            9000,
            "; mine\n[window]\nleft=3\n[duration]\nmaximal=9000\nminimal=500\n\n"
            "[duration]\nminimal=1\n" }),
    [](const testing::TestParamInfo<SettingsCase> &info) { return std::string(info.param.name); });

class USettingsLifeTest : public SettingsFixture, public testing::Test
{ };

TEST_F(USettingsLifeTest, ValuesSetWhileRunningWinOverEditsToTheFile)
{
    USettingsInitialization(FPath);
    MinimalDuration = 750;
    MaximalDuration = -3;
    WriteAll(FPath, "[duration]\nminimal=1\nmaximal=2\n");
    EXPECT_EQ(MinimalDuration, 750) << "the file is read only at start-up";
    USettingsFinalization();
    EXPECT_EQ(ReadAll(FPath), "[duration]\nminimal=750\nmaximal=-3\n");
}

TEST_F(USettingsLifeTest, AFailedSaveReportsTheFileAndStillReleasesIt)
{
    // The folder does not exist, so loading falls back to defaults and only the save fails.
    const std::string path = FFolder + "/gone/velnara.ini";
    USettingsInitialization(path);
    try {
        USettingsFinalization();
        FAIL() << "no error";
    } catch (const EIniFileException &error) {
        EXPECT_EQ(error.Message(), "Unable to write to " + path);
    }
    // Saving again must throw because the failed finalization has already let go of the file; a
    // new initialization then works as usual.
    EXPECT_THROW(SaveSettings(), Exception) << "the settings file was not released";

    USettingsInitialization(FPath);
    USettingsFinalization();
    EXPECT_TRUE(fs::exists(FPath));
}

TEST(USettings, TheSettingsFileLiesBesideTheExecutable)
{
    USettingsInitialization();
    EXPECT_EQ(IniFileName, ChangeFileExt(ExecutablePath(), ".ini"));
    // The name follows the test binary, so renaming that binary changes this value.
    EXPECT_EQ(fs::path(IniFileName).filename(), "test_core.ini");
}

} // namespace
