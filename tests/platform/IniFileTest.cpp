/*
 * Writes literal bytes to velnara.ini in a temporary folder, calls TIniFile on it, and compares
 * the returned number or the bytes left in the file. One table drives the parsing cases and
 * another the editing cases, both through the same fixture; single tests cover missing files,
 * links, file modes and a write that fails halfway. GoogleTest builds a new fixture object for
 * each test, so no test sees a file left by another. Several failure tests also list the names in
 * the folder, which would show a stray file that the failed write left behind.
 */
#include "platform/IniFile.h"
#include "platform/Exceptions.h"
#include "tests/support/OrdinaryFileAccess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

//! A settings file in a fresh folder, removed afterwards.
class IniFileFixture
{
protected:
    // Names of what lies in the folder at the moment of the call; tests use it to show that
    // nothing was created or left over.
    std::vector<std::string> Names() const { return FTemp.Names(); }

    // Has to stay the first member: FFolder and FPath are initialised from it, and members are
    // initialised in the order of their declaration.
    TTempFolder FTemp { "velnara-ini" };
    std::string FFolder = FTemp.Path();
    std::string FPath = FTemp.File("velnara.ini");
};

// Builds 4096 bytes that form one single line. Because 131 is odd, i * 131 + 7 runs through all
// 256 byte values in every 256 steps, so control characters, '=', brackets and bytes above 127 all
// occur. The first byte is 7, so the line does not begin like a section header.
std::string Garbage()
{
    std::string bytes;
    for (int i = 0; i < 4096; ++i) {
        const char c = static_cast<char>((i * 131 + 7) % 256);
        // A line feed would split the garbage into several lines, one of which might look like a
        // key or a section. It comes up first at i = 129 (129 * 131 + 7 = 16906, which leaves 10)
        // and is replaced by a NUL.
        bytes += c == '\n' ? '\0' : c;
    }
    return bytes;
}

// ---- Reading

struct ReadCase
{
    // Becomes part of the GoogleTest test name, so it may hold only letters, digits and
    // underscores and must be unique within the table.
    const char *name;
    // A std::string rather than a C string, because Garbage() contains NUL bytes that would cut a
    // C string short.
    std::string text;
    const char *key;
    // The number that ReadInteger has to return; -1 is also the default that the test passes in,
    // so it stands for a refused or absent value.
    int32_t expected;
};

// Found by GoogleTest through argument-dependent lookup. Printing the name keeps a failure message
// short where the text is 200000 characters long or binary.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

// IniFileFixture does not derive from testing::Test, so it can be combined with TestWithParam here
// and with the plain Test further down without a second Test base.
class IniReadTest : public IniFileFixture, public testing::TestWithParam<ReadCase>
{ };

TEST_P(IniReadTest, ReadsTheValueOrTheDefault)
{
    const ReadCase &c = GetParam();
    WriteAll(FPath, c.text);
    // The section asked for is the same in every case; only the key varies. Cases with another
    // section therefore test that its keys are not picked up.
    EXPECT_EQ(TIniFile(FPath).ReadInteger("duration", c.key, -1), c.expected);
}

// Hexadecimal values are 32-bit patterns: $2BC is 2 * 256 + 11 * 16 + 12 = 700, and $FFFFFFFF is
// -1. A number that does not fit gives the default instead of being clamped: 2147483648 is one
// above INT32_MAX, and $100000000 needs 33 bits. The value has to be a number as a whole, apart
// from blanks or quotes around it, so 12abc does not yield 12. Of repeated keys or sections the
// first one counts.
INSTANTIATE_TEST_SUITE_P(IniFile, IniReadTest,
    testing::Values(ReadCase { "Decimal", "[duration]\nminimal=700\n", "minimal", 700 },
        ReadCase { "Negative", "[duration]\nminimal=-100\n", "minimal", -100 },
        ReadCase { "Plus", "[duration]\nminimal=+5\n", "minimal", 5 },
        ReadCase { "Dollar", "[duration]\nminimal=$2BC\n", "minimal", 700 },
        ReadCase { "ZeroX", "[duration]\nminimal=0x2bc\n", "minimal", 700 },
        ReadCase { "ZeroUpperX", "[duration]\nminimal=0X2BC\n", "minimal", 700 },
        ReadCase { "HexPattern", "[duration]\nminimal=$FFFFFFFF\n", "minimal", -1 },
        ReadCase { "Minimum", "[duration]\nmaximal=-2147483648\n", "maximal", INT32_MIN },
        ReadCase { "BlanksAround", "[duration]\nminimal= 700 \n", "minimal", 700 },
        ReadCase { "TabsAround", "[duration]\nminimal=\t700\t\n", "minimal", 700 },
        ReadCase { "Quoted", "[duration]\nminimal=\"700\"\n", "minimal", 700 },
        ReadCase { "SpacedKeyAndSection", "[ duration ]\n  minimal  =  700\n", "minimal", 700 },
        ReadCase { "CaseIgnored", "[DURATION]\nMINIMAL=700\n", "minimal", 700 },
        ReadCase { "CrLf", "[duration]\r\nminimal=700\r\n", "minimal", 700 },
        ReadCase { "NoFinalLineEnd", "[duration]\nminimal=700", "minimal", 700 },
        ReadCase { "Letters", "[duration]\nminimal=abc\n", "minimal", -1 },
        ReadCase { "Empty", "[duration]\nminimal=\n", "minimal", -1 },
        ReadCase { "Fraction", "[duration]\nminimal=1.5\n", "minimal", -1 },
        ReadCase { "DigitsThenLetters", "[duration]\nminimal=12abc\n", "minimal", -1 },
        ReadCase { "AboveMaximum", "[duration]\nmaximal=2147483648\n", "maximal", -1 },
        ReadCase { "NineHexDigits", "[duration]\nmaximal=$100000000\n", "maximal", -1 },
        ReadCase { "OnlyDollar", "[duration]\nmaximal=$\n", "maximal", -1 },
        ReadCase { "BareX", "[duration]\nminimal=x10\n", "minimal", -1 },
        ReadCase { "OtherSection", "[other]\nminimal=700\n", "minimal", -1 },
        ReadCase { "OtherKey", "[duration]\nmaximal=700\n", "minimal", -1 },
        ReadCase { "KeyBeforeAnySection", "minimal=700\n[duration]\n", "minimal", -1 },
        ReadCase { "KeyInALaterSection", "[duration]\n[other]\nminimal=700\n", "minimal", -1 },
        ReadCase { "CommentedOut", "[duration]\n;minimal=700\n#minimal=600\n", "minimal", -1 },
        ReadCase { "DuplicateKeyFirstCounts", "[duration]\nminimal=1\nminimal=2\n", "minimal", 1 },
        ReadCase { "DuplicateSectionFirstCounts", "[duration]\nminimal=1\n[Duration]\nminimal=2\n",
            "minimal", 1 },
        ReadCase { "EmptyFile", "", "minimal", -1 },
        ReadCase { "LongLine", "[duration]\n" + std::string(200000, 'x') + "\nminimal=700\n",
            "minimal", 700 },
        ReadCase {
            "GarbageThenSection", Garbage() + "\n[duration]\nminimal=700\n", "minimal", 700 },
        ReadCase { "OnlyGarbage", Garbage(), "minimal", -1 }),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

class IniFileTest : public IniFileFixture, public testing::Test
{ };

// Covers two ways in which reading can fail, no file and a path that is no file; both must give
// the caller's default without an exception.
TEST_F(IniFileTest, AMissingOrUnreadableFileGivesTheDefault)
{
    const TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadInteger("duration", "minimal", 500), 500);
    EXPECT_TRUE(Names().empty()) << "reading created a file";
    // A folder under the file's name cannot be read as a file even by root, whom a mode without
    // read permission would not stop.
    fs::create_directory(FPath);
    EXPECT_EQ(ini.ReadInteger("duration", "minimal", 500), 500);
}

// Creating the object for a path without a file must neither fail nor create one; the path is kept
// exactly as given.
TEST_F(IniFileTest, ConstructionTouchesNoFile)
{
    const TIniFile ini(FPath);
    EXPECT_EQ(ini.FileName(), FPath);
    EXPECT_TRUE(Names().empty());
}

// ---- Writing

struct WriteCase
{
    const char *name;
    std::optional<std::string> before; // nullopt: no file
    // Applied in this order through one TIniFile object, all to the section duration.
    std::vector<std::pair<const char *, int32_t>> writes;
    // The complete expected contents, byte for byte, including line ends and blanks.
    std::string after;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniWriteTest : public IniFileFixture, public testing::TestWithParam<WriteCase>
{ };

TEST_P(IniWriteTest, ChangesOnlyTheKeyLines)
{
    const WriteCase &c = GetParam();
    // A missing file and an empty one are separate cases: nullopt leaves the folder empty, while
    // "" creates a file of zero length.
    if (c.before) {
        WriteAll(FPath, *c.before);
    }
    TIniFile ini(FPath);
    // A later write has to build on the result of the earlier one. In CreatesAMissingFile the
    // first write makes the section with minimal, and the second must find that section and add
    // maximal to it.
    for (const auto &[key, value] : c.writes) {
        ini.WriteInteger("duration", key, value);
    }
    EXPECT_EQ(ReadAll(FPath), c.after);
}

// An existing value is replaced between its surrounding blanks, so "  minimal =  700  " becomes "
// minimal =  500  ". A new key goes below the last key line of its section, ahead of trailing
// blank lines and comments, and a missing section goes to the end of the file. Added lines use the
// file's own line end. A last line without one stays so when only its value changes, but gets one
// when a line is added after it.
INSTANTIATE_TEST_SUITE_P(IniFile, IniWriteTest,
    testing::Values(WriteCase { "CreatesAMissingFile", std::nullopt,
                        { { "minimal", 500 }, { "maximal", 5000 } },
                        "[duration]\nminimal=500\nmaximal=5000\n" },
        WriteCase { "EmptyFile", "", { { "minimal", 5 } }, "[duration]\nminimal=5\n" },
        WriteCase { "RewritesInPlace",
            "; settings\n[duration]\nminimal=700\nmaximal=900\n[other]\nx=1\n",
            { { "minimal", 500 } },
            "; settings\n[duration]\nminimal=500\nmaximal=900\n[other]\nx=1\n" },
        WriteCase { "NegativeInDecimal", "[duration]\nminimal=$2BC\n", { { "minimal", -100 } },
            "[duration]\nminimal=-100\n" },
        WriteCase { "KeepsCrLf", "[duration]\r\nminimal=700\r\n",
            { { "minimal", 500 }, { "maximal", 5000 } },
            "[duration]\r\nminimal=500\r\nmaximal=5000\r\n" },
        WriteCase { "AddsAfterTheLastKeyLine", "[duration]\nminimal=1\n\n; tail\n[other]\nk=v\n",
            { { "maximal", 5 } }, "[duration]\nminimal=1\nmaximal=5\n\n; tail\n[other]\nk=v\n" },
        WriteCase { "AddsBelowAnEmptySection", "[duration]\n[other]\n", { { "maximal", 5 } },
            "[duration]\nmaximal=5\n[other]\n" },
        WriteCase { "AppendsAMissingSection", "[other]\nk=v", { { "minimal", 5 } },
            "[other]\nk=v\n[duration]\nminimal=5\n" },
        WriteCase { "AppendsWithTheFilesLineEnd", "[other]\r\nk=v\r\n", { { "minimal", 5 } },
            "[other]\r\nk=v\r\n[duration]\r\nminimal=5\r\n" },
        WriteCase { "LastLineWithoutLineEnd", "[duration]\nminimal=700", { { "minimal", 500 } },
            "[duration]\nminimal=500" },
        WriteCase { "AddsAfterALastLineWithoutLineEnd", "[duration]\nminimal=700",
            { { "maximal", 5 } }, "[duration]\nminimal=700\nmaximal=5\n" },
        WriteCase { "KeepsTheBlanksAroundTheValue", "[duration]\n  minimal =  700  \n",
            { { "minimal", 500 } }, "[duration]\n  minimal =  500  \n" },
        WriteCase { "FillsAnEmptyValue", "[duration]\nminimal=\nmaximal= \n",
            { { "minimal", 500 }, { "maximal", 5000 } },
            "[duration]\nminimal=500\nmaximal=5000 \n" },
        WriteCase { "RewritesTheFirstOfDuplicates",
            "[Duration]\nMinimal=1\nminimal=2\n[duration]\nminimal=3\n", { { "minimal", 500 } },
            "[Duration]\nMinimal=500\nminimal=2\n[duration]\nminimal=3\n" },
        WriteCase { "KeepsGarbage", Garbage() + "\n", { { "minimal", 5 } },
            Garbage() + "\n[duration]\nminimal=5\n" }),
    [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// Reading both values and writing the same numbers back must reproduce the file byte for byte.
TEST_F(IniFileTest, RoundTripKeepsForeignSectionsAndComments)
{
    // Holds what a careless rewrite would lose: comments, a blank line, a line without '=', CR LF
    // line ends and foreign sections. The name duration.old begins with duration, so a comparison
    // by prefix would confuse the two. The minimum lies above the maximum, and both must come back
    // as they stand.
    const std::string original = "; Velnara\r\n"
                                 "[window]\r\n"
                                 "left=10\r\n"
                                 "\r\n"
                                 "[duration]\r\n"
                                 "; milliseconds\r\n"
                                 "minimal=6000\r\n"
                                 "maximal=100\r\n"
                                 "note without equals sign\r\n"
                                 "[duration.old]\r\n"
                                 "minimal=1\r\n";
    WriteAll(FPath, original);
    TIniFile ini(FPath);
    const int32_t minimal = ini.ReadInteger("duration", "minimal", 500);
    const int32_t maximal = ini.ReadInteger("duration", "maximal", 5000);
    EXPECT_EQ(minimal, 6000);
    EXPECT_EQ(maximal, 100);
    ini.WriteInteger("duration", "minimal", minimal);
    ini.WriteInteger("duration", "maximal", maximal);
    EXPECT_EQ(ReadAll(FPath), original);
}

TEST_F(IniFileTest, AFileInAMissingFolderCannotBeWritten)
{
    // The parent folder does not exist; the write has to report this and not create the folder.
    const std::string path = FFolder + "/gone/velnara.ini";
    TIniFile ini(path);
    try {
        ini.WriteInteger("duration", "minimal", 500);
        // FAIL returns from the test function, whereas ADD_FAILURE records the failure and goes
        // on.
        FAIL() << "no error";
    } catch (const EIniFileException &error) {
        EXPECT_EQ(error.Message(), "Unable to write to " + path);
    }
    EXPECT_TRUE(Names().empty());
}

TEST_F(IniFileTest, ALinkWithoutTargetIsWrittenThroughCreatingTheTarget)
{
    const std::string target = FTemp.File("settings/velnara.ini");
    fs::create_directory(FTemp.File("settings"));
    // A relative link target is resolved from the folder that holds the link, not from the current
    // folder of the process, so this one leads to the path in target.
    fs::create_symlink("settings/velnara.ini", FPath);
    TIniFile ini(FPath);
    // A link that leads nowhere reads like a missing file and gives the default.
    EXPECT_EQ(ini.ReadInteger("duration", "minimal", 500), 500);
    ini.WriteInteger("duration", "minimal", 700);
    // By now the target exists, so this write takes the other path: it edits a file through the
    // link instead of creating one.
    ini.WriteInteger("duration", "maximal", 3000);
    // Renaming a new file onto FPath would replace the link itself by a plain file and leave the
    // target without the values.
    EXPECT_TRUE(fs::is_symlink(FPath));
    EXPECT_EQ(fs::read_symlink(FPath), "settings/velnara.ini");
    EXPECT_EQ(ReadAll(target), "[duration]\nminimal=700\nmaximal=3000\n");
    EXPECT_EQ(ini.ReadInteger("duration", "minimal", 500), 700);
}

// A folder that does not exist and a path under a plain file stop root too.
TEST_F(IniFileTest, ALinkWhoseTargetCannotBeMadeGivesTheErrorAndStays)
{
    WriteAll(FTemp.File("plain"), "x");
    // The first target fails because its folder is missing, the second because a plain file stands
    // where a folder is needed.
    for (const std::string target : { "gone/velnara.ini", "plain/velnara.ini" }) {
        fs::create_symlink(target, FPath);
        try {
            TIniFile(FPath).WriteInteger("duration", "minimal", 500);
            // Not FAIL, so that the checks below still run, the link is removed and the second
            // target gets its turn.
            ADD_FAILURE() << "no error for " << target;
        } catch (const EIniFileException &error) {
            // The message names the path that the caller gave, not the target of the link.
            EXPECT_EQ(error.Message(), "Unable to write to " + FPath);
        }
        EXPECT_TRUE(fs::is_symlink(FPath)) << target;
        EXPECT_EQ(fs::read_symlink(FPath), target);
        EXPECT_EQ(Names(), (std::vector<std::string> { "plain", "velnara.ini" }));
        // create_symlink throws if the name already exists, so the link has to go before the next
        // round.
        fs::remove(FPath);
    }
}

// Unreadable must not be treated as empty: a write that started from empty contents would throw
// away whatever is there.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNotOverwritten)
{
    fs::create_directory(FPath);
    EXPECT_THROW(TIniFile(FPath).WriteInteger("duration", "minimal", 500), EIniFileException);
    EXPECT_TRUE(fs::is_directory(FPath));
}

// Imitates a full disk with a limit on file size, so that writing breaks off after some bytes. The
// old contents must survive and no half-written file may remain.
TEST_F(IniFileTest, AFullDiskLeavesTheFileAsItWas)
{
    const std::string original = "[duration]\nminimal=700\n";
    WriteAll(FPath, original);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write call fails with an error that the code can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    // The contents to be written take 23 bytes, so 8 stops them partway. Only the soft limit is
    // lowered, since a process without privileges could not raise the hard limit again.
    limit.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // An EXPECT and not an ASSERT: the limit and the signal handler have to be restored even if
    // this check fails.
    EXPECT_THROW(TIniFile(FPath).WriteInteger("duration", "minimal", 500), EIniFileException);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ReadAll(FPath), original);
    EXPECT_EQ(Names(), std::vector<std::string> { "velnara.ini" });
}

TEST_F(IniFileTest, AReadOnlyFileOrFolderGivesTheErrorAndKeepsTheFile)
{
    const std::string original = "[duration]\nminimal=700\n";
    WriteAll(FPath, original);
    // A folder in which anyone may write, so that only the file's mode stops the write.
    ::chmod(FFolder.c_str(), 0777);
    ::chmod(FPath.c_str(), 0444);
    {
        const TOrdinaryFileAccess ordinary;
        // Root passes over file modes, which would make the checks below meaningless, so the test
        // stops here unless the modes really apply.
        ASSERT_TRUE(TOrdinaryFileAccess::Holds());
        // Mode 0444 still allows reading, which shows that the error below comes from writing and
        // not from an unreadable file.
        ASSERT_EQ(TIniFile(FPath).ReadInteger("duration", "minimal", 500), 700);
        try {
            TIniFile(FPath).WriteInteger("duration", "minimal", 500);
            FAIL() << "no error";
        } catch (const EIniFileException &error) {
            EXPECT_EQ(error.Message(), "Unable to write to " + FPath);
        }
    }
    EXPECT_EQ(ReadAll(FPath), original);

    // A file that anyone may write, so that only the folder stops the write.
    ::chmod(FPath.c_str(), 0666);
    ::chmod(FFolder.c_str(), 0555);
    {
        const TOrdinaryFileAccess ordinary;
        // In a folder with mode 0555 no name can be created, renamed or removed. The write must
        // fail for that reason alone, although the file itself could be written.
        EXPECT_THROW(TIniFile(FPath).WriteInteger("duration", "minimal", 500), EIniFileException);
    }
    ::chmod(FFolder.c_str(), 0755);
    EXPECT_EQ(ReadAll(FPath), original);
    EXPECT_EQ(Names(), std::vector<std::string> { "velnara.ini" });

    ::chmod(FPath.c_str(), 0);
    {
        const TOrdinaryFileAccess ordinary;
        // With mode 0 the two operations differ: reading falls back to the default, while writing
        // throws because it cannot know what it would overwrite.
        EXPECT_EQ(TIniFile(FPath).ReadInteger("duration", "minimal", 500), 500);
        EXPECT_THROW(TIniFile(FPath).WriteInteger("duration", "minimal", 500), EIniFileException);
    }
    EXPECT_EQ(ReadAll(FPath), original);
}

} // namespace
