#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

//! A group box with one radio button per item, one above the other; exactly one item or none is
//! selected. Click follows every change of the selection to an item, by the user or by
//! SetItemIndex (not a change to none, and not a click on the item already selected).
//! Assigning Items raises no Click and keeps ItemIndex, brought down to the last item when fewer
//! remain. Assign Items before ItemIndex.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex NOTIFY Click)

public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList &items);

    //! The selected item, or -1 when none is.
    int ItemIndex() const;
    //! Selects an item; values beyond the items are brought to the nearest one, -1 selects none.
    void SetItemIndex(int index);

signals:
    void Click();

private:
    void ButtonToggled(int index, bool checked);
    void CheckButton(int index);

    QStringList FItems;
    int FItemIndex = -1;
    bool FUpdating = false;
    QVBoxLayout *FLayout;
    QButtonGroup *FButtons;
};
