// The string grid: rows and columns of text cells with fixed header rows and
// columns, a current cell, and cells the owner may draw.
#pragma once

#include <vector>

#include "platform/controls/StdCtrls.h"

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    // Makes Selection cover all non-fixed columns of the current row.
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
using TGridOptions = TSet<TGridOption>;
// Paint gives a cell gdFixed or gdSelected, not both; the current cell has gdFocused as well.
enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateFlag>;

// Cell coordinates with both ends included, so a single selected cell has Left equal to Right.
struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

using TDrawCellEvent = TMethod<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = TMethod<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

class TStringGrid : public TCustomControl {
public:
    KIV_CLASS_INFO
    explicit TStringGrid(TComponent* owner);

    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    // A column outside the grid reports the default width; the setter ignores it and stores a
    // negative width as 0.
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value) { FOptions = value; Invalidate(); }
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value) { FDefaultDrawing = value; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value) { FScrollBars = value; Invalidate(); }

    // EInvalidArgument for a cell outside the grid.
    String Cells(int col, int row) const;
    void SetCells(int col, int row, const String& value);
    // The grid only keeps the pointer: it does not free the object, not even when shrinking drops
    // its cell.
    TObject* Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject* value);

    int Col() const { return FCol; }
    // Goes through FocusCell, so the value is clamped, OnSelectCell may refuse it, and the grid
    // may scroll.
    void SetCol(int value) { FocusCell(value, FRow); }
    int Row() const { return FRow; }
    void SetRow(int value) { FocusCell(FCol, value); }
    TGridRect Selection() const;
    int TopRow() const { return FTopRow; }
    // Clamped between the first row below the fixed ones and the last row; the current cell stays
    // where it is.
    void SetTopRow(int value);
    int VisibleRowCount() const;

    // Gives client pixels without the grid line; empty for a cell outside the grid or a row
    // scrolled away above.
    TRect CellRect(int col, int row) const;
    // False when the point is on no cell.
    bool MouseToCell(int x, int y, int& col, int& row) const;

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    // Paints the content of one cell; Paint adds the grid lines afterwards, so an override need
    // not draw them.
    virtual void DrawCell(int col, int row, TRect rect, TGridDrawState state);
    // Moves the current cell when OnSelectCell allows it.
    bool FocusCell(int col, int row);

private:
    size_t Index(int col, int row) const;
    void Resize();

    int FColCount = 5, FRowCount = 5, FFixedCols = 1, FFixedRows = 1;
    int FDefaultColWidth = 64, FDefaultRowHeight = 24;
    // Their lengths tell Resize the counts that FCells was laid out for, so they may change only
    // there.
    std::vector<int> FColWidths, FRowHeights;
    // Row by row: a cell's index is row * FColCount + col, the same in FObjects.
    std::vector<String> FCells;
    std::vector<TObject*> FObjects;
    TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    bool FDefaultDrawing = true;
    TScrollStyle FScrollBars = ssBoth;
    int FCol = 1, FRow = 1, FTopRow = 1;
};
