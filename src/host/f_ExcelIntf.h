// The host's Excel service for the form exports: one workbook at a time, opened from a form
// template, filled cell by cell and saved under a new name. Cells are addressed by column and
// row, both counted from 0.
#pragma once

#include <cstdint>

#include "../platform/p_Object.h"

namespace tarnwick {

// The interfaces below have no identifier given by the host; these are our host's.

// One cell of a sheet; it stands for its position, so a value stored goes to whatever the
// sheet holds there at the time.
struct IExcelCell : IInterface {
  static constexpr TGUID IID = GuidFromText("{524F7BEC-2294-4893-9026-75B7997B8249}");
  using Parent = IInterface;

  virtual void SetNumber(double value) = 0;
  // An empty text empties the cell.
  virtual void SetValue(const WideString& text) = 0;
};

struct IExcelCells : IInterface {
  static constexpr TGUID IID = GuidFromText("{5567E6C0-AC53-4963-B62A-1BE193C6AB97}");
  using Parent = IInterface;

  // The cell at (col, row); a negative position raises.
  virtual void GetItem(int32_t col, int32_t row, IExcelCell** out) = 0;
};

struct IExcelSheet : IInterface {
  static constexpr TGUID IID = GuidFromText("{C479FB07-AEE9-4685-8DD9-D200DCD011E0}");
  using Parent = IInterface;

  virtual void GetCells(IExcelCells** out) = 0;
  // Inserts `count` empty rows at `row`: the rows from `row` on move down by `count`.
  virtual void InsertRows(int32_t row, int32_t count) = 0;
  // Removes the rows from `fromRow` up to `toRow` (excluded): the row that stood at `toRow`
  // then stands at `fromRow`.
  virtual void DeleteRows(int32_t fromRow, int32_t toRow) = 0;
};

struct IExcelSheets : IInterface {
  static constexpr TGUID IID = GuidFromText("{F28DDFFE-DF35-445B-A649-5BA6B8D4814C}");
  using Parent = IInterface;

  // The sheet of that index, 0 the first; nil outside the workbook.
  virtual void GetItem(int32_t index, IExcelSheet** out) = 0;
};

struct IExcelService : IInterface {
  static constexpr TGUID IID = GuidFromText("{580C2705-B3F5-4ACA-9D8E-9A870658781E}");
  using Parent = IInterface;

  // The sheet that is active in the open workbook; nil when none is open.
  virtual void GetActiveSheet(IExcelSheet** out) = 0;
  // The sheets of the open workbook; nil when none is open.
  virtual void GetSheets(IExcelSheets** out) = 0;
  // Closes the open workbook, unsaved.
  virtual void Reset() = 0;
  // Opens a workbook from the template `fileName`; a template that cannot be opened raises,
  // naming it, and leaves no workbook open.
  virtual void OpenFile(const WideString& fileName) = 0;
  // Writes the open workbook to `fileName`; false when none is open or the file cannot be
  // written.
  virtual bool SaveAs(const WideString& fileName) = 0;
};

}  // namespace tarnwick
