/*
 * Drives TMaskEdit through key events, assigned text and its Change, KeyDown and KeyPress signals,
 * using a clock mask with three fraction digits and a stopwatch mask with two. Two views of the
 * content run through the checks: displayText() shows 0 in a blank digit position, while Text()
 * gives a space there, and also for a zero that was typed or assigned. Typing and focus cases come
 * from tables, and the fixtures count Change from a freshly masked edit. Caret positions count
 * separators, so position 3 is the first digit after the first colon.
 */
#include "widgets/MaskEdit.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QString ClockMask = QStringLiteral("99:99:99.999;1;0");
const QString StopwatchMask = QStringLiteral("99:99:99.99;1;0");
// Text() of a clock edit that holds no digit other than zero: twelve positions, with the
// separators kept.
const QString BlankClock = QStringLiteral("  :  :  .   ");

struct TTypingCase
{
    const char *Name;
    QString Mask;
    QString Start; // assigned with SetText before typing
    int Caret;
    // Fills a list of events and sends nothing, so the table can be built before there is an edit
    // to type into.
    std::function<void(QTestEventList &)> Keys;
    QString Expected;
    int ExpectedCaret; // -1: not checked
};

void PrintTo(const TTypingCase &c, std::ostream *os)
{
    *os << c.Name;
}

QTestEventList KeysOf(const TTypingCase &c)
{
    QTestEventList keys;
    c.Keys(keys);
    return keys;
}

// OvertypingTensOfMinutes shows the two steps behind an expected text: 7 typed at position 3 turns
// 12:05:30.500 into 12:75:30.500, and Text() then gives its zeros as spaces, "12:75:3 .5  ". The
// caret goes from 3 to 4. In DigitsOverwriteAndSkipSeparators seven digits end at caret 10,
// because three separators were skipped on the way.
std::vector<TTypingCase> TypingCases()
{
    // Has no zero in it, so a space in a text expected from it marks a digit that the keys
    // blanked.
    const QString full = QStringLiteral("12:34:56.789");
    return {
        { "DigitsOverwriteAndSkipSeparators", ClockMask, {}, 0,
            [](QTestEventList &k) { k.addKeyClicks("1234567"); }, "12:34:56.7  ", 10 },
        { "TypedZeroReadsAsBlank", ClockMask, {}, 0,
            [](QTestEventList &k) { k.addKeyClicks("1020"); }, "1 :2 :  .   ", 6 },
        { "NothingTypedReadsAllBlank", ClockMask, {}, 0, [](QTestEventList &) {}, BlankClock, 0 },
        { "LettersAndSignsAreRejected", ClockMask, {}, 0,
            [](QTestEventList &k) { k.addKeyClicks("a-1 b"); }, "1 :  :  .   ", 1 },
        { "OvertypingTensOfMinutes", ClockMask, "12:05:30.500", 3,
            [](QTestEventList &k) { k.addKeyClicks("7"); }, "12:75:3 .5  ", 4 },
        { "TypingOnASeparatorFillsTheNextDigit", ClockMask, {}, 2,
            [](QTestEventList &k) { k.addKeyClicks("5"); }, "  :5 :  .   ", 4 },
        { "TypingAfterTheLastDigitIsIgnored", ClockMask, full, 12,
            [](QTestEventList &k) { k.addKeyClicks("1"); }, full, 12 },
        { "BackspaceBlanksThePreviousDigit", ClockMask, full, 4,
            [](QTestEventList &k) { k.addKeyClick(Qt::Key_Backspace); }, "12: 4:56.789", 3 },
        { "DeleteBlanksTheDigitAtTheCaret", ClockMask, full, 9,
            [](QTestEventList &k) { k.addKeyClick(Qt::Key_Delete); }, "12:34:56. 89", -1 },
        { "DeletingEveryDigitLeavesBlanks", ClockMask, full, 0,
            [](QTestEventList &k) {
                // Selecting all takes in the separators too, yet Delete blanks the digits alone.
                k.addKeyClick(Qt::Key_A, Qt::ControlModifier);
                k.addKeyClick(Qt::Key_Delete);
            },
            BlankClock, -1 },
        { "DigitReplacesASelection", ClockMask, full, 3,
            [](QTestEventList &k) {
                // Two steps from position 3 select the digits 3 and 4. The 9 takes the first place
                // and the second goes blank, since the digits to the right do not move up.
                k.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
                k.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
                k.addKeyClicks("9");
            },
            "12:9 :56.789", -1 },
        { "TwoDigitFractionKeepsTypedZerosBlank", StopwatchMask, {}, 0,
            [](QTestEventList &k) { k.addKeyClicks("10050007"); }, "1 : 5:  . 7", 11 },
    };
}

class MaskEditTyping : public testing::TestWithParam<TTypingCase>
{ };

TEST_P(MaskEditTyping, TextAfterKeys)
{
    const TTypingCase &c = GetParam();
    TMaskEdit edit;
    edit.SetEditMask(c.Mask);
    edit.SetText(c.Start);
    // Comes after SetText, because an assigned text puts the caret at the start.
    edit.SetSelStart(c.Caret);
    KeysOf(c).simulate(&edit);
    EXPECT_EQ(edit.Text(), c.Expected);
    // Equal lengths mean that a caret position points at the same character in both strings.
    EXPECT_EQ(edit.Text().size(), edit.displayText().size());
    if (c.ExpectedCaret >= 0) {
        EXPECT_EQ(edit.SelStart(), c.ExpectedCaret);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, MaskEditTyping, testing::ValuesIn(TypingCases()),
    [](const testing::TestParamInfo<TTypingCase> &info) { return info.param.Name; });

TEST(MaskEdit, EmptyEditShowsTheBlankCharacterEverywhere)
{
    TMaskEdit clock;
    // Goes through the property system by name, so this also checks that the property exists and
    // can be written, apart from the setter that other tests call.
    clock.setProperty("EditMask", ClockMask);
    TMaskEdit stopwatch;
    stopwatch.setProperty("EditMask", StopwatchMask);
    EXPECT_EQ(clock.displayText(), "00:00:00.000");
    EXPECT_EQ(clock.Text(), BlankClock);
    EXPECT_EQ(stopwatch.displayText(), "00:00:00.00");
    EXPECT_EQ(stopwatch.Text(), "  :  :  .  ");
    EXPECT_EQ(clock.property("EditMask").toString(), ClockMask);
}

// Each character counts by its position. In "1 :3x:56" the space and the x stand where digits
// belong and become blanks, and the missing fraction is filled up, which shows 10:30:56.000 and
// reads "1 :3 :56.   ". In "12-34-56,789" the wrong separators are replaced by those of the mask.
// Characters past the last position are dropped.
TEST(MaskEdit, SetTextFitsTheTextPositionByPosition)
{
    struct TCase
    {
        QString Mask;
        QString Assigned;
        QString Shown;
        QString Text;
    };
    const TCase cases[] = {
        { ClockMask, "12:34:56.789", "12:34:56.789", "12:34:56.789" },
        { ClockMask, "", "00:00:00.000", BlankClock },
        { ClockMask, "1 :3x:56", "10:30:56.000", "1 :3 :56.   " },
        { ClockMask, "12-34-56,789", "12:34:56.789", "12:34:56.789" },
        { ClockMask, "Системное время", "00:00:00.000", BlankClock },
        { ClockMask, "23:59:59.9991234", "23:59:59.999", "23:59:59.999" },
        { StopwatchMask, "00:12:03.47", "00:12:03.47", "  :12: 3.47" },
        { StopwatchMask, "١٢:34:56.78", "00:34:56.78", "  :34:56.78" }, // digits of 0-9 only
    };
    for (const TCase &c : cases) {
        TMaskEdit edit;
        edit.SetEditMask(c.Mask);
        edit.SetText(c.Assigned);
        EXPECT_EQ(edit.displayText(), c.Shown) << c.Assigned.toStdString();
        EXPECT_EQ(edit.Text(), c.Text) << c.Assigned.toStdString();
    }
}

// The forms use two masks; any other mask leaves a plain edit rather than a guess at its meaning.
TEST(MaskEdit, AnotherMaskLeavesThePlainEdit)
{
    TMaskEdit edit;
    edit.SetEditMask(ClockMask);
    // Follows a mask that was in effect, to show that the earlier input mask is removed while
    // EditMask() still returns the new string.
    edit.SetEditMask(QStringLiteral("99:99;0;_"));
    EXPECT_EQ(edit.EditMask(), "99:99;0;_");
    EXPECT_TRUE(edit.inputMask().isEmpty());
    edit.SetText("a0 b");
    EXPECT_EQ(edit.Text(), "a0 b");
}

class MaskEditChange : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the connection, so that a Change raised by the mask itself would not be
        // counted.
        FEdit.SetEditMask(ClockMask);
        QObject::connect(&FEdit, &TMaskEdit::Change, [this] {
            ++FChanges;
            FSeen << FEdit.Text();
        });
    }

    TMaskEdit FEdit;
    int FChanges = 0;
    QStringList FSeen; // Text() as each Change saw it
};

TEST_F(MaskEditChange, SetTextRaisesChangeOnceBeforeReturningAndOnlyWhenTheDisplayChanges)
{
    FEdit.SetText("12:00:00.000");
    EXPECT_EQ(FChanges, 1);
    EXPECT_EQ(FSeen, QStringList { "12:  :  .   " });

    // All three texts display 12:00:00.000, because positions that the text does not reach show as
    // zeros.
    FEdit.SetText("12:00:00.000");
    FEdit.SetText("12:00:00"); // shows the same
    FEdit.SetText("12");
    EXPECT_EQ(FChanges, 1);

    FEdit.SetText("");
    EXPECT_EQ(FChanges, 2);
    // No character here is a digit, so the display stays at the zeros that the empty text left.
    FEdit.SetText("garbage");
    EXPECT_EQ(FChanges, 2);
}

TEST_F(MaskEditChange, UserEditsRaiseChange)
{
    FEdit.SetSelStart(0);
    QTest::keyClicks(&FEdit, "1");
    EXPECT_EQ(FChanges, 1);
    QTest::keyClicks(&FEdit, "x");
    EXPECT_EQ(FChanges, 1) << "a rejected key is no edit";
    QTest::keyClick(&FEdit, Qt::Key_Backspace);
    EXPECT_EQ(FChanges, 2);
    QTest::keyClick(&FEdit, Qt::Key_Backspace);
    EXPECT_EQ(FChanges, 2) << "nothing before the caret";
    // The position showed 0 before and shows 0 after, and Text() is the same too. A typed key
    // still raises Change here, whereas SetText does so on a changed display.
    QTest::keyClicks(&FEdit, "0");
    EXPECT_EQ(FChanges, 3) << "a zero typed over a blank is an edit";
    EXPECT_EQ(FEdit.Text(), BlankClock);

    FEdit.SetText("12:34:56.789");
    // Taken after SetText, which raises a Change of its own.
    const int before = FChanges;
    FEdit.selectAll();
    // Blanks nine digits but counts as one edit, as does the insertion of two characters below.
    FEdit.cut();
    EXPECT_EQ(FChanges, before + 1);
    EXPECT_EQ(FEdit.Text(), BlankClock);
    FEdit.SetSelStart(0);
    FEdit.insert("98"); // as a paste does
    EXPECT_EQ(FChanges, before + 2);
    EXPECT_EQ(FEdit.Text(), "98:  :  .   ");
}

// The time entry limits what was typed from inside Change and puts the caret back: the inner
// Change must come at once, and typing must go on where it was.
TEST_F(MaskEditChange, RewriteFromInsideChangeKeepsTypingInPlace)
{
    // Connected after the fixture's handler and so called after it: FSeen holds the typed text
    // before this one rewrites it. The SetText inside raises a nested Change, which returns early
    // because 23 is within the limit, so the recursion ends there.
    QObject::connect(&FEdit, &TMaskEdit::Change, [this] {
        // With blanks turned into zeros, a lone 9 in the first position counts as 90 and exceeds
        // the limit at once.
        QString text = FEdit.Text().replace(' ', '0');
        if (text.left(2).toInt() <= 23)
            return;
        // Saved because SetText moves the caret to the start. Without putting it back, the next
        // digit would overwrite the 2 of 23 and not the 3.
        const int start = FEdit.SelStart();
        const int length = FEdit.SelLength();
        FEdit.SetText("23" + text.mid(2));
        // The start goes before the length, since setting the start drops the selection.
        FEdit.SetSelStart(start);
        FEdit.SetSelLength(length);
    });
    FEdit.SetSelStart(0);
    QTest::keyClicks(&FEdit, "9");
    EXPECT_EQ(FSeen, (QStringList { "9 :  :  .   ", "23:  :  .   " }));
    EXPECT_EQ(FEdit.SelStart(), 1);
    QTest::keyClicks(&FEdit, "1");
    EXPECT_EQ(FEdit.Text(), "21:  :  .   ");
    QTest::keyClicks(&FEdit, "5");
    EXPECT_EQ(FEdit.Text(), "21:5 :  .   ") << "the caret moved past the separator";
}

// After a row is loaded into the edit, typing must begin at the first digit; a Change handler
// that places the caret has the last word.
TEST_F(MaskEditChange, AnAssignedTextPutsTheCaretAtTheStartBeforeChange)
{
    FEdit.SetText("12:34:56.789");
    // Moves the caret to the far end, so that a 0 seen later can come from the assignment alone.
    FEdit.SetSelStart(12);
    std::vector<int> caretSeen;
    // The connection is kept so that this handler can be removed before one that moves the caret
    // takes its place.
    const auto seeCaret = QObject::connect(
        &FEdit, &TMaskEdit::Change, [this, &caretSeen] { caretSeen.push_back(FEdit.SelStart()); });
    FEdit.SetText("01:00:00.000");
    EXPECT_EQ(caretSeen, std::vector<int> { 0 });
    // Overwrites the first digit of 01, which gives 21.
    QTest::keyClicks(&FEdit, "2");
    EXPECT_EQ(FEdit.Text(), "21:  :  .   ") << "zeros read back as blanks";
    QObject::disconnect(seeCaret);

    // Runs inside SetText after the caret was reset, so position 6 is what remains when SetText
    // returns.
    QObject::connect(&FEdit, &TMaskEdit::Change, [this] { FEdit.SetSelStart(6); });
    FEdit.SetText("05:00:00.000");
    EXPECT_EQ(FEdit.SelStart(), 6);
}

struct TFocusCase
{
    const char *Name;
    Qt::FocusReason Reason;
    bool SelectsAll;
};

void PrintTo(const TFocusCase &c, std::ostream *os)
{
    *os << c.Name;
}

class MaskEditFocus : public testing::TestWithParam<TFocusCase>
{ };

TEST_P(MaskEditFocus, FocusByKeyboardOrProgramSelectsTheText)
{
    const TFocusCase &c = GetParam();
    QWidget window;
    // Takes the focus first, so that the edit later gains it through setFocus with the reason
    // under test.
    auto *other = new QLineEdit(&window);
    auto *edit = new TMaskEdit(&window);
    edit->move(0, 40);
    edit->SetEditMask(ClockMask);
    edit->SetText("12:34:56.789");
    // Leaves the caret at the end with nothing selected, so a selection of 12 afterwards comes
    // from the focus change.
    edit->SetSelStart(12);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget gets the keyboard focus once its window is active. Without this wait the hasFocus
    // check could fail by timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    edit->setFocus(c.Reason);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->SelLength(), c.SelectsAll ? 12 : 0);
    if (c.SelectsAll) {
        QTest::keyClicks(edit, "7");
        EXPECT_EQ(edit->Text(), "7 :  :  .   ") << "the text typed replaces the selection";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskEditFocus,
    testing::Values(TFocusCase { "Program", Qt::OtherFocusReason, true },
        TFocusCase { "Tab", Qt::TabFocusReason, true },
        TFocusCase { "Backtab", Qt::BacktabFocusReason, true },
        TFocusCase { "Mouse", Qt::MouseFocusReason, false },
        TFocusCase { "WindowActivated", Qt::ActiveWindowFocusReason, false }),
    [](const testing::TestParamInfo<TFocusCase> &info) { return std::string(info.param.Name); });

TEST(MaskEdit, CaretAndSelectionRoundTrip)
{
    TMaskEdit edit;
    edit.SetEditMask(ClockMask);
    edit.SetText("12:34:56.789");

    edit.SetSelStart(4);
    EXPECT_EQ(edit.SelStart(), 4);
    EXPECT_EQ(edit.SelLength(), 0);
    // Separators count in the length: positions 4 to 6 hold a digit, the colon and another digit.
    edit.SetSelLength(3);
    EXPECT_EQ(edit.SelStart(), 4);
    EXPECT_EQ(edit.SelLength(), 3);
    EXPECT_EQ(edit.selectedText(), "4:5");

    // Setting the start also drops the selection of three made above.
    edit.SetSelStart(1);
    EXPECT_EQ(edit.SelStart(), 1) << "moving left onto a digit";
    EXPECT_EQ(edit.SelLength(), 0);
    edit.SetSelStart(5);
    EXPECT_EQ(edit.SelStart(), 6) << "a separator gives way to the next digit";
    edit.SetSelStart(2);
    EXPECT_EQ(edit.SelStart(), 3) << "also when coming from the right";
    edit.SetSelStart(40);
    EXPECT_EQ(edit.SelStart(), 12) << "past the end stops at the end";
    edit.SetSelStart(0);
    edit.SetSelLength(0);
    EXPECT_EQ(edit.SelStart(), 0);
    EXPECT_EQ(edit.SelLength(), 0);
}

TEST(MaskEdit, TagIsAPlainProperty)
{
    TMaskEdit edit;
    EXPECT_EQ(edit.Tag(), 0);
    edit.setProperty("Tag", 1);
    EXPECT_EQ(edit.Tag(), 1);
    edit.SetTag(-7);
    EXPECT_EQ(edit.property("Tag").toInt(), -7);
}

class MaskEditKeys : public testing::Test
{
protected:
    void SetUp() override
    {
        FEdit.SetEditMask(ClockMask);
        // Starts at the first digit, which the texts expected after typing rely on.
        FEdit.SetSelStart(0);
        QObject::connect(&FEdit, &TMaskEdit::Change, [this] { ++FChanges; });
    }

    TMaskEdit FEdit;
    int FChanges = 0;
};

TEST_F(MaskEditKeys, KeyDownComesFirstAndCanConsume)
{
    QStringList order;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> downs;
    // The key comes by reference, and a handler that sets it to 0 consumes it: no KeyPress follows
    // and the text stays as it was.
    QObject::connect(&FEdit, &TMaskEdit::KeyDown, [&](int &key, Qt::KeyboardModifiers shift) {
        order << "down";
        downs.emplace_back(key, shift);
        if (key == Qt::Key_Return || key == Qt::Key_5)
            key = 0;
    });
    QObject::connect(&FEdit, &TMaskEdit::KeyPress, [&](QChar &) { order << "press"; });

    QTest::keyClick(&FEdit, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&FEdit, Qt::Key_5);
    EXPECT_EQ(FChanges, 0);
    EXPECT_EQ(FEdit.Text(), BlankClock);
    QTest::keyClick(&FEdit, Qt::Key_1);
    EXPECT_EQ(FEdit.Text(), "1 :  :  .   ");

    // The Shift key itself comes first, as a key of its own.
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(downs[0].first, Qt::Key_Shift);
    EXPECT_EQ(downs[1].first, Qt::Key_Return);
    EXPECT_EQ(downs[1].second, Qt::ShiftModifier);
    EXPECT_EQ(downs[2].first, Qt::Key_5);
    EXPECT_EQ(downs[3].second, Qt::NoModifier);
    // Four downs but one press: Shift brings no character, Return and 5 were consumed, and the 1
    // passes through both signals in this order.
    EXPECT_EQ(order, (QStringList { "down", "down", "down", "down", "press" }));
}

TEST_F(MaskEditKeys, KeyPressSeesCharactersAndCanConsumeOrReplaceThem)
{
    QString seen;
    // Of "713" the 7 is dropped by the null character, the 1 goes in as 2 and the 3 passes
    // unchanged, which leaves 23 after two changes. Return and the keypad's Enter both arrive as a
    // carriage return.
    QObject::connect(&FEdit, &TMaskEdit::KeyPress, [&](QChar &key) {
        // Recorded before the replacement, so seen holds the characters as typed.
        seen += key;
        if (key == '\r' || key == '7')
            key = QChar();
        else if (key == '1')
            key = '2';
    });
    QTest::keyClick(&FEdit, Qt::Key_Return);
    QTest::keyClick(&FEdit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(&FEdit, "713");
    QTest::keyClick(&FEdit, Qt::Key_Left); // brings no character
    EXPECT_EQ(seen, "\r\r713");
    EXPECT_EQ(FEdit.Text(), "23:  :  .   ");
    EXPECT_EQ(FChanges, 2);
}

} // namespace
