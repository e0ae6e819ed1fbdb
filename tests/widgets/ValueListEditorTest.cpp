/*
 * Checks an editor for key=value strings in which only the values can be changed. The fixture puts
 * it on a small dialog between a line edit and a default button, so the tests can follow focus,
 * Tab and Enter as a user would meet them. Typed text is compared with Values after each step,
 * since there is no separate act of accepting it. Row 0 of Keys is the title, so the first pair is
 * row 1 there and row 0 in the model.
 */
#include "widgets/ValueListEditor.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString MinimalKey = QStringLiteral("Минимальная длительность покрытия [мс]");
const QString MaximalKey = QStringLiteral("Максимальная длительность покрытия [мс]");

// Key presses go where the user's would: to the widget that has the focus.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    // QTest sends key events for a null widget to the widget that has the focus.
    QTest::keyClick(static_cast<QWidget *>(nullptr), key, modifiers);
}

void Type(const QString &text)
{
    QTest::keyClicks(static_cast<QWidget *>(nullptr), text);
}

//! The settings page in small: a field before the grid, the grid, and the page's default button.
class ValueListEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&FPage);
        // By default Qt's Tab order is the order of creation, so field, grid and button have to be
        // made in this order for TabLeavesTheGrid.
        FBefore = new QLineEdit(&FPage);
        FGrid = new TValueListEditor(&FPage);
        FButton = new QPushButton(QStringLiteral("Верно"), &FPage);
        FButton->setDefault(true);
        layout->addWidget(FBefore);
        layout->addWidget(FGrid);
        layout->addWidget(FButton);
        // As the form sets it.
        FGrid->setProperty("Strings", QStringList { MinimalKey + "=", MaximalKey + "=" });
        FGrid->SetValues(MinimalKey, "500");
        FGrid->SetValues(MaximalKey, "5000");
        FPage.resize(700, 300);
        FPage.show();
        FPage.activateWindow();
        // Without an active window the grid could not take the focus, and the typed keys would not
        // reach its editor.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FPage));
    }

    QLineEdit *FocusedEditor() const
    {
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // FBefore is a QLineEdit too, so the type alone does not tell; the editor has to lie
        // inside the grid.
        return editor != nullptr && FGrid->isAncestorOf(editor) ? editor : nullptr;
    }

    // Takes model indexes: row 0 is the first pair and column 1 holds the values.
    QModelIndex Cell(int row, int column) const { return FGrid->model()->index(row, column); }

    QDialog FPage;
    QLineEdit *FBefore = nullptr;
    TValueListEditor *FGrid = nullptr;
    QPushButton *FButton = nullptr;
};

TEST_F(ValueListEditorTest, ShowsTitleKeysAndValues)
{
    EXPECT_EQ(FGrid->RowCount(), 3);
    EXPECT_EQ(FGrid->Keys(0), "Параметр");
    EXPECT_EQ(FGrid->Keys(1), MinimalKey);
    EXPECT_EQ(FGrid->Keys(2), MaximalKey);
    // Two pairs make rows 1 and 2, so 3 is past the end and reads as empty.
    EXPECT_EQ(FGrid->Keys(3), "");
    EXPECT_EQ(FGrid->model()->headerData(0, Qt::Horizontal).toString(), "Параметр");
    EXPECT_EQ(FGrid->model()->headerData(1, Qt::Horizontal).toString(), "Значение");
    EXPECT_EQ(Cell(0, 0).data().toString(), MinimalKey);
    EXPECT_EQ(Cell(1, 1).data().toString(), "5000");

    EXPECT_EQ(FGrid->Values(MinimalKey), "500");
    // Keys are found whatever their case.
    EXPECT_EQ(FGrid->Values(MaximalKey.toUpper()), "5000");
    EXPECT_EQ(FGrid->Values("missing"), "");
    EXPECT_EQ(FGrid->property("Strings").toStringList(),
        (QStringList { MinimalKey + "=500", MaximalKey + "=5000" }));

    FGrid->setProperty("TitleCaptions", QStringList { "Key", "Value" });
    EXPECT_EQ(FGrid->Keys(0), "Key");
    EXPECT_EQ(FGrid->model()->headerData(1, Qt::Horizontal).toString(), "Value");
}

TEST_F(ValueListEditorTest, FocusOpensTheEditorOfTheCurrentValue)
{
    FGrid->setFocus();
    QLineEdit *editor = FocusedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(FGrid->indexWidget(Cell(0, 1)), editor);
    EXPECT_EQ(editor->text(), "500");

    Press(Qt::Key_Down);
    editor = FocusedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(FGrid->indexWidget(Cell(1, 1)), editor);
    EXPECT_EQ(editor->text(), "5000");
    // Moving down closes the editor of the row left behind, so only the current value has one.
    EXPECT_EQ(FGrid->indexWidget(Cell(0, 1)), nullptr);
}

TEST_F(ValueListEditorTest, KeysCannotBeEdited)
{
    EXPECT_FALSE(Cell(0, 0).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(FGrid->model()->setData(Cell(0, 0), "other"));

    // A click on a key chooses the value beside it.
    const QRect key = FGrid->visualRect(Cell(1, 0));
    QTest::mouseClick(FGrid->viewport(), Qt::LeftButton, {}, key.center());
    // The click lands in column 0, yet the current cell becomes column 1 of the same row.
    EXPECT_EQ(FGrid->currentIndex(), Cell(1, 1));
    ASSERT_NE(FocusedEditor(), nullptr);
    Type("7");
    EXPECT_EQ(FGrid->Keys(2), MaximalKey);
    // The single typed character replaces the whole "5000", because the editor opens with its text
    // selected.
    EXPECT_EQ(FGrid->Values(MaximalKey), "7");
}

TEST_F(ValueListEditorTest, EveryTypedChangeIsTheValueAtOnce)
{
    FGrid->setFocus();
    Type("750"); // the editor opens with its text selected
    EXPECT_EQ(FGrid->Values(MinimalKey), "750");
    Press(Qt::Key_Backspace);
    EXPECT_EQ(FGrid->Values(MinimalKey), "75");
    Press(Qt::Key_Home);
    Type("-");
    // The text is stored as typed, with no check that it makes a sensible number: "-" put before
    // "75" gives "-75".
    EXPECT_EQ(FGrid->Values(MinimalKey), "-75");
    EXPECT_EQ(FocusedEditor()->text(), "-75");

    // The page writes the values anew while the editor is open.
    FGrid->SetValues(MinimalKey, "500");
    // An open editor must follow a value set by the program, or it would go on showing the old
    // text.
    EXPECT_EQ(FocusedEditor()->text(), "500");
}

TEST_F(ValueListEditorTest, TheEditorKeepsEnter)
{
    QSignalSpy clicked(FButton, &QPushButton::clicked);
    FBefore->setFocus();
    Press(Qt::Key_Return);
    // Shows first that Enter does press the default button here, so the unchanged count further
    // down means that the grid held the key back.
    ASSERT_EQ(clicked.count(), 1) << "Enter in another field reaches the default button";

    FGrid->setFocus();
    ASSERT_NE(FocusedEditor(), nullptr);
    Type("12");
    Press(Qt::Key_Return);
    // The keypad's Enter is a key of its own in Qt and has to be kept back as well.
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(FGrid->Values(MinimalKey), "12");
    EXPECT_NE(FocusedEditor(), nullptr);
}

TEST_F(ValueListEditorTest, TabLeavesTheGrid)
{
    FGrid->setFocus();
    Press(Qt::Key_Tab);
    // Tab goes straight to the next widget on the page, not to the next value in the grid.
    EXPECT_EQ(QApplication::focusWidget(), FButton);

    FGrid->setFocus();
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), FBefore);
}

TEST_F(ValueListEditorTest, TheValueColumnTakesTheRestOfTheWidth)
{
    for (const int width : { 700, 450, 1200 }) {
        FPage.resize(width, 300);
        QApplication::processEvents(); // layout
        EXPECT_EQ(FGrid->columnWidth(TValueListEditor::KeyColumn), 270) << width;
        // The two columns together fill the viewport exactly: the key column keeps its 270 and the
        // value column gets what is left, at each width.
        EXPECT_EQ(FGrid->horizontalHeader()->length(), FGrid->viewport()->width()) << width;
    }
    FGrid->setProperty("KeyColWidth", 200);
    EXPECT_EQ(FGrid->columnWidth(TValueListEditor::KeyColumn), 200);
    // A new key width must be made up for by the value column at once, with no resize of the page.
    EXPECT_EQ(FGrid->horizontalHeader()->length(), FGrid->viewport()->width());
}

TEST_F(ValueListEditorTest, NewStringsReplaceTheRows)
{
    // Opens an editor first, so the rows are replaced while one of them is being edited.
    FGrid->setFocus();
    FGrid->SetStrings({ "a=1" });
    // The title row counts, so one pair makes two rows.
    EXPECT_EQ(FGrid->RowCount(), 2);
    EXPECT_EQ(FGrid->Keys(1), "a");
    ASSERT_NE(FocusedEditor(), nullptr) << "the focus stays in the grid";
    EXPECT_EQ(FocusedEditor()->text(), "1");

    // A key not yet in the list is added as a new pair at the end.
    FGrid->SetValues("b", "2");
    EXPECT_EQ(FGrid->Strings(), (QStringList { "a=1", "b=2" }));
}

} // namespace
