#pragma once

#include <QTableView>

#include <vector>

class TStringGridModel;

//! A grid of texts addressed as Cells(col, row). Row 0 is the title row: it is drawn by the
//! horizontal header, so it stays in view while the rows below scroll, yet the cell API treats it
//! as an ordinary row. There is no fixed column.
//!
//! The current cell (Col(), Row()) moves only through MoveCurrent, which raises SelectCell first;
//! Qt's own current index merely mirrors it. Row 0 may be made current with SetRow(0); the mouse
//! and the keys never select it.
//!
//! Client points (MouseToCell, ContextPopup) are in the grid widget's own coordinates: (0, 0) is
//! the top-left corner of the grid's frame, the title row lies below the frame's top border.
//! mapToGlobal() on the grid turns such a point into a screen point.
class TStringGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(QString ColWidthsText READ ColWidthsText WRITE SetColWidthsText)
    Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
    Q_PROPERTY(bool ColSizing READ ColSizing WRITE SetColSizing)

public:
    static constexpr int DefaultColWidth = 64;

    explicit TStringGrid(QWidget *parent = nullptr);
    ~TStringGrid() override;

    //! At least 1. Columns beyond a smaller count are hidden, not dropped: their texts and widths
    //! come back when the count grows again.
    int ColCount() const;
    void SetColCount(int count);
    //! At least 1 (the title row). Rows beyond a smaller count are dropped; new rows are empty.
    int RowCount() const;
    void SetRowCount(int count);

    //! Outside ColCount x RowCount a read gives "" and a write does nothing.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    //! Blanks the column in every row, row 0 included.
    void ClearColumn(int col);

    int Col() const { return FCol; }
    int Row() const { return FRow; }
    //! A different value raises SelectCell and moves the current cell when it is accepted; the
    //! same value or one outside the grid does nothing.
    void SetCol(int col);
    void SetRow(int row);

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    //! Comma-separated widths of columns 0, 1, ...; widths for columns beyond ColCount are kept
    //! for when those columns appear, so the order of the form's properties does not matter.
    QString ColWidthsText() const;
    void SetColWidthsText(const QString &widths);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int height);

    //! Column and row of the cell under a client point, or -1 and -1 when no cell is there.
    void MouseToCell(const QPoint &clientPoint, int &col, int &row) const;

    //! Whole-row selection: the current column is 0 again after every move.
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool rowSelect);
    //! Lets the user drag column widths in the title row.
    bool ColSizing() const;
    void SetColSizing(bool colSizing);

signals:
    //! Raised before the current cell moves, while Col() and Row() still give the old cell.
    //! Clearing CanSelect keeps the current cell where it is.
    void SelectCell(int ACol, int ARow, bool &CanSelect);
    //! A context-menu request: a mouse one brings its client point, one from the keyboard
    //! brings (-1, -1). The grid opens no menu itself.
    void ContextPopup(const QPoint &mousePos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool MoveCurrent(int col, int row, bool moveAnchor);
    void MoveAnchor(int col, int row);
    void ClampCurrent();
    void ShowCurrent();
    void ApplyColWidths();
    void ApplyRowHeight();
    int PageRows() const;

    TStringGridModel *FModel; // child of the grid
    int FCol = 0;
    int FRow = 1;
    // The far corner of the selected range; the current cell is the other one.
    int FAnchorCol = 0;
    int FAnchorRow = 1;
    int FDefaultRowHeight = 24;
    std::vector<int> FColWidths;
    bool FRowSelect = false;
    bool FDragSelecting = false;
    bool FApplyingWidths = false;
};
