/*
 * Checks that a radio group keeps its item index, its buttons and its Click signal in step. The
 * fixture fills the group with three items and notes the index at each Click, and the tests then
 * select by program, mouse, arrow key and property. They read the state both from ItemIndex and
 * from the buttons themselves, since one could change without the other.
 */
#include "widgets/RadioGroup.h"

#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class RadioGroupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Group.SetItems({ "Клавиатура (клавиша пробела)", "COM-кнопка", "Секундомер" });
        // Reads the index inside the handler, so the tests also show that ItemIndex is already the
        // new one when Click comes.
        QObject::connect(
            &Group, &TRadioGroup::Click, [this] { Clicks.push_back(Group.ItemIndex()); });
        Group.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Group));
    }

    // Relies on findChildren returning the buttons in item order; at() requires an index within
    // the list.
    QRadioButton *Button(int index) const { return Group.findChildren<QRadioButton *>().at(index); }

    // Only the indicator and the text take clicks, not the whole width of the button.
    void ClickIndicator(int index) const
    {
        QRadioButton *button = Button(index);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }

    // Asks the buttons rather than the group, and gives -1 when none is checked.
    int CheckedButton() const
    {
        const QList<QRadioButton *> buttons = Group.findChildren<QRadioButton *>();
        for (int i = 0; i < buttons.size(); ++i) {
            if (buttons.at(i)->isChecked())
                return i;
        }
        return -1;
    }

    TRadioGroup Group;
    std::vector<int> Clicks;
};

TEST_F(RadioGroupTest, ItemsBecomeButtonsWithNothingSelected)
{
    ASSERT_EQ(Group.findChildren<QRadioButton *>().size(), 3);
    EXPECT_EQ(Button(1)->text(), "COM-кнопка");
    EXPECT_EQ(Group.ItemIndex(), -1);
    EXPECT_EQ(CheckedButton(), -1);
}

TEST_F(RadioGroupTest, ProgramSelectionClicksOncePerChange)
{
    Group.SetItemIndex(1);
    // The same index again is no change, so it adds nothing to Clicks.
    Group.SetItemIndex(1);
    Group.SetItemIndex(2);
    EXPECT_EQ(Clicks, std::vector<int>({ 1, 2 }));
    EXPECT_EQ(CheckedButton(), 2);
}

TEST_F(RadioGroupTest, UserSelectionByMouseAndArrowKeysClicks)
{
    Group.SetItemIndex(0);
    Clicks.clear();
    ClickIndicator(2);
    ClickIndicator(2); // already selected: no change
    EXPECT_EQ(Clicks, std::vector<int>({ 2 }));

    Button(2)->setFocus();
    // The up arrow moves from button 2 to button 1, and the group has to report that like a click.
    QTest::keyClick(Button(2), Qt::Key_Up);
    EXPECT_EQ(Clicks, std::vector<int>({ 2, 1 }));
    EXPECT_EQ(Group.ItemIndex(), 1);
}

TEST_F(RadioGroupTest, IndexBeyondTheItemsIsBroughtInRangeAndMinusOneSelectsNone)
{
    // Three items make 2 the highest index, so 7 becomes 2 and brings one Click with 2.
    Group.SetItemIndex(7);
    EXPECT_EQ(Group.ItemIndex(), 2);
    Group.SetItemIndex(-1);
    EXPECT_EQ(Group.ItemIndex(), -1);
    EXPECT_EQ(CheckedButton(), -1);
    EXPECT_EQ(Clicks, std::vector<int>({ 2 })) << "selecting none is no click";
    // Shows that a button can be checked again after the group was left with none.
    Group.SetItemIndex(0);
    EXPECT_EQ(CheckedButton(), 0);
}

TEST_F(RadioGroupTest, NewItemsKeepTheSelectionWithoutClick)
{
    Group.SetItemIndex(2);
    Clicks.clear();
    Group.SetItems({ "a", "b", "c", "d" });
    EXPECT_EQ(Group.ItemIndex(), 2);
    EXPECT_EQ(CheckedButton(), 2);
    // Index 2 does not exist in a list of one item, so the selection moves to 0, still without a
    // Click.
    Group.SetItems({ "a" });
    EXPECT_EQ(Group.ItemIndex(), 0);
    EXPECT_EQ(CheckedButton(), 0);
    EXPECT_TRUE(Clicks.empty());
}

TEST_F(RadioGroupTest, PropertiesReachTheSameState)
{
    // setProperty returns true only for a property the class declares; an undeclared name would
    // just become a dynamic property.
    ASSERT_TRUE(Group.setProperty("ItemIndex", 1));
    EXPECT_EQ(Group.property("ItemIndex").toInt(), 1);
    EXPECT_EQ(Group.property("Items").toStringList().size(), 3);
    EXPECT_EQ(Clicks, std::vector<int>({ 1 }));
}

} // namespace
