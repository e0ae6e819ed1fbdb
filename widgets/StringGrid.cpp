#include "widgets/StringGrid.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

//! The grid's texts, one vector per column. The view sees rows 1.. as its rows 0.. and row 0 as
//! the horizontal header's texts. Columns beyond ColCount stay stored, hidden.
class TStringGridModel : public QAbstractTableModel
{
public:
    explicit TStringGridModel(QObject *parent) : QAbstractTableModel(parent)
    {
        FColumns.assign(FColCount, std::vector<QString>(FRowCount));
    }

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }

    // The count has to change between the begin and end calls, as Qt's model protocol demands.
    // Going from 5 to 3 announces the removal of columns 3 to 4 but leaves their texts in
    // FColumns, so going back to 5 shows them again.
    void SetColCount(int count)
    {
        if (count == FColCount)
            return;
        if (count < FColCount) {
            beginRemoveColumns({}, count, FColCount - 1);
            FColCount = count;
            endRemoveColumns();
            return;
        }
        beginInsertColumns({}, FColCount, count - 1);
        if (FColumns.size() < static_cast<size_t>(count))
            FColumns.resize(count, std::vector<QString>(FRowCount));
        FColCount = count;
        endInsertColumns();
    }

    // Expects a count of at least 1, since the title row stays. Shrinking from 5 to 3 removes view
    // rows 2 to 3, and growing from 3 to 5 inserts the same two. Unlike hidden columns, removed
    // rows lose their texts.
    void SetRowCount(int count)
    {
        if (count == FRowCount)
            return;
        // View rows are grid rows less the title row.
        if (count < FRowCount)
            beginRemoveRows({}, count - 1, FRowCount - 2);
        else
            beginInsertRows({}, FRowCount - 1, count - 2);
        // Taken before FRowCount is overwritten, so that the end call matches the begin call made
        // above.
        const bool growing = count > FRowCount;
        // Hidden columns are resized too; otherwise a column shown again later could be shorter
        // than FRowCount and Cell would read past its end.
        for (auto &column : FColumns)
            column.resize(count);
        FRowCount = count;
        if (growing)
            endInsertRows();
        else
            endRemoveRows();
    }

    bool Contains(int col, int row) const
    {
        return col >= 0 && col < FColCount && row >= 0 && row < FRowCount;
    }

    // No bounds check: the caller tests Contains first or comes with a valid model index. The
    // reference lasts only until the columns or rows are resized.
    const QString &Cell(int col, int row) const { return FColumns[col][row]; }

    void SetCell(int col, int row, const QString &text)
    {
        QString &cell = FColumns[col][row];
        if (cell == text)
            return;
        cell = text;
        if (row == 0) {
            emit headerDataChanged(Qt::Horizontal, col, col);
        } else {
            const QModelIndex changed = index(row - 1, col);
            emit dataChanged(changed, changed, { Qt::DisplayRole });
        }
    }

    void ClearColumn(int col)
    {
        for (auto &cell : FColumns[col])
            cell.clear();
        emit headerDataChanged(Qt::Horizontal, col, col);
        if (FRowCount > 1)
            emit dataChanged(index(0, col), index(FRowCount - 2, col), { Qt::DisplayRole });
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A table has no child rows, so a valid parent gets 0.
        return parent.isValid() ? 0 : FRowCount - 1;
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : FColCount;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return Cell(index.column(), index.row() + 1);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
            || section >= FColCount)
            return {};
        return Cell(section, 0);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    int FColCount = 5;
    int FRowCount = 5;
    std::vector<std::vector<QString>> FColumns;
};

TStringGrid::TStringGrid(QWidget *parent) : QTableView(parent), FModel(new TStringGridModel(this))
{
    setModel(FModel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No trigger opens an editor by itself; keyPressEvent (F2) and mouseDoubleClickEvent call
    // edit() when FEditing allows it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setShowGrid(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    QHeaderView *rows = verticalHeader();
    rows->hide();
    // Lets SetDefaultRowHeight go down to 1 pixel, which the style's own minimum section size
    // could prevent.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    QHeaderView *titles = horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setMinimumSectionSize(1);
    titles->setDefaultSectionSize(DefaultColWidth);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setTextElideMode(Qt::ElideNone);
    titles->setSectionResizeMode(QHeaderView::Fixed);
    // The header keeps its context-menu events to itself; the title row is a row of the grid.
    titles->viewport()->installEventFilter(this);
    // Stores widths the user drags. Resizes made by ApplyColWidths are skipped, as they come from
    // FColWidths in the first place.
    connect(titles, &QHeaderView::sectionResized, this, [this](int col, int, int width) {
        if (!FApplyingWidths && col >= 0 && col < ColCount())
            FColWidths[col] = width;
    });

    FColWidths.assign(FModel->ColCount(), DefaultColWidth);
    ApplyColWidths();
    ApplyRowHeight();
    ShowCurrent();
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::ColCount() const
{
    return FModel->ColCount();
}

// FColWidths never shrinks, so a column that is hidden and shown again gets its old width back. It
// grows before the model does, because the resize handler indexes it with any column below
// ColCount().
void TStringGrid::SetColCount(int count)
{
    count = std::max(count, 1);
    if (count == ColCount())
        return;
    if (FColWidths.size() < static_cast<size_t>(count))
        FColWidths.resize(count, DefaultColWidth);
    FModel->SetColCount(count);
    ApplyColWidths();
    ClampCurrent();
}

int TStringGrid::RowCount() const
{
    return FModel->RowCount();
}

void TStringGrid::SetRowCount(int count)
{
    count = std::max(count, 1);
    if (count == RowCount())
        return;
    const bool shrinking = count < RowCount();
    FModel->SetRowCount(count);
    // Growing cannot put the current cell or the anchor out of range, so only shrinking needs the
    // clamp.
    if (shrinking)
        ClampCurrent();
}

QString TStringGrid::Cells(int col, int row) const
{
    return FModel->Contains(col, row) ? FModel->Cell(col, row) : QString();
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    if (FModel->Contains(col, row))
        FModel->SetCell(col, row, text);
}

void TStringGrid::ClearColumn(int col)
{
    if (FModel->Contains(col, 0))
        FModel->ClearColumn(col);
}

void TStringGrid::SetCol(int col)
{
    if (col != FCol && col >= 0 && col < ColCount())
        MoveCurrent(col, FRow, true);
}

// Row 0 is accepted and makes the title row current, which the view shows as no current cell. The
// SelectCell handler may refuse, and then Row stays as it was.
void TStringGrid::SetRow(int row)
{
    if (row != FRow && row >= 0 && row < RowCount())
        MoveCurrent(FCol, row, true);
}

int TStringGrid::ColWidth(int col) const
{
    return col >= 0 && col < ColCount() ? FColWidths[col] : 0;
}

void TStringGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    FColWidths[col] = std::max(width, 0);
    ApplyColWidths();
}

QString TStringGrid::ColWidthsText() const
{
    QStringList widths;
    for (int col = 0; col < ColCount(); ++col)
        widths << QString::number(FColWidths[col]);
    return widths.join(QLatin1Char(','));
}

// A part that is not a number leaves its column alone: "40,,60" sets columns 0 and 2 only. Widths
// beyond ColCount() are stored and take effect once SetColCount adds those columns.
void TStringGrid::SetColWidthsText(const QString &widths)
{
    const QStringList parts = widths.split(QLatin1Char(','));
    if (FColWidths.size() < static_cast<size_t>(parts.size()))
        FColWidths.resize(parts.size(), DefaultColWidth);
    for (int col = 0; col < parts.size(); ++col) {
        bool ok = false;
        const int width = parts[col].trimmed().toInt(&ok);
        if (ok)
            FColWidths[col] = std::max(width, 0);
    }
    ApplyColWidths();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    // At least 1, because PageRows divides by it.
    FDefaultRowHeight = std::max(height, 1);
    ApplyRowHeight();
}

// Takes a point in the grid's own coordinates, as ContextPopup delivers it; -1, -1 means no cell
// was hit. The header and the viewport are child widgets with their own origins, so each branch
// subtracts the origin before asking for the hit. View row 2 comes back as grid row 3.
void TStringGrid::MouseToCell(const QPoint &clientPoint, int &col, int &row) const
{
    col = -1;
    row = -1;
    const QHeaderView *titles = horizontalHeader();
    if (!titles->isHidden() && titles->geometry().contains(clientPoint)) {
        const int hit = titles->logicalIndexAt(clientPoint.x() - titles->x());
        if (hit >= 0) {
            col = hit;
            row = 0;
        }
        return;
    }
    const QRect area = viewport()->geometry();
    if (!area.contains(clientPoint))
        return;
    const QModelIndex hit = indexAt(clientPoint - area.topLeft());
    if (hit.isValid()) {
        col = hit.column();
        row = hit.row() + 1;
    }
}

void TStringGrid::SetRowSelect(bool rowSelect)
{
    FRowSelect = rowSelect;
    setSelectionBehavior(
        rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // A selected row has no current column of its own; MoveCurrent and MoveAnchor keep the column
    // at 0 in this mode as well.
    if (rowSelect)
        FCol = 0;
    ShowCurrent();
}

bool TStringGrid::ColSizing() const
{
    // SetColSizing sets one mode for the whole header, so column 0, which exists in any grid,
    // answers for the rest.
    return horizontalHeader()->sectionResizeMode(0) == QHeaderView::Interactive;
}

void TStringGrid::SetColSizing(bool colSizing)
{
    horizontalHeader()->setSectionResizeMode(
        colSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TStringGrid::mousePressEvent(QMouseEvent *event)
{
    // Any button focuses the grid; only the left one moves the current cell, so a right-click
    // leaves the choice of a cell to the context-menu handler.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (!hit.isValid())
        return;
    // With Shift the current cell stays and the anchor goes to the clicked cell. Without it,
    // dragging starts only if SelectCell accepted the move, so a refused press cannot stretch the
    // old selection.
    if (event->modifiers() & Qt::ShiftModifier)
        MoveAnchor(hit.column(), hit.row() + 1);
    else
        FDragSelecting = MoveCurrent(hit.column(), hit.row() + 1, true);
}

void TStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!FDragSelecting || !(event->buttons() & Qt::LeftButton))
        return;
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (hit.isValid())
        MoveAnchor(hit.column(), hit.row() + 1);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        FDragSelecting = false;
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first press of a double click has already selected the cell; Qt's view would press
    // again.
    event->accept();
}

void TStringGrid::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool control = modifiers & Qt::ControlModifier;
    const bool extend = modifiers & Qt::ShiftModifier;
    int col = FCol;
    int row = FRow;
    switch (event->key()) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (FRowSelect) {
            // The row stays; the columns scroll instead.
            horizontalScrollBar()->triggerAction(event->key() == Qt::Key_Left
                    ? QAbstractSlider::SliderSingleStepSub
                    : QAbstractSlider::SliderSingleStepAdd);
            event->accept();
            return;
        }
        col += event->key() == Qt::Key_Left ? -1 : 1;
        break;
    case Qt::Key_PageUp:
        row -= PageRows();
        break;
    case Qt::Key_PageDown:
        row += PageRows();
        break;
    case Qt::Key_Home:
        if (control || FRowSelect)
            row = 1;
        if (!FRowSelect)
            col = 0;
        break;
    case Qt::Key_End:
        if (control || FRowSelect)
            row = RowCount() - 1;
        if (!FRowSelect)
            col = ColCount() - 1;
        break;
    default:
        // Typed characters must not move the current cell (no keyboard search); the parent
        // gets them, as it gets Enter and Esc.
        event->ignore();
        return;
    }
    event->accept();
    if (RowCount() < 2)
        return;
    row = std::clamp(row, 1, RowCount() - 1);
    col = std::clamp(col, 0, ColCount() - 1);
    if (col != FCol || row != FRow)
        MoveCurrent(col, row, !extend);
}

void TStringGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // The event may come from the cells or from the title row, each with its own idea of pos();
    // the global point means the same for both.
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard
        ? QPoint(-1, -1)
        : mapFromGlobal(event->globalPos());
    emit ContextPopup(point);
    event->accept();
}

bool TStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && watched == horizontalHeader()->viewport()) {
        contextMenuEvent(static_cast<QContextMenuEvent *>(event));
        // Returning true keeps the event from the header, as it has already been handled here.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void TStringGrid::focusInEvent(QFocusEvent *event)
{
    // QAbstractItemView would make the first cell current when the title row is; skip it.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

// Returns whether the move took place. The handler runs before any field changes, so during
// SelectCell the grid still reports the old cell. Callers pass moveAnchor as false to extend the
// selection from the anchor instead of collapsing it to the new cell.
bool TStringGrid::MoveCurrent(int col, int row, bool moveAnchor)
{
    bool canSelect = true;
    emit SelectCell(col, row, canSelect);
    // The handler may have resized the grid.
    if (!canSelect || !FModel->Contains(col, row))
        return false;
    FCol = FRowSelect ? 0 : col;
    FRow = row;
    if (moveAnchor) {
        FAnchorCol = FCol;
        FAnchorRow = FRow;
    }
    ShowCurrent();
    // The title row has no model index to scroll to and is always in view, so the cells are
    // scrolled to the top instead.
    if (FRow > 0)
        scrollTo(FModel->index(FRow - 1, FCol));
    else
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    return true;
}

// Reached only from a hit on a cell, so row is at least 1. Scrolling follows the column under the
// mouse even when row selection stores 0 as the anchor's column.
void TStringGrid::MoveAnchor(int col, int row)
{
    FAnchorCol = FRowSelect ? 0 : col;
    FAnchorRow = row;
    ShowCurrent();
    scrollTo(FModel->index(row - 1, col));
}

// Raises no SelectCell: the old cell is gone, so a handler could not refuse. With one row left the
// current row becomes 0.
void TStringGrid::ClampCurrent()
{
    FCol = std::min(FCol, ColCount() - 1);
    FRow = std::min(FRow, RowCount() - 1);
    FAnchorCol = std::min(FAnchorCol, ColCount() - 1);
    FAnchorRow = std::min(FAnchorRow, RowCount() - 1);
    ShowCurrent();
}

// Rebuilds the view's current index and selection from the four fields, which must be within
// range. Current cell (column 1, row 4) and anchor (column 3, row 2) select columns 1 to 3 of view
// rows 1 to 3, whichever corner moved last.
void TStringGrid::ShowCurrent()
{
    QItemSelectionModel *selection = selectionModel();
    const QModelIndex current = FRow > 0 ? FModel->index(FRow - 1, FCol) : QModelIndex();
    // NoUpdate moves the current index without touching the selection, which is replaced as a
    // whole below.
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    // The title row cannot be selected, so the range starts at row 1 or later. With both corners
    // on row 0, bottom is 0 and top is 1; the range stays empty and the selection is cleared.
    const int top = std::max(std::min(FRow, FAnchorRow), 1);
    const int bottom = std::max(FRow, FAnchorRow);
    const int left = FRowSelect ? 0 : std::min(FCol, FAnchorCol);
    const int right = FRowSelect ? ColCount() - 1 : std::max(FCol, FAnchorCol);
    QItemSelection range;
    if (bottom >= top)
        range.select(FModel->index(top - 1, left), FModel->index(bottom - 1, right));
    selection->select(range, QItemSelectionModel::ClearAndSelect);
}

void TStringGrid::ApplyColWidths()
{
    // Keeps the resize handler from writing these widths back while they are being applied.
    FApplyingWidths = true;
    QHeaderView *titles = horizontalHeader();
    for (int col = 0; col < ColCount(); ++col)
        titles->resizeSection(col, FColWidths[col]);
    FApplyingWidths = false;
}

void TStringGrid::ApplyRowHeight()
{
    verticalHeader()->setDefaultSectionSize(FDefaultRowHeight);
    // The title row is as high as any other row of the grid.
    horizontalHeader()->setFixedHeight(FDefaultRowHeight);
}

int TStringGrid::PageRows() const
{
    // Whole rows only: a viewport of 205 pixels with rows of 20 gives 10. At least 1, so that the
    // page keys still move in a very low grid.
    return std::max(viewport()->height() / FDefaultRowHeight, 1);
}
