/*
 * Keeps the selected index in step with radio buttons whose group ids are the item positions. A
 * user's click and SetItemIndex both reach ButtonToggled through the group's toggle signal, which
 * stores the new index and raises Click; FUpdating mutes that path while SetItems restores the
 * selection.
 */
#include "widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent), FLayout(new QVBoxLayout(this)), FButtons(new QButtonGroup(this))
{
    connect(FButtons, &QButtonGroup::idToggled, this, &TRadioGroup::ButtonToggled);
}

QStringList TRadioGroup::Items() const
{
    return FItems;
}

void TRadioGroup::SetItems(const QStringList &items)
{
    FItems = items;
    const QList<QAbstractButton *> old = FButtons->buttons();
    for (QAbstractButton *button : old) {
        FButtons->removeButton(button);
        delete button;
    }
    for (int i = 0; i < FItems.size(); ++i) {
        auto *button = new QRadioButton(FItems.at(i), this);
        FButtons->addButton(button, i);
        FLayout->addWidget(button);
    }
    // With index 4 selected and three items assigned, min(4, 2) gives 2; an empty list gives -1.
    FItemIndex = std::min(FItemIndex, static_cast<int>(FItems.size()) - 1);
    FUpdating = true;
    CheckButton(FItemIndex);
    FUpdating = false;
}

int TRadioGroup::ItemIndex() const
{
    return FItemIndex;
}

void TRadioGroup::SetItemIndex(int index)
{
    index = std::clamp(index, -1, static_cast<int>(FItems.size()) - 1);
    if (index == FItemIndex)
        return;
    if (index < 0) {
        // Unchecking a button reports checked as false, which ButtonToggled ignores, so the index
        // is stored here.
        FItemIndex = -1;
        CheckButton(-1);
        return;
    }
    CheckButton(index); // ButtonToggled takes the new index and raises Click
}

void TRadioGroup::CheckButton(int index)
{
    if (QAbstractButton *button = FButtons->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps its checked button; none can be checked only with it off.
    if (QAbstractButton *checked = FButtons->checkedButton()) {
        FButtons->setExclusive(false);
        checked->setChecked(false);
        FButtons->setExclusive(true);
    }
}

void TRadioGroup::ButtonToggled(int index, bool checked)
{
    // Moving the selection toggles two buttons, one off and one on; only the second counts, so
    // Click comes once.
    if (!checked || FUpdating)
        return;
    FItemIndex = index;
    emit Click();
}
