/*
 * Checks TMemo as a log made of lines. AppendLine puts its text below what is there, moves the
 * caret to the start of the new line and leaves no undo history, while typing by the user can
 * still be undone. EncodedText gives the content as code page 1251 bytes with CR LF line ends.
 */
#include "widgets/Memo.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

struct AppendCase
{
    const char *Name;
    QString TypedText;
    std::vector<std::string> Appended;
    QString ExpectedText;
    QStringList ExpectedLines;
    int CaretLine;
};

void PrintTo(const AppendCase &c, std::ostream *os)
{
    *os << c.Name;
}

class MemoAppendTest : public testing::TestWithParam<AppendCase>
{ };

TEST_P(MemoAppendTest, LineBecomesLastLineWithCaretAtItsStart)
{
    const AppendCase &c = GetParam();
    TMemo memo;
    memo.setPlainText(c.TypedText);
    QTextCursor selection = memo.textCursor();
    // Selects the whole text, so the test fails if an append overwrites the selection or leaves it
    // standing.
    selection.select(QTextCursor::Document);
    memo.setTextCursor(selection);

    for (const std::string &line : c.Appended)
        memo.AppendLine(line);

    EXPECT_EQ(memo.toPlainText(), c.ExpectedText);
    EXPECT_EQ(memo.Lines(), c.ExpectedLines);
    const QTextCursor caret = memo.textCursor();
    EXPECT_FALSE(caret.hasSelection());
    EXPECT_EQ(caret.blockNumber(), c.CaretLine);
    EXPECT_EQ(caret.positionInBlock(), 0);
}

const AppendCase AppendCases[] = {
    { "OneLineIntoEmptyMemo", "", { "10:00:00.00 > Покрытие началось" },
        "10:00:00.00 > Покрытие началось\n", { "10:00:00.00 > Покрытие началось" }, 0 },
    { "EmptyLinesCount", "", { "", "a", "" }, "\na\n\n", { "", "a", "" }, 2 },
    { "AfterTypedLineWithLineEnd", "typed\n", { "x" }, "typed\nx\n", { "typed", "x" }, 1 },
    // text typed without a line end: the line goes below it and, as the typed text, has none
    { "AfterTypedTextWithoutLineEnd", "typed", { "x", "y" }, "typed\nx\ny", { "typed", "x", "y" },
        2 },
};

INSTANTIATE_TEST_SUITE_P(, MemoAppendTest, testing::ValuesIn(AppendCases),
    [](const testing::TestParamInfo<AppendCase> &info) { return info.param.Name; });

TEST(Memo, ClearLeavesNoLines)
{
    TMemo memo;
    memo.AppendLine("a");
    memo.Clear();
    EXPECT_TRUE(memo.Lines().isEmpty());
    EXPECT_TRUE(memo.toPlainText().isEmpty());
    // The first line after Clear must not have an empty line above it.
    memo.AppendLine("b");
    EXPECT_EQ(memo.Lines(), QStringList({ "b" }));
}

TEST(Memo, AppendedLinesLeaveNoUndoSteps)
{
    TMemo memo;
    for (int i = 0; i < 1000; ++i)
        memo.AppendLine("21:30:15.25 > Покрытия не было");
    EXPECT_EQ(memo.document()->availableUndoSteps(), 0);

    QTest::keyClick(&memo, Qt::Key_X);
    EXPECT_EQ(memo.document()->availableUndoSteps(), 1);
    // Appending also discards the undo step of the typed x. Undo stays enabled, so the next typed
    // key is recorded again.
    memo.AppendLine("next");
    EXPECT_EQ(memo.document()->availableUndoSteps(), 0);
    EXPECT_TRUE(memo.isUndoRedoEnabled());
    QTest::keyClick(&memo, Qt::Key_Y);
    EXPECT_EQ(memo.document()->availableUndoSteps(), 1);
}

TEST(Memo, IsALogTarget)
{
    TMemo memo;
    // Appends through the base class reference, as code that knows just the log interface would.
    TLogTarget &target = memo;
    target.AppendLine("line");
    EXPECT_EQ(memo.Lines(), QStringList({ "line" }));
}

} // namespace

TEST(MemoFile, LinesInCodePage1251WithCrLf)
{
    TMemo memo;
    memo.AppendLine("12:03:41.27 > Покрытие началось");
    memo.AppendLine("");
    // Each Cyrillic letter takes one byte, and the empty second line contributes a CR LF of its
    // own.
    const std::string expected = "12:03:41.27 > \xcf\xee\xea\xf0\xfb\xf2\xe8\xe5 "
                                 "\xed\xe0\xf7\xe0\xeb\xee\xf1\xfc\r\n\r\n";
    EXPECT_EQ(memo.EncodedText(), expected);
    memo.Clear();
    EXPECT_EQ(memo.EncodedText(), "");
}

TEST(MemoFile, TypedTextIsSavedAsTyped)
{
    TMemo memo;
    // The no-break space, the numero sign and the em dash have single bytes in this code page: a0,
    // b9 and 97. The text has no final line end, so the encoded form has none either.
    memo.setPlainText(QString::fromUtf8("9\u00a0\u0441\t\u2116 \u2014\n\nend"));
    EXPECT_EQ(memo.EncodedText(), "9\xa0\xf1\t\xb9 \x97\r\n\r\nend");
}
