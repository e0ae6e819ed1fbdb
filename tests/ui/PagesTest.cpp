// Page bookkeeping, the Help page that opens the help file and goes back, and the About page
// that shows its text through a temporary file.
#include "tests/ui/MainFormFixture.h"

#include "widgets/Dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

// These indexes serve both ActivePageIndex() and the tab rectangles used by ClickTab(), so they
// must follow the order of the tabs.
constexpr int SetupPage = 0;
constexpr int ProtocolPage = 1;
constexpr int ResultsPage = 2;
constexpr int AboutPage = 4;
constexpr int HelpPage = 5;

// A GUID in braces with upper-case hex digits, then ".rtf". It is left unanchored so that it can
// also be built into the longer pattern for the error message; code matching a bare file name
// anchors it first.
const QString GuidFileName
    = QStringLiteral(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}\.rtf)");
const QString AboutTitle = QStringLiteral("Тренажёр наблюдателя покрытий звёзд");

//! Takes the desktop's "open" requests for files instead of the desktop.
class TOpenedFiles : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this slot by its name, "Open", which is why the class needs Q_OBJECT
    // and a slots section.
    void Open(const QUrl &url) { Urls.append(url); }

public:
    // One entry per request, in order, so the size tells how often a file was opened.
    QList<QUrl> Urls;
};

//! Sets or clears an environment variable for the life of the test.
class TEnvironmentVariable
{
public:
    // Keeps the name pointer without copying the text, so the name must outlive the object; the
    // uses here pass string literals. The value is copied, because the memory getenv() returns may
    // change when the environment does.
    explicit TEnvironmentVariable(const char *name) : FName(name)
    {
        if (const char *value = std::getenv(name))
            FSaved = value;
    }
    // An empty FSaved means that the variable did not exist, which is different from an empty
    // value, so it is removed rather than set to "".
    ~TEnvironmentVariable()
    {
        if (FSaved)
            setenv(FName, FSaved->c_str(), 1);
        else
            unsetenv(FName);
    }
    // Copying is ruled out because a copy would restore the old value a second time, possibly
    // while the other object is still in use.
    TEnvironmentVariable(const TEnvironmentVariable &) = delete;
    TEnvironmentVariable &operator=(const TEnvironmentVariable &) = delete;

    void Set(const QString &value) const { setenv(FName, value.toUtf8().constData(), 1); }
    void Unset() const { unsetenv(FName); }

private:
    const char *FName;
    std::optional<std::string> FSaved;
};

//! The files created in and removed from one folder, in order ("+name", "-name").
class TFolderWatch
{
public:
    // Reports events from this moment on, and the folder must already exist. Non-blocking mode
    // lets Take() stop when the queue is empty instead of waiting for another event.
    explicit TFolderWatch(const QString &folder) : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(FFd, 0) << std::strerror(errno);
        EXPECT_GE(inotify_add_watch(FFd, folder.toUtf8().constData(), IN_CREATE | IN_DELETE), 0)
            << std::strerror(errno);
    }
    // Closing the descriptor also removes the watch.
    ~TFolderWatch() { ::close(FFd); }
    TFolderWatch(const TFolderWatch &) = delete;
    TFolderWatch &operator=(const TFolderWatch &) = delete;

    //! What happened since the last call.
    QStringList Take() const
    {
        QStringList events;
        // Records are read in place through an inotify_event pointer, so the buffer needs that
        // type's alignment.
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        // One read can return several records. On an empty queue the non-blocking read gives -1,
        // which ends the loop.
        while ((length = ::read(FFd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // The name is padded with zero bytes, and fromUtf8 stops at the first one. A file
                // a.rtf that is created and then removed yields "+a.rtf" and "-a.rtf".
                events << (event->mask & IN_CREATE ? "+" : "-") + QString::fromUtf8(event->name);
                // Records vary in length: len counts the name with its padding. With a 16-byte
                // header and len 32, the next record starts 48 bytes further on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return events;
    }

private:
    int FFd;
};

//! Names in the root folder that look like About files.
QStringList AboutFilesInRoot()
{
    const QRegularExpression name(QRegularExpression::anchoredPattern(GuidFileName));
    QStringList found;
    for (const QString &entry : QDir("/").entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.match(entry).hasMatch())
            found << entry;
    return found;
}

// "." and ".." are left out, so an empty list means an empty folder; hidden files are included.
QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

//! What the About and Help pages use from outside the program; in place before the window
//! exists and until it is gone.
class TPagesEnvironment
{
protected:
    TPagesEnvironment()
    {
        // The handler is global to the process. From here on, requests to open file: URLs go to
        // OpenedFiles and no desktop program is started.
        QDesktopServices::setUrlHandler("file", &OpenedFiles, "Open");
        EXPECT_TRUE(TempDir.isValid());
        Temp.Set(TempDir.path());
    }
    // This body runs before the members are destroyed, so the handler is removed while OpenedFiles
    // still exists.
    ~TPagesEnvironment() { QDesktopServices::unsetUrlHandler("file"); }
    TPagesEnvironment(const TPagesEnvironment &) = delete;
    TPagesEnvironment &operator=(const TPagesEnvironment &) = delete;

    TEnvironmentVariable Temp { "temp" };
    // Left unchanged by the constructor; it is held here so that a test may change TMPDIR and have
    // it restored afterwards.
    TEnvironmentVariable TmpDir { "TMPDIR" };
    QTemporaryDir TempDir;
    TOpenedFiles OpenedFiles;
};

// The order of the bases matters: they are built left to right and destroyed in reverse, which
// puts the environment in place around the window's whole life.
class PagesFixture : protected TPagesEnvironment, protected TMainFormHarness
{
protected:
    PagesFixture() { ShowActiveMainWindow(); }

    int ActivePage() const { return Form().PageControl1->ActivePageIndex(); }

    // Clicks the middle of the tab as a user would, so the page change takes the same path as real
    // input.
    void ClickTab(int index) const
    {
        QTabBar *tabs = Form().PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }

    //! The Help page goes back on its timer; waits for that.
    bool ReturnsTo(int page) const
    {
        // An idle timer ends the wait at once, so the page check afterwards decides whether the
        // return took place. If the timer stays active past the wait's limit, the result is false.
        return QTest::qWaitFor([&] { return !MainWindow().HelpTimer->isActive(); })
            && ActivePage() == page;
    }

    QString AboutText() const { return Form().RichEdit1->toPlainText(); }
};

class PageNavigationTest : public testing::Test, public PagesFixture
{ };

TEST_F(PageNavigationTest, HelpBeforeAnyOtherPageOpensTheHelpFileAndReturnsToTheFirstPage)
{
    ClickTab(HelpPage);
    EXPECT_TRUE(ReturnsTo(SetupPage));

    ASSERT_EQ(OpenedFiles.Urls.size(), 1);
    const QUrl &url = OpenedFiles.Urls.front();
    ASSERT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    const QFileInfo helpFile(url.toLocalFile());
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    EXPECT_EQ(helpFile.absolutePath(), executable.absolutePath());
    // The help file sits beside the program and takes its base name: an executable called app.exe
    // or app gives app.chm.
    EXPECT_EQ(helpFile.fileName(), executable.completeBaseName() + ".chm");
}

TEST_F(PageNavigationTest, HelpFromAboutReturnsToTheWorkingPageChosenBefore)
{
    ClickTab(ProtocolPage);
    ClickTab(AboutPage);
    ASSERT_EQ(ActivePage(), AboutPage);
    // From About, index 4, the Right key moves to Help, index 5, which covers the keyboard route.
    // The return goes to the protocol page because About does not count as a working page.
    QTest::keyClick(Form().PageControl1->tabBar(), Qt::Key_Right);
    EXPECT_TRUE(ReturnsTo(ProtocolPage));

    // Each visit goes back once; the next one still knows the working page.
    ClickTab(ResultsPage);
    ClickTab(HelpPage);
    EXPECT_TRUE(ReturnsTo(ResultsPage));
    EXPECT_EQ(OpenedFiles.Urls.size(), 2);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(PageNavigationTest, ReturningFromHelpShowsTheResultsAgainWithoutAPageChange)
{
    ClickTab(ResultsPage);
    ASSERT_EQ(ActivePage(), ResultsPage);
    // The spies are created after the results page was first shown, so they count just what the
    // visit to Help causes.
    QSignalSpy resultsShown(Form().TabSheet3, &TTabSheet::Show);
    QSignalSpy pageChanges(Form().PageControl1, &TPageControl::Change);

    ClickTab(HelpPage);
    EXPECT_EQ(pageChanges.size(), 1) << "the click on Help";
    ASSERT_TRUE(ReturnsTo(ResultsPage));
    EXPECT_EQ(resultsShown.size(), 1);
    // Still the one change from the click: going back emits no Change, although the results page
    // gets its Show again.
    EXPECT_EQ(pageChanges.size(), 1);
}

TEST_F(PageNavigationTest, AboutPageShowsTheAboutText)
{
    // The memo holds the About source line for line.
    std::ifstream source(
        std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "forms" / "About.rtf");
    // The path starts from this source file's location, so the source tree has to be present when
    // the test runs.
    ASSERT_TRUE(source);
    std::ostringstream text;
    text << source.rdbuf();
    EXPECT_EQ(Form().Memo1->toPlainText().toStdString(), text.str());

    ClickTab(AboutPage);
    const QString shown = AboutText();
    EXPECT_TRUE(shown.startsWith(AboutTitle)) << shown.left(80).toStdString();
    for (const QString &phrase : { QStringLiteral("личное уравнение"), QStringLiteral("«Пробел»"),
             QStringLiteral("«Настройки»") })
        EXPECT_TRUE(shown.contains(phrase)) << phrase.toStdString();
    // RTF control words begin with a backslash, so one in the visible text would mean that markup
    // had been shown as text.
    EXPECT_FALSE(shown.contains(QLatin1Char('\\')));
    // The source has no "?": one here is a letter lost on the way through code page 1251.
    EXPECT_FALSE(shown.contains(QLatin1Char('?')));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(PageNavigationTest, AboutFileThatCannotBeCreatedIsReportedOnceAndTheTextStays)
{
    ClickTab(AboutPage);
    const QString before = AboutText();
    ASSERT_TRUE(before.startsWith(AboutTitle));
    // Leaves the page so that the later click on About is a page change and builds the text again.
    ClickTab(SetupPage);

    // This folder is never created, so making a file inside it fails with ENOENT, the reason
    // expected in the message below.
    const QString missing = TempDir.filePath("missing");
    Temp.Set(missing);
    const QStringList rootBefore = AboutFilesInRoot();
    ClickTab(AboutPage);

    EXPECT_EQ(ActivePage(), AboutPage);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, "error");
    // The folder is escaped because its path may contain characters with a meaning in a pattern;
    // the GUID differs each time, so it can be checked by form alone.
    const QRegularExpression message(QRegularExpression::anchoredPattern("Cannot create file \""
        + QRegularExpression::escape(missing) + "/" + GuidFileName + "\"\\. "
        + QRegularExpression::escape(QString::fromUtf8(std::strerror(ENOENT)))));
    EXPECT_TRUE(message.match(Boxes[0].Text).hasMatch()) << Boxes[0].Text.toStdString();
    EXPECT_EQ(AboutText(), before);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(AboutFilesInRoot(), rootBefore);
}

// Where the About file goes: the "temp" folder, or the system's when "temp" is unset or empty.
enum class TTempSetting { Folder, Unset, Empty };

struct FolderCase
{
    const char *Name;
    TTempSetting Temp;
};

void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << c.Name;
}

const FolderCase FolderCases[] = {
    { "TempFolder", TTempSetting::Folder },
    { "TempUnset", TTempSetting::Unset },
    { "TempEmpty", TTempSetting::Empty },
};

// GoogleTest appends the returned text to the test name, so each case needs a distinct name.
std::string CaseName(const testing::TestParamInfo<FolderCase> &info)
{
    return info.param.Name;
}

// PagesFixture has no testing::Test base of its own, so TestWithParam can supply it here.
class AboutFileTest : public testing::TestWithParam<FolderCase>, public PagesFixture
{
protected:
    //! Points the About file at the folder as the case says.
    void UseFolder(const QString &folder) const
    {
        switch (GetParam().Temp) {
        case TTempSetting::Folder:
            Temp.Set(folder);
            // Names a folder that is not created, so a program that preferred TMPDIR over "temp"
            // would fail to write its file.
            TmpDir.Set(TempDir.filePath("elsewhere"));
            break;
        case TTempSetting::Unset:
            Temp.Unset();
            TmpDir.Set(folder);
            break;
        case TTempSetting::Empty:
            // The variable exists but holds nothing; the file must then go to the TMPDIR folder,
            // just as when "temp" is unset.
            Temp.Set("");
            TmpDir.Set(folder);
            break;
        }
    }
};

TEST_P(AboutFileTest, EveryShowingUsesAFreshFileAndLeavesNone)
{
    const QString folder = TempDir.filePath("about");
    ASSERT_TRUE(QDir().mkdir(folder));
    UseFolder(folder);
    // With an empty folder name, joining folder, "/" and file name would give a path in the root,
    // so the root is compared before and after.
    const QStringList rootBefore = AboutFilesInRoot();
    const TFolderWatch watch(folder);
    const QRegularExpression aboutFile(QRegularExpression::anchoredPattern(GuidFileName));

    std::set<QString> names;
    for (int showing = 0; showing < 3; ++showing) {
        ClickTab(AboutPage);
        ASSERT_EQ(ActivePage(), AboutPage);
        // Take() empties the queue, so each round sees its own two events: the creation and then
        // the removal of the same file. A file left behind would give just one.
        const QStringList events = watch.Take();
        ASSERT_EQ(events.size(), 2) << events.join(' ').toStdString();
        // Drops the sign, leaving the bare file name for the comparisons below.
        const QString name = events[0].mid(1);
        EXPECT_EQ(events[0], "+" + name);
        EXPECT_EQ(events[1], "-" + name);
        EXPECT_TRUE(aboutFile.match(name).hasMatch()) << name.toStdString();
        names.insert(name);
        EXPECT_TRUE(AboutText().startsWith(AboutTitle));
        ClickTab(SetupPage);
    }
    // A set keeps equal names once, so a size of 3 proves that no name was used twice.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(FolderEntries(folder).isEmpty());
    EXPECT_EQ(AboutFilesInRoot(), rootBefore);
    EXPECT_TRUE(Boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, AboutFileTest, testing::ValuesIn(FolderCases), CaseName);

} // namespace

#include "PagesTest.moc"
