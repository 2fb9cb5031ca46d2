/*
 * Keeps a table of text cells with an object pointer beside each, paints it, and moves a current
 * cell by mouse and keyboard. Changes of row, column and fixed counts go through Resize, which
 * rebuilds the storage and pulls the current cell and top row back into range. Paint and
 * MouseToCell both take their pixels from CellRect, so drawing and hit testing agree. Mouse, keys
 * and the Col and Row setters meet in FocusCell, where OnSelectCell may refuse the move. Rows
 * scroll by FTopRow; columns do not scroll.
 */
#include "platform/controls/Grids.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"

TClass TStringGrid::StaticClass()
{
    return DefineClass<TStringGrid, TCustomControl>(u"TStringGrid", [](TPropertyBuilder<TStringGrid>& p) {
        p.Integer(u"ColCount", &TStringGrid::ColCount, &TStringGrid::SetColCount).Default(5);
        p.Integer(u"RowCount", &TStringGrid::RowCount, &TStringGrid::SetRowCount).Default(5);
        p.Integer(u"FixedCols", &TStringGrid::FixedCols, &TStringGrid::SetFixedCols).Default(1);
        p.Integer(u"FixedRows", &TStringGrid::FixedRows, &TStringGrid::SetFixedRows).Default(1);
        p.Integer(u"DefaultColWidth", &TStringGrid::DefaultColWidth, &TStringGrid::SetDefaultColWidth).Default(64);
        p.Integer(u"DefaultRowHeight", &TStringGrid::DefaultRowHeight, &TStringGrid::SetDefaultRowHeight).Default(24);
        p.Boolean(u"DefaultDrawing", &TStringGrid::DefaultDrawing, &TStringGrid::SetDefaultDrawing).Default(true);
        p.Event(u"OnDrawCell", &TStringGrid::OnDrawCell);
        p.Event(u"OnSelectCell", &TStringGrid::OnSelectCell);
    });
}

TStringGrid::TStringGrid(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Exclude(csSetCaption);
    SetBounds(0, 0, 320, 120);
    SetTabStop(true);
    SetParentColor(false);
    Resize();
}

namespace {
// Sizes come from form files too: a grid that large is a damaged file, not a layout.
constexpr int64_t MaxGridCells = 1 << 22;

void CheckGridSize(int cols, int rows)
{
    // The product is taken in 64 bits: 65536 by 65536 would overflow a 32-bit int and could slip
    // under the limit. 2048 by 2048 is exactly 4194304 cells and still passes.
    if (static_cast<int64_t>(cols) * static_cast<int64_t>(rows) > MaxGridCells)
        throw EInvalidArgument(u"Grid too large: " + IntToStr(cols) + u" columns by " + IntToStr(rows) + u" rows");
}
}  // namespace

// Builds new storage for the current counts, copies the overlap, then clamps the position fields.
// Callers set the counts first; the lengths of FColWidths and FRowHeights still tell the old ones.
void TStringGrid::Resize()
{
    // Cells keep their text where both sizes still hold them.
    std::vector<String> cells(static_cast<size_t>(FColCount) * static_cast<size_t>(FRowCount));
    std::vector<TObject*> objects(cells.size(), nullptr);
    int oldCols = FColWidths.empty() ? 0 : static_cast<int>(FColWidths.size());
    int oldRows = FRowHeights.empty() ? 0 : static_cast<int>(FRowHeights.size());
    for (int r = 0; r < std::min(oldRows, FRowCount); ++r)
        for (int c = 0; c < std::min(oldCols, FColCount); ++c) {
            // Cells lie row by row, so a new column count shifts the indexes: going from 5 to 3
            // columns, column 1 of row 2 moves from 2*5+1 = 11 to 2*3+1 = 7.
            size_t from = static_cast<size_t>(r) * static_cast<size_t>(oldCols) + static_cast<size_t>(c);
            size_t to = static_cast<size_t>(r) * static_cast<size_t>(FColCount) + static_cast<size_t>(c);
            if (from < FCells.size()) {
                cells[to] = FCells[from];
                objects[to] = FObjects[from];
            }
        }
    FCells = std::move(cells);
    FObjects = std::move(objects);
    FColWidths.resize(static_cast<size_t>(FColCount), FDefaultColWidth);
    FRowHeights.resize(static_cast<size_t>(FRowCount), FDefaultRowHeight);
    FCol = std::clamp(FCol, std::min(FFixedCols, FColCount - 1), std::max(FColCount - 1, 0));
    FRow = std::clamp(FRow, std::min(FFixedRows, FRowCount - 1), std::max(FRowCount - 1, 0));
    FTopRow = std::clamp(FTopRow, FFixedRows, std::max(FRowCount - 1, FFixedRows));
    Invalidate();
}

void TStringGrid::SetColCount(int value)
{
    CheckGridSize(std::max(value, 1), FRowCount);
    FColCount = std::max(value, 1);
    // Leaves at least one column that is not fixed, which the clamp in FocusCell relies on.
    FFixedCols = std::min(FFixedCols, FColCount - 1);
    Resize();
}

void TStringGrid::SetRowCount(int value)
{
    CheckGridSize(FColCount, std::max(value, 1));
    FRowCount = std::max(value, 1);
    FFixedRows = std::min(FFixedRows, FRowCount - 1);
    Resize();
}

void TStringGrid::SetFixedCols(int value)
{
    if (value < 0 || value >= FColCount)
        throw EInvalidArgument(u"Fixed column count must be less than column count");
    FFixedCols = value;
    FCol = value;
    Resize();
}

void TStringGrid::SetFixedRows(int value)
{
    if (value < 0 || value >= FRowCount)
        throw EInvalidArgument(u"Fixed row count must be less than row count");
    FFixedRows = value;
    // The current cell and the scroll position both return to the first row below the fixed ones,
    // without asking OnSelectCell.
    FRow = value;
    FTopRow = value;
    Resize();
}

void TStringGrid::SetDefaultColWidth(int value)
{
    FDefaultColWidth = value;
    // Overwrites widths set for single columns too.
    std::fill(FColWidths.begin(), FColWidths.end(), value);
    Invalidate();
}

void TStringGrid::SetDefaultRowHeight(int value)
{
    FDefaultRowHeight = value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), value);
    Invalidate();
}

int TStringGrid::ColWidths(int col) const
{
    return col >= 0 && col < FColCount ? FColWidths[static_cast<size_t>(col)] : FDefaultColWidth;
}

void TStringGrid::SetColWidths(int col, int width)
{
    if (col >= 0 && col < FColCount)
        FColWidths[static_cast<size_t>(col)] = std::max(width, 0);
    Invalidate();
}

int TStringGrid::RowHeights(int row) const
{
    return row >= 0 && row < FRowCount ? FRowHeights[static_cast<size_t>(row)] : FDefaultRowHeight;
}

void TStringGrid::SetRowHeights(int row, int height)
{
    if (row >= 0 && row < FRowCount)
        FRowHeights[static_cast<size_t>(row)] = std::max(height, 0);
    Invalidate();
}

// Turns a cell into its place in FCells and FObjects, and is the bounds check behind the four cell
// accessors.
size_t TStringGrid::Index(int col, int row) const
{
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        throw EInvalidArgument(u"Grid index out of range");
    return static_cast<size_t>(row) * static_cast<size_t>(FColCount) + static_cast<size_t>(col);
}

String TStringGrid::Cells(int col, int row) const { return FCells[Index(col, row)]; }

void TStringGrid::SetCells(int col, int row, const String& value)
{
    FCells[Index(col, row)] = value;
    Invalidate();
}

TObject* TStringGrid::Objects(int col, int row) const { return FObjects[Index(col, row)]; }
void TStringGrid::SetObjects(int col, int row, TObject* value) { FObjects[Index(col, row)] = value; }

TGridRect TStringGrid::Selection() const
{
    if (FOptions.Contains(goRowSelect))
        return TGridRect{FFixedCols, FRow, FColCount - 1, FRow};
    return TGridRect{FCol, FRow, FCol, FRow};
}

void TStringGrid::SetTopRow(int value)
{
    FTopRow = std::clamp(value, FFixedRows, std::max(FRowCount - 1, FFixedRows));
    Invalidate();
}

// Counts the scrolling rows that fit completely, from FTopRow down. Each row takes its height plus
// one pixel of grid line: with a client height of 120, one fixed row and rows of 24, the sums run
// 25, 50, 75, 100, 125, so three rows count.
int TStringGrid::VisibleRowCount() const
{
    int y = 0;
    for (int r = 0; r < FFixedRows; ++r)
        y += RowHeights(r) + 1;
    int count = 0;
    for (int r = FTopRow; r < FRowCount; ++r) {
        y += RowHeights(r) + 1;
        if (y > ClientHeight())
            break;
        ++count;
    }
    return count;
}

// Adds up the sizes before the cell, plus one pixel of grid line each. With the default sizes, one
// fixed row and FTopRow 2, column 2 of row 3 starts at x 130 and y 50.
TRect TStringGrid::CellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount)
        return TRect{};
    int x = 0;
    for (int c = 0; c < col; ++c)
        x += ColWidths(c) + 1;
    int y = 0;
    if (row < FFixedRows) {
        for (int r = 0; r < row; ++r)
            y += RowHeights(r) + 1;
    } else {
        if (row < FTopRow)
            return TRect{};
        for (int r = 0; r < FFixedRows; ++r)
            y += RowHeights(r) + 1;
        for (int r = FTopRow; r < row; ++r)
            y += RowHeights(r) + 1;
    }
    return Bounds(x, y, ColWidths(col), RowHeights(row));
}

bool TStringGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    col = row = -1;
    for (int c = 0; c < FColCount; ++c) {
        // Columns have the same x in each row, so a row that is not scrolled away serves as the
        // probe; a hidden one would give empty rectangles.
        TRect r = CellRect(c, FFixedRows < FRowCount ? std::max(FTopRow, FFixedRows) : 0);
        // The right edge is included, so a click on the grid line belongs to the cell before it.
        if (x >= r.left && x <= r.right) {
            col = c;
            break;
        }
    }
    for (int rr = 0; rr < FRowCount; ++rr) {
        TRect r = CellRect(0, rr);
        // Skips the empty rectangles of scrolled-away rows, which could otherwise match y 0.
        if (r.bottom > r.top && y >= r.top && y <= r.bottom) {
            row = rr;
            break;
        }
    }
    return col >= 0 && row >= 0;
}

bool TStringGrid::FocusCell(int col, int row)
{
    // Targets out of range are pulled to the nearest cell that is not fixed, so arrow and page
    // keys can ask for positions past the edge.
    col = std::clamp(col, FFixedCols, FColCount - 1);
    row = std::clamp(row, FFixedRows, FRowCount - 1);
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, can);
    if (!can)
        return false;
    FCol = col;
    FRow = row;
    // Scrolls just far enough to show the row: with FTopRow 1 and three visible rows, going to row
    // 4 makes the top row 4 - 3 + 1 = 2. Counting at least one visible row keeps the top row from
    // passing the current one.
    if (FRow < FTopRow)
        FTopRow = FRow;
    else if (int visible = std::max(VisibleRowCount(), 1); FRow >= FTopRow + visible)
        FTopRow = FRow - visible + 1;
    Invalidate();
    return true;
}

void TStringGrid::DrawCell(int col, int row, TRect rect, TGridDrawState state)
{
    TCanvas* canvas = Canvas();
    if (FDefaultDrawing) {
        canvas->Brush()->SetStyle(bsSolid);
        if (state.Contains(gdFixed))
            canvas->Brush()->SetColor(clBtnFace);
        else if (state.Contains(gdSelected))
            canvas->Brush()->SetColor(clHighlight);
        else
            canvas->Brush()->SetColor(Color());
        canvas->Font()->Assign(Font());
        if (state.Contains(gdSelected) && !state.Contains(gdFixed))
            canvas->Font()->SetColor(clHighlightText);
        canvas->TextRect(rect, rect.left + 2, rect.top + 2, Cells(col, row));
    }
    // Runs after the default drawing, so the handler paints over it; with default drawing off, the
    // handler alone paints the cell's content.
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

void TStringGrid::Paint()
{
    TCanvas* canvas = Canvas();
    TRect client = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    TGridRect selection = Selection();
    for (int row = 0; row < FRowCount; ++row) {
        if (row >= FFixedRows && row < FTopRow)
            continue;
        for (int col = 0; col < FColCount; ++col) {
            TRect r = CellRect(col, row);
            // Later rows lie lower still, so the whole paint can stop; a column past the right
            // edge ends just its row.
            if (r.top >= client.bottom)
                return;
            if (r.left >= client.right)
                break;
            TGridDrawState state;
            if (col < FFixedCols || row < FFixedRows)
                state.Include(gdFixed);
            else if (col >= selection.Left && col <= selection.Right && row >= selection.Top && row <= selection.Bottom)
                state.Include(gdSelected);
            if (col == FCol && row == FRow)
                state.Include(gdFocused);
            DrawCell(col, row, r, state);
            // Grid lines on the right and bottom edges of the cell.
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(state.Contains(gdFixed) ? clBtnShadow : clSilver);
            canvas->FillRect(Rect(r.right, r.top, r.right + 1, r.bottom + 1));
            canvas->FillRect(Rect(r.left, r.bottom, r.right + 1, r.bottom + 1));
        }
    }
}

void TStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        int col = 0, row = 0;
        // Clicks on fixed cells are dropped here, because FocusCell would clamp them to the
        // nearest data cell and move there.
        if (MouseToCell(x, y, col, row) && col >= FFixedCols && row >= FFixedRows)
            FocusCell(col, row);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TStringGrid::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    switch (key) {
    // The key is cleared even when OnSelectCell refuses the move; 0 tells the caller it was used
    // up.
    case VK_UP: FocusCell(FCol, FRow - 1); key = 0; break;
    case VK_DOWN: FocusCell(FCol, FRow + 1); key = 0; break;
    case VK_LEFT: FocusCell(FCol - 1, FRow); key = 0; break;
    case VK_RIGHT: FocusCell(FCol + 1, FRow); key = 0; break;
    case VK_PRIOR: FocusCell(FCol, FRow - std::max(VisibleRowCount(), 1)); key = 0; break;
    case VK_NEXT: FocusCell(FCol, FRow + std::max(VisibleRowCount(), 1)); key = 0; break;
    default: break;
    }
}
