/*
 * Checks that a rich text box loads RTF files, each in place of the last, and raises an error for
 * a file it cannot open. The fixture writes the files to a temporary directory, which is removed
 * with it.
 */
#include "widgets/RichEdit.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

class RichEditTest : public testing::Test
{
protected:
    QString Write(const QString &name, const QByteArray &content)
    {
        // The file closes as it goes out of scope, so the content is on disk before the caller
        // loads the returned path.
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir FDir;
    TRichEdit FEdit;
};

TEST_F(RichEditTest, LoadFromFileShowsTheFormattedTextInPlaceOfTheOld)
{
    EXPECT_TRUE(FEdit.isReadOnly());
    FEdit.LoadFromFile(Write("first.rtf", R"({\rtf1 first})"));
    // The title is given as raw code page 1251 bytes, matching the \ansicpg1251 in the header, and
    // must come out as Unicode text.
    FEdit.LoadFromFile(Write("about.rtf",
        "{\\rtf1\\ansi\\ansicpg1251{\\pard\\qc\\b \xcf\xee\xea\xf0\xfb\xf2\xe8\xe5\\par}"
        "\\pard Text\\par}"));
    // Nothing of "first" remains, and the last \par adds no empty line at the end.
    EXPECT_EQ(FEdit.toPlainText(), QStringLiteral("Покрытие\nText"));
    const QTextBlock title = FEdit.document()->begin();
    EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(title.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(FEdit.textCursor().position(), 0);
}

TEST_F(RichEditTest, AFileThatCannotBeOpenedRaisesAndKeepsTheText)
{
    FEdit.LoadFromFile(Write("shown.rtf", R"({\rtf1 shown})"));
    const QString missing = FDir.filePath("missing.rtf");
    try {
        FEdit.LoadFromFile(missing);
        // Reached only if the load returns normally, which would otherwise let the test pass.
        ADD_FAILURE() << "no error raised";
    } catch (const EFOpenError &error) {
        EXPECT_EQ(error.Message(),
            ("Cannot open file \"" + missing + "\". No such file or directory").toStdString());
    }
    EXPECT_EQ(FEdit.toPlainText(), "shown");
}

} // namespace
