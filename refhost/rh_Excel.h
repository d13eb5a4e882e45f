// The host's Excel service: an in-memory workbook of sheets whose cells hold a text or a number,
// opened from a form template, changed cell by cell and row by row, and saved as a real .xlsx
// file.
//
// Templates. The library asks for a template by the file name the desktop client uses (such as
// "生产经营A表.xls" in the template folder); our host keeps each form as a readable text
// description beside that name, with the extension ".json" in place of the requested one. The
// description (see refhost/templates/; a member "about" beside "sheets" is a note for people):
//   { "font": {"name": "...", "size": 10},          optional, the font of every cell
//     "sheets": [ { "name": "...",                  the tab's name (at most 31 characters)
//                   "columnWidths": [12, 30, ...],  optional, from column A on
//                   "boldRows": [1, 7],             optional, spreadsheet row numbers (from 1):
//                                                   bold and centred (table headers)
//                   "titleRows": [1],               optional, large, bold and centred
//                   "rowHeight": 18,                optional, points of every row ...
//                   "rowHeights": {"6": 45, "11:29": 30},  ... but these (rows or row ranges)
//                   "hiddenRows": [30],             optional, rows not shown nor printed
//                   "merges": ["A1:G1"],            optional, ranges merged as one cell
//                   "rowMerges": ["C11:D29"],       optional, merged row by row (C11:D11, ...)
//                   "borders": ["A8:G34"],          optional, thin lines around every cell
//                   "centered": ["F9:F34"],         optional, centred cells
//                   "page": {"landscape": true, "repeatRows": "9:10"},  optional
//                   "cells": { "A1": "text", "G9": 0, ... } } ] }
// Cells are named as a spreadsheet names them (column letters, row number from 1); a value is a
// text or a number. The first sheet is the active one. Merges may not overlap, and a template's
// cell inside a merge stands at its top-left. Every sheet prints on A4, fitted to the page's
// width; the print area ends with the last shown row that holds a cell or a style.
//
// Rows inserted into a sheet take the style of the row above them (its height, borders,
// centring, boldness and single-row merges), so a list that grows keeps its table's look; a merge
// across the insertion point grows with it. Removed rows take their merges along, and merges
// below them, the hidden rows and the repeated rows move up.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../src/host/f_ExcelIntf.h"

namespace tarnwick::refhost {

struct TExcelValue {
  enum class Kind { Empty, Text, Number } kind = Kind::Empty;
  WideString text{};
  double number = 0;
};

// How a cell is drawn, beside its row's style.
enum TExcelCellStyle : uint8_t { kExcelBoxed = 1, kExcelCentered = 2 };

// One row of a sheet: its cells and their styles by column, and the row's own style.
struct TExcelRow {
  std::map<int32_t, TExcelValue> cells;
  std::map<int32_t, uint8_t> styles;  // TExcelCellStyle flags
  bool bold = false;
  bool title = false;
  bool hidden = false;
  double height = 0;  // points; 0: the sheet's row height
};

// A rectangle of cells, from 0, both corners included.
struct TExcelRange {
  int32_t firstRow, firstCol, lastRow, lastCol;
  bool operator==(const TExcelRange&) const = default;
  bool Holds(int32_t col, int32_t row) const {
    return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
  }
};

// How a sheet prints: on A4, fitted to the page's width, upright or across, with the rows
// repeated at the top of every page (none when `repeatFirst` is -1).
struct TExcelPage {
  bool landscape = false;
  int32_t repeatFirst = -1, repeatLast = -1;
};

struct TExcelFont {
  std::string name;  // empty: the spreadsheet program's own
  double size = 11;
};

class TExcelSheet : public TInterfacedImpl<IExcelSheet> {
 public:
  explicit TExcelSheet(WideString name) : name_(std::move(name)) {}

  const WideString& Name() const { return name_; }
  // The rows up to the last one that holds a cell or a style; rows below are empty.
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  const std::vector<double>& ColumnWidths() const { return widths_; }
  void SetColumnWidths(std::vector<double> widths) { widths_ = std::move(widths); }
  const std::vector<TExcelRange>& Merges() const { return merges_; }
  // Raises when the range overlaps a merge or holds a cell other than at its top-left.
  void Merge(const TExcelRange& range);
  const TExcelPage& Page() const { return page_; }
  void SetPage(const TExcelPage& page) { page_ = page; }
  const TExcelFont& Font() const { return font_; }
  void SetFont(TExcelFont font) { font_ = std::move(font); }
  double RowHeight() const { return rowHeight_; }
  void SetRowHeight(double points) { rowHeight_ = points; }
  // The row's style for changing it (the row is made when the sheet does not reach it).
  TExcelRow& StyleRow(int32_t row) { return RowAt(row); }
  // The cells that print: from A1 to the last shown row and the last column holding a cell, a
  // style or a merge there; false when nothing prints.
  bool PrintArea(TExcelRange& area) const;
  // The cell at (col, row); an empty value outside what the sheet holds.
  TExcelValue Value(int32_t col, int32_t row) const;
  // The cell's text, or its number as the shortest decimal text; empty for an empty cell.
  WideString Text(int32_t col, int32_t row) const;
  bool Bold(int32_t row) const { return row >= 0 && row < RowCount() && rows_[static_cast<size_t>(row)].bold; }
  void Put(int32_t col, int32_t row, TExcelValue value);
  void SetBold(int32_t row, bool bold);
  const std::vector<TExcelRow>& Rows() const { return rows_; }

  // IExcelSheet
  void GetCells(IExcelCells** out) override;
  // A negative row or count raises.
  void InsertRows(int32_t row, int32_t count) override;
  // A negative row or a range that ends before it starts raises; rows beyond the sheet's last
  // filled row are empty already.
  void DeleteRows(int32_t fromRow, int32_t toRow) override;

 private:
  TExcelRow& RowAt(int32_t row);

  WideString name_;
  std::vector<double> widths_;
  std::vector<TExcelRow> rows_;
  std::vector<TExcelRange> merges_;
  TExcelPage page_;
  TExcelFont font_;
  double rowHeight_ = 0;  // 0: the spreadsheet program's own
};

class TExcelService : public TInterfacedImpl<IExcelService> {
 public:
  // The folder of our host's form templates in the source tree, ending in "/".
  static std::string TemplateFolder();
  // The description our host reads for the template the library asked for.
  static std::string TemplateFileFor(const std::string& requested);
  // The sheets of a template description; raises, naming the file, when it cannot be read or
  // is malformed.
  static std::vector<ComPtr<TExcelSheet>> LoadTemplate(const std::string& path);

  bool IsOpen() const { return !sheets_.empty(); }
  // The sheets of the open workbook (empty when none is open).
  const std::vector<ComPtr<TExcelSheet>>& Sheets() const { return sheets_; }
  // How often each operation was called since the service was made.
  int ResetCalls() const { return resets_; }
  int OpenCalls() const { return opens_; }
  int SaveCalls() const { return saves_; }
  // When set, a template that cannot be opened is answered as some hosts do: no workbook is
  // open afterwards, and nothing is raised. Off at first.
  void SetOpenFailsQuietly(bool quietly) { openFailsQuietly_ = quietly; }

  // IExcelService
  void GetActiveSheet(IExcelSheet** out) override;
  void GetSheets(IExcelSheets** out) override;
  void Reset() override;
  void OpenFile(const WideString& fileName) override;
  bool SaveAs(const WideString& fileName) override;

 private:
  std::vector<ComPtr<TExcelSheet>> sheets_;
  int resets_ = 0;
  int opens_ = 0;
  int saves_ = 0;
  bool openFailsQuietly_ = false;
};

}  // namespace tarnwick::refhost
