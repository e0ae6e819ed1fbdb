/*
 * Shows "key=value" lines as a two-column table and lets the user edit the values in place. The
 * model stores whole lines and splits them at the first "=" on reading; the delegate's line edit
 * writes typed text straight back through setData. The view decides where the editor is open:
 * focus entering the grid or a move of the current cell ends in ShowEditor, which opens the new
 * editor before closing the old one. Public row numbers count the title row as 0, so they are one
 * more than model rows.
 */
#include "widgets/ValueListEditor.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyledItemDelegate>

//! The lines of the grid; row r of the model is line r (the title row is the header).
class TValueListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // A valid parent is a cell, and cells of a flat table have no children.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(FLines.size());
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const bool key = index.column() == TValueListEditor::KeyColumn;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return key ? Key(index.row()) : Value(index.row());
        // Key cells take the button colours of the application palette; value cells return an
        // empty variant, which leaves the view's default colours in place.
        case Qt::BackgroundRole:
            return key ? QVariant(QApplication::palette().button()) : QVariant();
        case Qt::ForegroundRole:
            return key ? QVariant(QApplication::palette().buttonText()) : QVariant();
        default:
            return {};
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.column() != TValueListEditor::ValueColumn
            || role != Qt::EditRole)
            return false;
        // An unchanged text still returns true, but SetValue then emits nothing.
        SetValue(index.row(), value.toString());
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Keys stay enabled, so a click can still make one current; currentChanged relies on that
        // to move on to the value beside it.
        if (index.column() == TValueListEditor::KeyColumn)
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // value() gives an empty title when the list is shorter than the columns.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return FTitles.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    const QStringList &Lines() const { return FLines; }

    void SetLines(const QStringList &lines)
    {
        // The reset invalidates persistent indexes and makes the view drop its current cell and
        // editor, so SetStrings has to set these up again.
        beginResetModel();
        FLines = lines;
        endResetModel();
    }

    const QStringList &Titles() const { return FTitles; }

    void SetTitles(const QStringList &titles)
    {
        FTitles = titles;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    QString Key(int row) const
    {
        const QString &line = FLines.at(row);
        // The first "=" separates: "a=b=c" has the key "a" and the value "b=c", while "abc" is all
        // key.
        const qsizetype separator = line.indexOf(u'=');
        return separator < 0 ? line : line.left(separator);
    }

    QString Value(int row) const
    {
        const QString &line = FLines.at(row);
        const qsizetype separator = line.indexOf(u'=');
        return separator < 0 ? QString() : line.mid(separator + 1);
    }

    //! The row of the first line with the key, or -1.
    int Find(const QString &key) const
    {
        // With duplicate keys the first line wins, so later ones cannot be reached by key.
        for (int row = 0; row < rowCount(); ++row)
            if (Key(row).compare(key, Qt::CaseInsensitive) == 0)
                return row;
        return -1;
    }

    void SetValue(int row, const QString &value)
    {
        // The line is rebuilt from its own key, so the key keeps its spelling. A line "abc" given
        // an empty value becomes "abc=", which counts as a change.
        const QString line = Key(row) + u'=' + value;
        if (line == FLines.at(row))
            return;
        FLines[row] = line;
        const QModelIndex cell = index(row, TValueListEditor::ValueColumn);
        emit dataChanged(cell, cell);
    }

    void Append(const QString &line)
    {
        // The old count is the new row's index: with three lines the fourth becomes row 3.
        const int row = rowCount();
        beginInsertRows({}, row, row);
        FLines.append(line);
        endInsertRows();
    }

private:
    // Key and value are cut from these on demand, so Lines() returns a line exactly as it was
    // given until its value is set.
    QStringList FLines;
    QStringList FTitles;
};

namespace {

//! The in-place value editor: a plain line edit whose every change goes to the model at once.
class TValueDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    TValueDelegate(TValueListEditor *grid, TValueListModel *model)
        : QStyledItemDelegate(grid), FGrid(grid), FModel(model)
    { }

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        // textEdited fires for typing but not for setText, so a refresh from the model does not
        // loop back. The persistent index turns invalid when the model is reset, and an edit
        // arriving after that is ignored.
        connect(editor, &QLineEdit::textEdited, editor,
            [model = FModel, cell = QPersistentModelIndex(index)](const QString &text) {
                if (cell.isValid())
                    model->setData(cell, text, Qt::EditRole);
            });
        return editor;
    }

    // Typing leads back here: setData emits dataChanged, and the view then refreshes the open
    // editor from the model.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Rewriting the same text would move the caret while the user types.
        auto *edit = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        if (edit->text() != text)
            edit->setText(text);
    }

    // Runs when the view commits the editor; typed text is already stored by then, so SetValue
    // normally finds the same line and stops.
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Qt sends ShortcutOverride ahead of KeyPress, and accepting it claims the key before
        // shortcuts are tried. Both types arrive as QKeyEvent, which makes the cast valid.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The value is in the model already; Enter must not reach a default button or a
            // shortcut of the window.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                event->accept();
                return true;
            }
            // Tab is taken before the base filter, which would move to the next cell. Checking for
            // KeyPress keeps the preceding ShortcutOverride from moving the focus a second time.
            if (event->type() == QEvent::KeyPress
                && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // Forward means Tab without Shift; Backtab, or Tab with Shift, goes backward.
                FGrid->FocusNeighbour(
                    key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TValueListEditor *FGrid;
    TValueListModel *FModel;
};

} // namespace

TValueListEditor::TValueListEditor(QWidget *parent)
    : QTableView(parent), FModel(new TValueListModel(this))
{
    FModel->SetTitles({ QStringLiteral("Параметр"), QStringLiteral("Значение") });
    setModel(FModel);
    setItemDelegate(new TValueDelegate(this, FModel));

    setEditTriggers(NoEditTriggers); // the value editor is opened by the grid itself
    // Tab must leave the grid when the view itself has the focus too, as it does from the editor.
    setTabKeyNavigation(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();

    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Sections exist only once the model is set, so this has to follow setModel.
    header->setSectionResizeMode(KeyColumn, QHeaderView::Fixed);
    header->setStretchLastSection(true);
    header->resizeSection(KeyColumn, FKeyColWidth);
}

QStringList TValueListEditor::Strings() const
{
    return FModel->Lines();
}

void TValueListEditor::SetStrings(const QStringList &lines)
{
    // Asked before the reset, because the reset takes away the editor that may hold the focus.
    const bool focused = HasFocusWithin();
    FModel->SetLines(lines); // closes the editor
    FEditorIndex = QPersistentModelIndex();
    if (focused) {
        setFocus(Qt::OtherFocusReason);
        // setFocus sends no focus event when the grid already has the focus, so the editor is
        // opened explicitly as well.
        EnterGrid();
    }
}

QStringList TValueListEditor::TitleCaptions() const
{
    return FModel->Titles();
}

void TValueListEditor::SetTitleCaptions(const QStringList &captions)
{
    FModel->SetTitles(captions);
}

void TValueListEditor::SetKeyColWidth(int width)
{
    FKeyColWidth = width;
    horizontalHeader()->resizeSection(KeyColumn, width);
}

int TValueListEditor::RowCount() const
{
    return FModel->rowCount() + 1;
}

QString TValueListEditor::Keys(int row) const
{
    if (row == 0)
        return FModel->Titles().value(KeyColumn);
    // With three lines, row 3 is model row 2 and row 4 gives an empty text.
    if (row < 0 || row > FModel->rowCount())
        return {};
    return FModel->Key(row - 1);
}

QString TValueListEditor::Values(const QString &key) const
{
    const int row = FModel->Find(key);
    return row < 0 ? QString() : FModel->Value(row);
}

void TValueListEditor::SetValues(const QString &key, const QString &value)
{
    if (const int row = FModel->Find(key); row >= 0)
        FModel->SetValue(row, value);
    else
        FModel->Append(key + u'=' + value);
}

void TValueListEditor::FocusNeighbour(bool next)
{
    // The focus chain is a ring, so coming back to the grid means no other control qualified, and
    // the focus stays put.
    for (QWidget *widget = next ? nextInFocusChain() : previousInFocusChain();
         widget != nullptr && widget != this;
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        // The grid's own children, the open editor among them, are in the chain too; stopping at
        // one would keep the focus inside.
        if (isAncestorOf(widget) || widget->window() != window())
            continue;
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void TValueListEditor::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    EnterGrid();
}

void TValueListEditor::EnterGrid()
{
    if (FModel->rowCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    // Setting the same current cell again would not raise currentChanged, so the editor is opened
    // directly here. Otherwise the move raises it, and currentChanged opens the editor.
    if (current.isValid() && current.column() == ValueColumn)
        ShowEditor(current, true);
    else
        setCurrentIndex(FModel->index(current.isValid() ? current.row() : 0, ValueColumn));
}

void TValueListEditor::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // Keys cannot be chosen: a click or key that lands on one chooses its value.
    if (current.column() != ValueColumn) {
        // This re-enters currentChanged with the value cell, and that inner call deals with the
        // editor.
        setCurrentIndex(current.siblingAtColumn(ValueColumn));
        return;
    }
    // An editor left open without the focus still follows the current cell, but does not pull the
    // focus into the grid.
    const bool focused = HasFocusWithin();
    if (focused || FEditorIndex.isValid())
        ShowEditor(current, focused);
}

bool TValueListEditor::HasFocusWithin() const
{
    // While a value is edited the focus is on the line edit, a descendant of the grid, so testing
    // the grid alone would not do.
    const QWidget *focus = QApplication::focusWidget();
    return focus != nullptr && (focus == this || isAncestorOf(focus));
}

void TValueListEditor::ShowEditor(const QModelIndex &index, bool focus)
{
    if (!isPersistentEditorOpen(index))
        openPersistentEditor(index);
    if (focus) {
        if (auto *editor = qobject_cast<QLineEdit *>(indexWidget(index))) {
            editor->setFocus(Qt::OtherFocusReason);
            // With the whole value selected, typing replaces it.
            editor->selectAll();
        }
    }
    // The old editor goes only now, so that the focus never falls out of the grid.
    if (FEditorIndex.isValid() && FEditorIndex != index)
        closePersistentEditor(FEditorIndex);
    // Stored last, since until here it names the old editor to be closed.
    FEditorIndex = index;
}

#include "ValueListEditor.moc"
