#pragma once

#include <QPersistentModelIndex>
#include <QStringList>
#include <QTableView>

class TValueListModel;

//! A two-column grid of "key=value" lines: a title row over the key and value columns, the keys
//! drawn like a fixed column and not editable, the values edited in place. While the grid has
//! the focus the editor of the current value is open and holds the focus; every change typed
//! there is the row's value at once, and the editor keeps Enter to itself. Tab leaves the grid.
class TValueListEditor : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)
    Q_PROPERTY(QStringList TitleCaptions READ TitleCaptions WRITE SetTitleCaptions)
    Q_PROPERTY(int KeyColWidth READ KeyColWidth WRITE SetKeyColWidth)

public:
    static constexpr int KeyColumn = 0;
    static constexpr int ValueColumn = 1;

    explicit TValueListEditor(QWidget *parent = nullptr);

    QStringList Strings() const;
    //! Replaces all rows; a line without "=" is a key with an empty value.
    void SetStrings(const QStringList &lines);
    QStringList TitleCaptions() const;
    void SetTitleCaptions(const QStringList &captions);
    int KeyColWidth() const { return FKeyColWidth; }
    //! The key column keeps this width; the value column takes the rest of the grid.
    void SetKeyColWidth(int width);

    //! Rows as the grid counts them: the title row and one per line.
    int RowCount() const;
    //! The key of a row (1 is the first line); row 0 gives the key column's title, a row out of
    //! range an empty text.
    QString Keys(int row) const;
    //! The value of the first line with this key (compared without regard to case), or an empty
    //! text when there is none.
    QString Values(const QString &key) const;
    //! Sets the value of the first line with this key; a key not in the grid gets a new line.
    void SetValues(const QString &key, const QString &value);

    //! Moves the focus to the next (or previous) control after the grid, as Tab does.
    void FocusNeighbour(bool next);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool HasFocusWithin() const;
    //! Opens the editor of the current value (the first one when none is current) and gives it
    //! the focus.
    void EnterGrid();
    void ShowEditor(const QModelIndex &index, bool focus);

    TValueListModel *FModel;
    QPersistentModelIndex FEditorIndex; // where the value editor is open
    int FKeyColWidth = 270;
};
