// The protocol page: saving the log through the save dialog, clearing it, resetting the
// occultation records.
#include "tests/ui/MainFormFixture.h"

#include "platform/Encoding.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>
#include <string>
#include <vector>

namespace {

//! The protocol page of a main window, with the save dialog answered as the user would.
class TProtocolPage : protected TMainFormHarness
{
protected:
    //! Runs "Сохранить", answering the dialog with the name typed into its name field, as the
    //! user would type it. Returns the name the dialog offered when it opened.
    QString SaveAs(const QString &typed, const QString &filter = QString())
    {
        // Captured by reference, which is valid because the click below returns after the dialog
        // has closed.
        QString offered;
        WhenModalOpens([&](QWidget &modal) {
            // Casting to a reference throws std::bad_cast if some other modal window opens in
            // place of the file dialog.
            auto &dialog = dynamic_cast<QFileDialog &>(modal);
            // value(0) gives an empty string when the dialog offers no name, where an index would
            // be out of range.
            offered = dialog.selectedFiles().value(0);
            OfferedFilter = dialog.selectedNameFilter();
            if (!filter.isEmpty())
                dialog.selectNameFilter(filter);
            // The name field is looked up by the object name it has in Qt's own dialog; a native
            // system dialog would have no such child.
            auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(typed);
            // QFileDialog declares accept as protected. Calling it through the public
            // QDialog::accept still runs the file dialog's override, as the call is virtual.
            static_cast<QDialog &>(dialog).accept();
        });
        Form().Button1->click();
        return offered;
    }

    // Opened without the Text flag, so line ends come back byte for byte. "<missing>" keeps an
    // absent file apart from an empty one.
    static std::string FileBytes(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll().toStdString();
    }

    // Starts with an empty line, so a saved copy begins with a bare CR LF.
    void FillLog()
    {
        Form().Log->AppendLine("");
        Form().Log->AppendLine("21:30:15.25 > Покрытие началось");
        Form().Log->AppendLine("21:30:16.75 > Покрытие завершено");
    }

    // A new folder for each test, deleted together with its contents when the fixture is
    // destroyed.
    QTemporaryDir Folder;
    QString OfferedFilter;
};

class ProtocolTest : public testing::Test, protected TProtocolPage
{ };

TEST_F(ProtocolTest, SaveWritesTheLogInCodePage1251WithCrLf)
{
    FillLog();
    const QString path = Folder.filePath("protocol.txt");
    SaveAs(path);
    // Every line ends with CR LF, the last one too. Cyrillic letters take one byte here, against
    // two in UTF-8.
    EXPECT_EQ(FileBytes(path),
        "\r\n" + EncodeCp1251("21:30:15.25 > Покрытие началось") + "\r\n"
            + EncodeCp1251("21:30:16.75 > Покрытие завершено") + "\r\n");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ProtocolTest, SaveReplacesAnExistingFileWithoutAskingAndOffersTheNameAgain)
{
    const QString path = Folder.filePath("protocol.txt");
    {
        // The inner block closes the file and so flushes it before the save replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // These 30 bytes exceed the 7 of "first\r\n", so a save that did not truncate would leave
        // a visible tail.
        old.write("an older and longer protocol\r\n");
    }
    Form().Log->AppendLine("first");
    SaveAs(path);
    EXPECT_EQ(FileBytes(path), "first\r\n");
    EXPECT_EQ(OfferedFilter, "*.txt");

    Form().Log->AppendLine("second");
    // The second dialog must open with the full path of the previous save already filled in.
    EXPECT_EQ(SaveAs(path), path);
    EXPECT_EQ(FileBytes(path), "first\r\nsecond\r\n");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ProtocolTest, NameWithoutExtensionGetsTxt)
{
    Form().Log->AppendLine("line");
    // With the default *.txt filter the extension is appended; under *.* below, the typed
    // "protocol.log" stays as it is.
    SaveAs(Folder.filePath("protocol"));
    EXPECT_EQ(FileBytes(Folder.filePath("protocol.txt")), "line\r\n");
    SaveAs(Folder.filePath("protocol.log"), "*.*");
    EXPECT_EQ(FileBytes(Folder.filePath("protocol.log")), "line\r\n");
}

TEST_F(ProtocolTest, EmptyLogGivesAnEmptyFile)
{
    const QString path = Folder.filePath("empty.txt");
    SaveAs(path);
    // An empty result means the file exists with no bytes, since FileBytes reports a missing one
    // differently.
    EXPECT_EQ(FileBytes(path), "");
}

TEST_F(ProtocolTest, CancelWritesNothing)
{
    Form().Log->AppendLine("line");
    // Closing a dialog counts as rejecting it, as the cancel button does.
    WhenModalOpens([](QWidget &dialog) { dialog.close(); });
    Form().ProtocolSave->trigger();
    EXPECT_TRUE(QDir(Folder.path()).isEmpty());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ProtocolTest, FailedSaveShowsTheReasonAndKeepsTheLog)
{
    FillLog();
    const QString before = Form().Log->toPlainText();
    // The folder "missing" does not exist, so creating the file fails.
    const QString path = Folder.filePath("missing/protocol.txt");
    SaveAs(path);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, "error");
    EXPECT_EQ(Boxes[0].Caption, "Velnara");
    EXPECT_EQ(Boxes[0].Text, "Cannot create file \"" + path + "\". No such file or directory");
    EXPECT_EQ(Form().Log->toPlainText(), before);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ProtocolTest, ClearEmptiesTheLogOnlyAndResetDropsTheOccultationsOnly)
{
    FillLog();
    // One occultation with a fixation inside it, so that the two lists can be seen to be cleared
    // separately.
    EventQueue->Add(std::make_unique<TEvent>(1.0, 1.1));
    FixationTimes->Add(1.05);

    Form().Button2->click();
    EXPECT_EQ(Form().Log->toPlainText(), "");
    EXPECT_EQ(EventQueue->Count(), 1);

    Form().Log->AppendLine("kept");
    Form().Button3->click();
    EXPECT_EQ(EventQueue->Count(), 0);
    // The fixation times outlive the reset; just the occultations go.
    EXPECT_EQ(FixationTimes->Count(), 1);
    EXPECT_EQ(Form().Log->toPlainText(), "kept\n");
}

// ---- Undo ----------------------------------------------------------------------------------

struct TUndoStep
{
    enum { Append, Type, CtrlZ, UndoAction } Kind;
    // The default lets undo steps omit the text, and makes an Append without text add a blank
    // line.
    const char *Text = "";
};

// A sequence of edits on a log already filled with a trial's lines, with the file expected from
// saving it.
struct TUndoCase
{
    const char *Name;
    std::vector<TUndoStep> Steps;
    //! What the saved file holds, as UTF-8 text.
    std::string Saved;
};

void PrintTo(const TUndoCase &c, std::ostream *os)
{
    *os << c.Name;
}

//! A trial's lines in the log, the log focused on its page; then the user's steps and a save.
class ProtocolUndoTest : public testing::TestWithParam<TUndoCase>, protected TProtocolPage
{
protected:
    // The window must be active and the log focused, because the steps send keys without naming a
    // widget. A constructor cannot use ASSERT, hence the EXPECT on the wait.
    ProtocolUndoTest()
    {
        ShowActiveMainWindow();
        Form().PageControl1->SetActivePageIndex(1);
        for (const char *line : TrialLines)
            Form().Log->AppendLine(line);
        Form().Log->setFocus();
        EXPECT_TRUE(PumpUntil([this] { return QApplication::focusWidget() == Form().Log; }));
    }
    ~ProtocolUndoTest() override { MainWindow().hide(); }

    // Appends as the program does, and types or undoes as the user does, through the key or
    // through the action.
    void Run(const TUndoStep &step) const
    {
        switch (step.Kind) {
        case TUndoStep::Append:
            Form().Log->AppendLine(step.Text);
            break;
        case TUndoStep::Type:
            QTest::keyClicks(static_cast<QWidget *>(nullptr), QString::fromUtf8(step.Text));
            break;
        case TUndoStep::CtrlZ:
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Z, Qt::ControlModifier);
            break;
        case TUndoStep::UndoAction:
            // Expected to be enabled even when nothing was typed, as in the UndoAction case;
            // triggering it must then change nothing.
            ASSERT_TRUE(Form().EditUndo->isEnabled());
            Form().EditUndo->trigger();
            break;
        }
    }

    static constexpr const char *TrialLines[] = { "", "21:30:15.25 > Покрытие началось",
        "21:30:17.98 > Покрытие завершено", "2.73 - Длительность" };
};

TEST_P(ProtocolUndoTest, TakesBackOnlyWhatWasTypedAfterTheLastLine)
{
    for (const TUndoStep &step : GetParam().Steps)
        Run(step);
    const QString path = Folder.filePath("protocol.txt");
    SaveAs(path);
    // The expectation is written as UTF-8 and converted here, so it is compared in the encoding of
    // the file.
    EXPECT_EQ(FileBytes(path), EncodeCp1251(QString::fromStdString(GetParam().Saved)));
    EXPECT_TRUE(Boxes.empty());
}

// The file when all typing has been taken back: the four lines of TrialLines with CR LF ends.
const std::string Trial = "\r\n21:30:15.25 > Покрытие началось\r\n21:30:17.98 > Покрытие "
                          "завершено\r\n2.73 - Длительность\r\n";
// The caret stands at the start of the line appended last, where typing goes.
const std::string TrialTypedX = "\r\n21:30:15.25 > Покрытие началось\r\n21:30:17.98 > "
                                "Покрытие завершено\r\nx2.73 - Длительность\r\n";
const char *const NoOccultation = "21:30:20.00 > Покрытия не было";

// An appended line closes off earlier typing. In the last case "x" is typed, a line is appended
// and "y" is typed: the first undo removes "y", and the other two find nothing to take back, so
// "x" stays.
const TUndoCase UndoCases[] = {
    { "CtrlZOnce", { { TUndoStep::CtrlZ } }, Trial },
    { "CtrlZThreeTimes", { { TUndoStep::CtrlZ }, { TUndoStep::CtrlZ }, { TUndoStep::CtrlZ } },
        Trial },
    { "UndoAction", { { TUndoStep::UndoAction }, { TUndoStep::UndoAction } }, Trial },
    { "TypedCharacter", { { TUndoStep::Type, "x" }, { TUndoStep::CtrlZ }, { TUndoStep::CtrlZ } },
        Trial },
    { "TypedCharacterByTheUndoAction",
        { { TUndoStep::Type, "x" }, { TUndoStep::UndoAction }, { TUndoStep::UndoAction } }, Trial },
    { "TypingBeforeALineStays",
        { { TUndoStep::Type, "x" }, { TUndoStep::Append }, { TUndoStep::Append, NoOccultation },
            { TUndoStep::CtrlZ }, { TUndoStep::UndoAction } },
        TrialTypedX + "\r\n" + NoOccultation + "\r\n" },
    { "TypingAfterTheLastLineOnlyIsTakenBack",
        { { TUndoStep::Type, "x" }, { TUndoStep::Append, NoOccultation }, { TUndoStep::Type, "y" },
            { TUndoStep::CtrlZ }, { TUndoStep::CtrlZ }, { TUndoStep::CtrlZ } },
        TrialTypedX + NoOccultation + "\r\n" },
};

INSTANTIATE_TEST_SUITE_P(, ProtocolUndoTest, testing::ValuesIn(UndoCases),
    [](const testing::TestParamInfo<TUndoCase> &info) { return info.param.Name; });

} // namespace
