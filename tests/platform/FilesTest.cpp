/*
 * Exercises the file helpers against a real file system: plain, atomic and exclusive saves,
 * deletion, the temporary folder, GUID text and the path of the running program. Most tests work
 * in a fresh folder and compare its list of names afterwards, which reveals a temporary file left
 * behind. Failures are provoked with missing folders, looping links, permission bits, a full
 * device and a process-wide file size limit. Guard objects change the environment or the limit for
 * one scope and restore it in their destructors, so their braces decide which statements run under
 * the changed state.
 */
#include "platform/Files.h"
#include "platform/Exceptions.h"
#include "tests/support/OrdinaryFileAccess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps the permission, set-id and sticky bits and drops the file type. A failed stat is recorded
// as a test failure and the result is then 0.
mode_t ModeOf(const std::string &path)
{
    struct stat info
    { };
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

//! A fresh folder per test, removed afterwards.
class FilesTest : public testing::Test
{
protected:
    std::string Path(const std::string &name) const { return FTemp.File(name); }
    std::vector<std::string> Names() const { return FTemp.Names(); }

    // Must stay above FFolder: members are initialised in order of declaration, and FFolder reads
    // its path from here.
    TTempFolder FTemp { "velnara-files" };
    std::string FFolder = FTemp.Path();
};

//! Sets an environment variable for one test and puts the old value back.
class TEnvironment
{
public:
    // A null value removes the variable for the scope, while an empty string sets it to empty.
    TEnvironment(const char *name, const char *value) : FName(name)
    {
        // The old value is copied because the pointer from getenv may stop being valid once the
        // variable is changed.
        if (const char *old = std::getenv(name)) {
            FOld = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~TEnvironment()
    {
        // A variable that did not exist before is removed again, not left behind as an empty one.
        if (FOld) {
            ::setenv(FName, FOld->c_str(), 1);
        } else {
            ::unsetenv(FName);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char *FName;
    std::optional<std::string> FOld;
};

//! Makes every write beyond a few bytes fail with EFBIG, like a full disk.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit is lowered. By default SIGXFSZ ends the process,
        // and only when it is ignored does the write return EFBIG.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        // Only the soft limit goes down. With the hard limit unchanged, the destructor may raise
        // the soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        // The handler comes back after the limit, so no write can meet the low limit with the
        // default action in force.
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld {};
    void (*FOldHandler)(int);
};

// {8-4-4-4-12 upper-case hexadecimal digits}
bool IsBracedGuid(const std::string &text)
{
    // Each # takes one digit or upper-case letter A to F, and other characters must match exactly.
    // The length is compared first, so that text[i] stays in range below.
    const std::string form = "{########-####-####-####-############}";
    if (text.size() != form.size()) {
        return false;
    }
    for (size_t i = 0; i < form.size(); ++i) {
        const char c = text[i];
        const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (form[i] == '#' ? !hexDigit : c != form[i]) {
            return false;
        }
    }
    return true;
}

TEST(Files, ExecutablePathIsTheRunningTestBinary)
{
    const std::string path = ExecutablePath();
    EXPECT_TRUE(fs::path(path).is_absolute());
    // Tied to the name of the test program: renaming that target means changing this line too.
    EXPECT_EQ(fs::path(path).filename(), "test_platform");
    EXPECT_TRUE(fs::exists(path));
}

TEST(Files, TempFolderIsTheTempVariableOrTheSystemOne)
{
    {
        // The trailing slash is there on purpose: the result must come back without it.
        TEnvironment temp("temp", "/var/tmp/velnara/");
        EXPECT_EQ(TempFolder(), "/var/tmp/velnara");
    }
    std::string system = fs::temp_directory_path().string();
    // Strips trailing slashes as the function under test does, but would leave a lone "/" in
    // place.
    while (system.size() > 1 && system.back() == '/') {
        system.pop_back();
    }
    // An empty variable counts the same as one that is not set. The cast gives both list elements
    // the type const char *, without which the list type could not be deduced.
    for (const char *value : { "", static_cast<const char *>(nullptr) }) {
        TEnvironment temp("temp", value);
        EXPECT_EQ(TempFolder(), system);
        EXPECT_NE(TempFolder(), "/");
    }
    {
        // Only the lower-case name counts.
        TEnvironment temp("temp", nullptr);
        TEnvironment upper("TEMP", "/nowhere-upper");
        EXPECT_NE(TempFolder(), "/nowhere-upper");
    }
}

TEST(Files, GuidsAreFreshBracedUpperCase)
{
    const std::string first = CreateGUIDString();
    const std::string second = CreateGUIDString();
    EXPECT_TRUE(IsBracedGuid(first)) << first;
    EXPECT_TRUE(IsBracedGuid(second)) << second;
    // Two calls in a row must differ, which a constant in the right form would not pass.
    EXPECT_NE(first, second);
}

TEST_F(FilesTest, SaveBytesToFileCreatesAndTruncates)
{
    const std::string path = Path("a.txt");
    SaveBytesToFile(path, "a long first text\r\n");
    // The second text is shorter than the first, so a save that did not truncate would leave the
    // tail of the first visible.
    SaveBytesToFile(path, "short");
    EXPECT_EQ(ReadAll(path), "short");
}

TEST_F(FilesTest, SaveBytesToFileNamesThePathAndTheReasonWhenItCannotCreate)
{
    const std::string path = Path("missing/a.txt");
    try {
        SaveBytesToFile(path, "x");
        FAIL() << "no error";
    } catch (const EFCreateError &error) {
        // The message is the path in quotes followed by the system's text for the error.
        EXPECT_EQ(
            error.Message(), "Cannot create file \"" + path + "\". No such file or directory");
    }
}

TEST(Files, SaveBytesToFileReportsAFailedWrite)
{
    // /dev/full opens normally and fails on writing with "no space left", so this reaches the
    // write error and not the create error.
    EXPECT_THROW(SaveBytesToFile("/dev/full", "x"), EWriteError);
}

TEST_F(FilesTest, AtomicSaveReplacesTheFileKeepingItsMode)
{
    const std::string path = Path("settings.ini");
    WriteAll(path, "old");
    ::chmod(path.c_str(), 0640);
    // 0640 differs from both 0600 and the common default 0644, so the check on the mode below
    // fails if the file is replaced by a new one with either of those.
    SaveBytesToFileAtomic(path, "new text");
    EXPECT_EQ(ReadAll(path), "new text");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Names(), std::vector<std::string> { "settings.ini" });
}

TEST_F(FilesTest, AtomicSaveCreatesAMissingFile)
{
    const std::string path = Path("new.ini");
    SaveBytesToFileAtomic(path, "text");
    EXPECT_EQ(ReadAll(path), "text");
    EXPECT_EQ(Names(), std::vector<std::string> { "new.ini" });
}

TEST_F(FilesTest, AtomicSaveWritesThroughASymbolicLink)
{
    const std::string real = Path("real.ini");
    const std::string link = Path("link.ini");
    WriteAll(real, "old");
    fs::create_symlink(real, link);
    // Renaming a new file over the link itself would turn the link into a regular file and leave
    // real.ini with the old text. The three checks below exclude both.
    SaveBytesToFileAtomic(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real), "new");
    EXPECT_EQ(Names(), (std::vector<std::string> { "link.ini", "real.ini" }));
}

// One arrangement of links whose final target does not exist yet. The test saves through the first
// link in the list, so the order matters.
struct DanglingLinkCase
{
    const char *name;
    std::vector<std::pair<std::string, std::string>>
        links; // name, target (relative or "@"-absolute)
    std::string written; // where the bytes must land
};

// GoogleTest finds this by the argument type and prints the name in failures instead of the raw
// bytes of the structure.
void PrintTo(const DanglingLinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class DanglingLinkTest : public FilesTest, public testing::WithParamInterface<DanglingLinkCase>
{
protected:
    //! Makes the links of the case; "@" at the start of a target stands for the test's folder.
    void MakeLinks()
    {
        for (const auto &[name, target] : GetParam().links) {
            // With the folder /tmp/x, "@/real.ini" becomes "/tmp/x/real.ini"; other targets are
            // stored as written.
            const std::string text = target[0] == '@' ? FFolder + target.substr(1) : target;
            // The system resolves a relative target from the folder of the link, so "../real.ini"
            // in sub/link.ini means real.ini at the top.
            fs::create_symlink(text, Path(name));
        }
    }
    //! Each link with the target it points at, as the folder holds them now.
    std::vector<std::pair<std::string, std::string>> Links() const
    {
        std::vector<std::pair<std::string, std::string>> links;
        for (const auto &link : GetParam().links) {
            std::error_code error;
            // The error code keeps this from throwing when a link has been replaced by a file. The
            // target is then empty and the comparison in the test fails with a readable message.
            links.emplace_back(link.first, fs::read_symlink(Path(link.first), error).string());
        }
        return links;
    }
};

TEST_P(DanglingLinkTest, WritesThroughCreatingTheTarget)
{
    const DanglingLinkCase &c = GetParam();
    // Made before the links because one case places its link inside it, and two others have their
    // target there.
    fs::create_directory(Path("sub"));
    MakeLinks();
    // Taken before the save, to be compared with the state after it.
    const auto links = Links();
    SaveBytesToFileAtomic(Path(c.links.front().first), "new");
    EXPECT_EQ(ReadAll(Path(c.written)), "new");
    EXPECT_EQ(Links(), links);
    for (const auto &link : c.links) {
        EXPECT_TRUE(fs::is_symlink(Path(link.first))) << link.first;
    }
    // Only the target was made: no temporary file is left beside it.
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(FFolder)) {
        // is_regular_file follows links, and by now the links lead to a real file, so they have to
        // be excluded separately.
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files.push_back(fs::relative(entry.path(), FFolder).string());
        }
    }
    EXPECT_EQ(files, std::vector<std::string> { c.written });
}

// In the chain, link.ini leads to second.ini and that to sub/real.ini; the bytes must land at the
// far end and both links must survive.
INSTANTIATE_TEST_SUITE_P(Files, DanglingLinkTest,
    testing::Values(DanglingLinkCase { "Absolute", { { "link.ini", "@/real.ini" } }, "real.ini" },
        DanglingLinkCase { "Relative", { { "link.ini", "real.ini" } }, "real.ini" },
        DanglingLinkCase { "IntoASubfolder", { { "link.ini", "sub/real.ini" } }, "sub/real.ini" },
        DanglingLinkCase { "FromASubfolder", { { "sub/link.ini", "../real.ini" } }, "real.ini" },
        DanglingLinkCase { "Chain",
            { { "link.ini", "second.ini" }, { "second.ini", "sub/real.ini" } }, "sub/real.ini" }),
    [](const testing::TestParamInfo<DanglingLinkCase> &info) {
        // Becomes part of the test name, so each case name must be unique and made of letters,
        // digits or underscores.
        return std::string(info.param.name);
    });

// Root meets these failures too, unlike permission bits.
TEST_F(FilesTest, ADanglingLinkWhoseTargetCannotBeMadeStaysAsItIs)
{
    WriteAll(Path("file.txt"), "plain");
    const std::pair<std::string, std::string> cases[] = {
        { "missing/real.ini", "No such file or directory" },
        { "file.txt/real.ini", "Not a directory" },
        { "loop.ini", "Too many levels of symbolic links" },
    };
    // A link to itself, so following it ends in the system's limit on links.
    fs::create_symlink("loop.ini", Path("loop.ini"));
    const std::string link = Path("link.ini");
    for (const auto &[target, reason] : cases) {
        fs::create_symlink(target, link);
        try {
            SaveBytesToFileAtomic(link, "new");
            ADD_FAILURE() << "no error for " << target;
        } catch (const EFCreateError &error) {
            // The message names the link the caller passed, not the target it leads to.
            EXPECT_EQ(error.Message(), "Cannot create file \"" + link + "\". " + reason);
        }
        EXPECT_TRUE(fs::is_symlink(link)) << target;
        EXPECT_EQ(fs::read_symlink(link), target);
        EXPECT_EQ(Names(), (std::vector<std::string> { "file.txt", "link.ini", "loop.ini" }));
        // Frees the name for the next case, since create_symlink fails on an existing one.
        fs::remove(link);
    }
    EXPECT_EQ(ReadAll(Path("file.txt")), "plain");
}

TEST_F(FilesTest, AtomicSaveInAMissingFolderNamesTheTarget)
{
    const std::string path = Path("gone/settings.ini");
    try {
        SaveBytesToFileAtomic(path, "x");
        FAIL() << "no error";
    } catch (const EFCreateError &error) {
        // The caller must see the path it asked for, not the name of some temporary file.
        EXPECT_EQ(
            error.Message(), "Cannot create file \"" + path + "\". No such file or directory");
    }
}

TEST_F(FilesTest, AtomicSaveThatRunsOutOfSpaceLeavesTheFileAsItWas)
{
    const std::string path = Path("settings.ini");
    WriteAll(path, "old");
    {
        // The old text is written before the limit applies. The new one has 28 bytes, so it cannot
        // fit in four.
        TFileSizeLimit limit(4);
        EXPECT_THROW(SaveBytesToFileAtomic(path, "a text longer than the limit"), EWriteError);
    }
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string> { "settings.ini" });
}

TEST_F(FilesTest, AtomicSaveRefusesAReadOnlyFileOrFolder)
{
    const std::string path = Path("settings.ini");
    WriteAll(path, "old");
    // A folder in which anyone may write, so that only the file's mode stops the save.
    ::chmod(FFolder.c_str(), 0777);
    ::chmod(path.c_str(), 0444);
    {
        const TOrdinaryFileAccess ordinary;
        ASSERT_TRUE(TOrdinaryFileAccess::Holds());
        // Shows that the path can be reached and read under restricted access, so the exception
        // below comes from the refused write.
        ASSERT_EQ(ReadAll(path), "old");
        // Renaming over a file needs write permission on its folder only, so a save made that way
        // would replace a read-only file unless the file's own mode were respected.
        EXPECT_THROW(SaveBytesToFileAtomic(path, "new"), EFCreateError);
    }
    EXPECT_EQ(ReadAll(path), "old");

    // A file that anyone may write, so that only the folder stops the save.
    ::chmod(path.c_str(), 0666);
    ::chmod(FFolder.c_str(), 0555);
    {
        const TOrdinaryFileAccess ordinary;
        EXPECT_THROW(SaveBytesToFileAtomic(path, "new"), EFCreateError);
    }
    ::chmod(FFolder.c_str(), 0755);
    // The folder has its write permission back by this point, which the fixture needs in order to
    // remove its content.
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(Names(), std::vector<std::string> { "settings.ini" });
}

TEST_F(FilesTest, CreateFileExclusiveMakesAPrivateNewFile)
{
    const std::string path = Path("{GUID}.rtf");
    CreateFileExclusive(path, "{\\rtf1}");
    EXPECT_EQ(ReadAll(path), "{\\rtf1}");
    // Only the owner may read or write the new file.
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(FilesTest, CreateFileExclusiveRefusesWhatAlreadyExists)
{
    const std::string existing = Path("existing.rtf");
    WriteAll(existing, "mine");
    try {
        CreateFileExclusive(existing, "theirs");
        FAIL() << "no error";
    } catch (const EFCreateError &error) {
        // The refusal must come from the name being taken, and the content is checked next to show
        // that it was not truncated first.
        EXPECT_EQ(error.Message(), "Cannot create file \"" + existing + "\". File exists");
    }
    EXPECT_EQ(ReadAll(existing), "mine");

    // A planted link must not lead the write elsewhere.
    const std::string link = Path("planted.rtf");
    fs::create_symlink(Path("elsewhere"), link);
    // The link is dangling, yet its own name exists, and that is enough for a refusal. Following
    // it would have created the file "elsewhere".
    EXPECT_THROW(CreateFileExclusive(link, "x"), EFCreateError);
    EXPECT_FALSE(fs::exists(Path("elsewhere")));
}

TEST_F(FilesTest, CreateFileExclusiveRemovesAFileItCouldNotFill)
{
    const std::string path = Path("big.rtf");
    {
        TFileSizeLimit limit(4);
        // The file can be created, and the failure comes while its 20 bytes are written, so a
        // partial file exists that has to be removed again.
        EXPECT_THROW(CreateFileExclusive(path, "more than four bytes"), EWriteError);
    }
    EXPECT_TRUE(Names().empty());
}

TEST_F(FilesTest, DeleteFileTellsWhetherItRemovedTheFile)
{
    const std::string path = Path("a.rtf");
    WriteAll(path, "x");
    EXPECT_TRUE(DeleteFile(path));
    EXPECT_FALSE(fs::exists(path));
    // A file that is already gone gives false and no exception.
    EXPECT_FALSE(DeleteFile(path));
}

} // namespace
