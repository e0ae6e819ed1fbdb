// The protocol page: saving the log through the save dialog, clearing it, resetting the
// occultation records.
#include "tests/ui/MainFormFixture.h"

#include "platform/Encoding.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <string>

namespace {

class ProtocolTest : public MainFormFixture
{
protected:
    //! Runs "Сохранить", answering the dialog with the name typed into its name field, as the
    //! user would type it. Returns the name the dialog offered when it opened.
    QString SaveAs(const QString &typed, const QString &filter = QString())
    {
        QString offered;
        // Must be set up before the click below, because click() does not return until the dialog
        // has closed.
        WhenModalOpens([&](QWidget &modal) {
            // The reference cast throws if the modal window is anything other than a file dialog.
            auto &dialog = dynamic_cast<QFileDialog &>(modal);
            // value(0) gives an empty string when the dialog offers no name.
            offered = dialog.selectedFiles().value(0);
            OfferedFilter = dialog.selectedNameFilter();
            if (!filter.isEmpty())
                dialog.selectNameFilter(filter);
            // This is the object name of the field inside Qt's own file dialog; a native system
            // dialog has no such child.
            auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(typed);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's version still runs.
            static_cast<QDialog &>(dialog).accept();
        });
        Form().Button1->click();
        return offered;
    }

    // An absent file gives "<missing>" and an empty one gives "", so the two cannot be confused.
    static std::string FileBytes(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll().toStdString();
    }

    // The log starts with an empty line, which has to appear in the saved file as a leading CR LF.
    void FillLog()
    {
        Form().Log->AppendLine("");
        Form().Log->AppendLine("21:30:15.25 > Покрытие началось");
        Form().Log->AppendLine("21:30:16.75 > Покрытие завершено");
    }

    QTemporaryDir Folder;
    QString OfferedFilter;
};

TEST_F(ProtocolTest, SaveWritesTheLogInCodePage1251WithCrLf)
{
    FillLog();
    const QString path = Folder.filePath("protocol.txt");
    SaveAs(path);
    EXPECT_EQ(FileBytes(path),
        "\r\n" + EncodeCp1251("21:30:15.25 > Покрытие началось") + "\r\n"
            + EncodeCp1251("21:30:16.75 > Покрытие завершено") + "\r\n");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ProtocolTest, SaveReplacesAnExistingFileWithoutAskingAndOffersTheNameAgain)
{
    const QString path = Folder.filePath("protocol.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the new content, 30 bytes against 7 for "first" with CR LF, so a file that
        // was overwritten but not truncated would show leftover text.
        old.write("an older and longer protocol\r\n");
    }
    Form().Log->AppendLine("first");
    SaveAs(path);
    EXPECT_EQ(FileBytes(path), "first\r\n");
    EXPECT_EQ(OfferedFilter, "*.txt");

    Form().Log->AppendLine("second");
    // The value returned is what the dialog offered on opening, so it must equal the path of the
    // previous save.
    EXPECT_EQ(SaveAs(path), path);
    EXPECT_EQ(FileBytes(path), "first\r\nsecond\r\n");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ProtocolTest, NameWithoutExtensionGetsTxt)
{
    Form().Log->AppendLine("line");
    SaveAs(Folder.filePath("protocol"));
    EXPECT_EQ(FileBytes(Folder.filePath("protocol.txt")), "line\r\n");
    // With the "*.*" filter and an extension already typed, the name is used unchanged.
    SaveAs(Folder.filePath("protocol.log"), "*.*");
    EXPECT_EQ(FileBytes(Folder.filePath("protocol.log")), "line\r\n");
}

TEST_F(ProtocolTest, EmptyLogGivesAnEmptyFile)
{
    const QString path = Folder.filePath("empty.txt");
    SaveAs(path);
    EXPECT_EQ(FileBytes(path), "");
}

TEST_F(ProtocolTest, CancelWritesNothing)
{
    Form().Log->AppendLine("line");
    // Closing the dialog without accepting it counts as cancelling.
    WhenModalOpens([](QWidget &dialog) { dialog.close(); });
    Form().ProtocolSave->trigger();
    EXPECT_TRUE(QDir(Folder.path()).isEmpty());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ProtocolTest, FailedSaveShowsTheReasonAndKeepsTheLog)
{
    FillLog();
    const QString before = Form().Log->toPlainText();
    // The folder "missing" does not exist, so the file cannot be created.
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
    // One occultation and one fixation are stored besides the log, so the checks can tell which of
    // the three each button empties.
    EventQueue->Add(std::make_unique<TEvent>(1.0, 1.1));
    FixationTimes->Add(1.05);

    Form().Button2->click();
    EXPECT_EQ(Form().Log->toPlainText(), "");
    EXPECT_EQ(EventQueue->Count(), 1);

    Form().Log->AppendLine("kept");
    Form().Button3->click();
    EXPECT_EQ(EventQueue->Count(), 0);
    EXPECT_EQ(FixationTimes->Count(), 1);
    EXPECT_EQ(Form().Log->toPlainText(), "kept\n");
}

} // namespace
