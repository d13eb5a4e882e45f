/*
 * Holds a workbook in memory, fills it from a JSON form description, lets the library edit it
 * through small interface objects, and writes it out through libxlsxwriter. OpenFile turns the
 * requested name into a description path and lets LoadTemplate build the sheets; cell objects then
 * write through to TExcelSheet::Put, and SaveAs walks the same sheets to produce the file.
 * Positions count from 0 inside the code, while the description counts rows from 1 and names
 * columns by letters, so the parsers at the top do the conversion. Rows, merges and repeated print
 * rows are kept separately, so an insertion or deletion has to adjust the three together.
 */
#include "rh_Excel.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "../src/platform/p_Exceptions.h"
#include "../src/platform/p_Json.h"
#include "rh_PrivateFile.h"

#ifndef TW_SOURCE_DIR
#error "TW_SOURCE_DIR must name the source tree, where the host's templates live"
#endif

namespace tarnwick::refhost {
namespace {

// A spreadsheet's name of a cell ("G9", "AB12") as (col, row) from 0; false when malformed.
bool ParseCellName(const std::u16string_view name, int32_t& col, int32_t& row) {
  // Letters count in base 26 with A as 1, so "AB12" gives c = 1 * 26 + 2 = 28 and ends as column
  // 27, row 11. The loop takes at most three letters; a fourth falls through to the digit loop,
  // which refuses it. Lower-case letters are refused too.
  size_t i = 0;
  int64_t c = 0;
  while (i < name.size() && name[i] >= u'A' && name[i] <= u'Z' && i < 3) c = c * 26 + (name[i++] - u'A' + 1);
  // Refuses a name without letters ("12") and one without digits ("AB").
  if (c == 0 || i == name.size()) return false;
  int64_t r = 0;
  for (; i < name.size(); ++i) {
    // The size test runs before the multiplication, so a long run of digits stops here and r
    // cannot overflow.
    if (name[i] < u'0' || name[i] > u'9' || r > 1048576) return false;
    r = r * 10 + (name[i] - u'0');
  }
  if (r < 1 || r > 1048576) return false;
  col = static_cast<int32_t>(c - 1);
  row = static_cast<int32_t>(r - 1);
  return true;
}

// Being noreturn, it lets the loader use a value straight after its check without an else branch.
[[noreturn]] void Malformed(const std::string& path, const std::string& what) {
  throw Exception("模板文件格式错误：" + path + "（" + what + "）");
}

// "A1:G3" as a range; false when malformed or when its corners are the wrong way round.
bool ParseRange(const std::u16string_view text, TExcelRange& range) {
  // Both corners are required, so a lone "A1" is refused. The range may be partly filled when the
  // result is false, so callers must not use it then.
  const size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos) return false;
  return ParseCellName(text.substr(0, colon), range.firstCol, range.firstRow) &&
         ParseCellName(text.substr(colon + 1), range.lastCol, range.lastRow) && range.firstRow <= range.lastRow &&
         range.firstCol <= range.lastCol;
}

// "6" or "11:29", spreadsheet row numbers, as rows from 0; false when malformed.
bool ParseRows(const std::u16string_view text, int32_t& first, int32_t& last) {
  const auto number = [](std::u16string_view digits, int32_t& row) {
    int64_t r = 0;
    // Seven digits are enough for row 1048576 and keep r far from overflowing.
    if (digits.empty() || digits.size() > 7) return false;
    for (char16_t ch : digits) {
      if (ch < u'0' || ch > u'9') return false;
      r = r * 10 + (ch - u'0');
    }
    if (r < 1 || r > 1048576) return false;
    row = static_cast<int32_t>(r - 1);
    return true;
  };
  const size_t colon = text.find(u':');
  // A single number is a range of one row: "6" gives 5 and 5, while "11:29" gives 10 and 28.
  if (colon == std::u16string_view::npos) return number(text, first) && number(text, last);
  return number(text.substr(0, colon), first) && number(text.substr(colon + 1), last) && first <= last;
}

// Where a row from before an insertion of `count` rows at `at` stands afterwards.
int32_t RowAfterInsert(int32_t row, int32_t at, int32_t count) { return row >= at ? row + count : row; }

// A range of rows [first, last] after the rows [from, end) were removed; false when none is left.
bool RowsAfterDelete(int32_t& first, int32_t& last, int32_t from, int32_t end) {
  // A removed first row moves to the first row after the gap, which then stands at `from`; a
  // removed last row moves to the row before it. Removing [6, 10) turns rows 4 to 8 into 4 to 5,
  // and rows 8 to 12 into 6 to 8. Rows 6 to 9 become 6 to 5, and that crossing is what reports an
  // empty range.
  const int32_t removed = end - from;
  const auto moved = [&](int32_t row, bool isFirst) {
    if (row < from) return row;
    if (row >= end) return row - removed;
    return isFirst ? from : from - 1;
  };
  first = moved(first, true);
  last = moved(last, false);
  return first <= last;
}

// The characters a tab's name may not hold.
bool ValidSheetName(const WideString& name) {
  // The length counts UTF-16 units, and 31 is the longest tab name a spreadsheet accepts.
  if (name.empty() || name.size() > 31) return false;
  for (char16_t ch : name)
    if (ch == u'[' || ch == u']' || ch == u':' || ch == u'*' || ch == u'?' || ch == u'/' || ch == u'\\') return false;
  return true;
}

// A position on a sheet, not a cell's content: it keeps its column and row when rows are inserted
// or removed, and so addresses whatever has moved there. Its reference keeps the sheet alive after
// the service has dropped it.
class TExcelCell final : public TInterfacedImpl<IExcelCell> {
 public:
  TExcelCell(ComPtr<TExcelSheet> sheet, int32_t col, int32_t row) : sheet_(std::move(sheet)), col_(col), row_(row) {}
  void SetNumber(double value) override { sheet_->Put(col_, row_, {TExcelValue::Kind::Number, WideString(), value}); }
  void SetValue(const WideString& text) override {
    // Empty text becomes an Empty value, which makes Put erase the cell instead of storing a blank
    // text.
    sheet_->Put(col_, row_, text.empty() ? TExcelValue{} : TExcelValue{TExcelValue::Kind::Text, text, 0});
  }

 private:
  ComPtr<TExcelSheet> sheet_;
  int32_t col_, row_;
};

// Makes a new cell object per request. Asking for a position does not enlarge the sheet; storing a
// number or text through the cell does.
class TExcelCells final : public TInterfacedImpl<IExcelCells> {
 public:
  explicit TExcelCells(ComPtr<TExcelSheet> sheet) : sheet_(std::move(sheet)) {}
  void GetItem(int32_t col, int32_t row, IExcelCell** out) override {
    *out = nullptr;
    // Negative positions stop here because RowAt converts the row to an unsigned index without a
    // check of its own.
    if (col < 0 || row < 0)
      throw Exception("单元格位置无效：(" + std::to_string(col) + ", " + std::to_string(row) + ")");
    ComPtr<IExcelCell>(MakeObject<TExcelCell>(sheet_, col, row).get()).copy_to(out);
  }

 private:
  ComPtr<TExcelSheet> sheet_;
};

// Holds its own copy of the sheet list, so a later Reset or OpenFile on the service leaves this
// collection as it was.
class TExcelSheets final : public TInterfacedImpl<IExcelSheets> {
 public:
  explicit TExcelSheets(std::vector<ComPtr<TExcelSheet>> sheets) : sheets_(std::move(sheets)) {}
  void GetItem(int32_t index, IExcelSheet** out) override {
    *out = nullptr;
    // An index outside the list answers nil, unlike a bad cell position, which raises.
    if (index >= 0 && index < static_cast<int32_t>(sheets_.size()))
      ComPtr<IExcelSheet>(sheets_[static_cast<size_t>(index)].get()).copy_to(out);
  }

 private:
  std::vector<ComPtr<TExcelSheet>> sheets_;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("无法打开模板文件：" + path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Exception("无法读取模板文件：" + path);
  return content;
}

// The workbook's cell formats, made once for each look a cell can have.
class TFormats {
 public:
  // The formats belong to the workbook, which frees them when it closes; the pointers kept here
  // must not be used after that.
  explicit TFormats(lxw_workbook* book) : book_(book) {}

  lxw_format* For(const TExcelFont& font, const TExcelRow& row, uint8_t style, bool number) {
    // One bit per property: title 1, bold 2, the style flags at 4 and 8, number 16. A boxed number
    // in a bold row is 2 + 4 + 16 = 22. A further style flag of value 4 would land on the number
    // bit, so that bit would have to move first.
    const int key = (row.title ? 1 : 0) | (row.bold ? 2 : 0) | (style << 2) | (number ? 16 : 0);
    // A look not met before gets a null slot from the map, which is filled below; the reference
    // stays valid because it points into the map.
    auto& slot = made_[{font.name, font.size, key}];
    if (slot) return slot;
    slot = workbook_add_format(book_);
    if (!font.name.empty()) format_set_font_name(slot, font.name.c_str());
    // A title is 1.6 times the sheet's font size, so a font of 10 gives 16.
    format_set_font_size(slot, row.title ? font.size * 1.6 : font.size);
    if (row.title || row.bold) format_set_bold(slot);
    if ((style & kExcelBoxed) != 0) format_set_border(slot, LXW_BORDER_THIN);
    // Horizontal and vertical alignment are separate settings in the library, so the second call
    // does not undo the first.
    if (row.title || row.bold || (style & kExcelCentered) != 0) format_set_align(slot, LXW_ALIGN_CENTER);
    format_set_align(slot, LXW_ALIGN_VERTICAL_CENTER);
    if (number) {
      format_set_num_format(slot, "#,##0.00##");
    } else {
      format_set_text_wrap(slot);
    }
    return slot;
  }

 private:
  lxw_workbook* book_;
  std::map<std::tuple<std::string, double, int>, lxw_format*> made_;
};

// A column without an entry has no flags, which reads as neither boxed nor centred.
uint8_t StyleAt(const TExcelRow& row, int32_t col) {
  const auto it = row.styles.find(col);
  return it == row.styles.end() ? 0 : it->second;
}

void WritePage(const TExcelSheet& sheet, lxw_worksheet* ws) {
  worksheet_set_paper(ws, 9);  // A4
  if (sheet.Page().landscape) {
    worksheet_set_landscape(ws);
  } else {
    worksheet_set_portrait(ws);
  }
  // A height of 0 pages leaves the length open, so long lists run on to further pages without
  // shrinking further.
  worksheet_fit_to_pages(ws, 1, 0);  // one page wide, as many long as the rows need
  worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.6);
  worksheet_center_horizontally(ws);
  worksheet_set_footer(ws, "&C第 &P 页，共 &N 页");
  // Repeated rows are set only when present, because -1 would turn into a huge unsigned row
  // number.
  if (sheet.Page().repeatFirst >= 0)
    worksheet_repeat_rows(ws, static_cast<lxw_row_t>(sheet.Page().repeatFirst),
                          static_cast<lxw_row_t>(sheet.Page().repeatLast));
  TExcelRange area{};
  if (sheet.PrintArea(area))
    worksheet_print_area(ws, 0, 0, static_cast<lxw_row_t>(area.lastRow), static_cast<lxw_col_t>(area.lastCol));
}

// The sheet's widths, rows, merges and cells. Merges come first: a merge writes its whole
// range in its top-left's look, and the cells written after it keep the range's lines.
void WriteSheet(const TExcelSheet& sheet, lxw_worksheet* ws, TFormats& formats) {
  const auto& widths = sheet.ColumnWidths();
  for (size_t c = 0; c < widths.size(); ++c)
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
  WritePage(sheet, ws);
  const auto& rows = sheet.Rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const TExcelRow& row = rows[r];
    // The row's own height wins over the sheet's; 0 in both leaves the height to the spreadsheet
    // program.
    const double height = row.height > 0 ? row.height : sheet.RowHeight();
    lxw_row_col_options options{};
    options.hidden = row.hidden ? 1 : 0;
    // A hidden row has to be written even without a height, since the hidden flag travels with
    // this call; it then gets the library's default height.
    if (height > 0 || row.hidden)
      worksheet_set_row_opt(ws, static_cast<lxw_row_t>(r), height > 0 ? height : LXW_DEF_ROW_HEIGHT, nullptr, &options);
  }
  for (const TExcelRange& m : sheet.Merges()) {
    const TExcelRow empty;
    const TExcelRow& top = m.firstRow < sheet.RowCount() ? rows[static_cast<size_t>(m.firstRow)] : empty;
    // Only the kind of the top-left value matters here, to choose the number or text format. The
    // merge itself is written with an empty text, and the value follows in the cell loop.
    const TExcelValue v = sheet.Value(m.firstCol, m.firstRow);
    worksheet_merge_range(
        ws, static_cast<lxw_row_t>(m.firstRow), static_cast<lxw_col_t>(m.firstCol), static_cast<lxw_row_t>(m.lastRow),
        static_cast<lxw_col_t>(m.lastCol), "",
        formats.For(sheet.Font(), top, StyleAt(top, m.firstCol), v.kind == TExcelValue::Kind::Number));
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const TExcelRow& row = rows[r];
    const auto at = static_cast<lxw_row_t>(r);
    for (const auto& [c, v] : row.cells) {
      const auto col = static_cast<lxw_col_t>(c);
      const bool number = v.kind == TExcelValue::Kind::Number;
      lxw_format* format = formats.For(sheet.Font(), row, StyleAt(row, c), number);
      if (number) {
        worksheet_write_number(ws, at, col, v.number, format);
      } else if (v.kind == TExcelValue::Kind::Text) {
        worksheet_write_string(ws, at, col, ToAnsi(v.text).c_str(), format);
      }
    }
    // The lines of the cells that hold nothing, where no merge drew them already.
    for (const auto& [c, style] : row.styles) {
      // Blank cells are written for their lines alone, so a cell that is merely centred needs
      // nothing. Cells with content already carry their border in their format.
      if (row.cells.count(c) != 0 || (style & kExcelBoxed) == 0) continue;
      const int32_t col = c;
      const bool merged = std::any_of(sheet.Merges().begin(), sheet.Merges().end(),
                                      [&](const TExcelRange& m) { return m.Holds(col, static_cast<int32_t>(r)); });
      if (!merged)
        worksheet_write_blank(ws, at, static_cast<lxw_col_t>(c), formats.For(sheet.Font(), row, style, false));
    }
  }
}
}  // namespace

// ---- TExcelSheet ----

TExcelValue TExcelSheet::Value(int32_t col, int32_t row) const {
  // Reading outside the sheet gives an empty value and, unlike RowAt, does not add rows.
  if (row < 0 || row >= RowCount()) return {};
  const auto& cells = rows_[static_cast<size_t>(row)].cells;
  const auto it = cells.find(col);
  return it == cells.end() ? TExcelValue{} : it->second;
}

WideString TExcelSheet::Text(int32_t col, int32_t row) const {
  const TExcelValue v = Value(col, row);
  if (v.kind == TExcelValue::Kind::Text) return v.text;
  if (v.kind == TExcelValue::Kind::Empty) return {};
  char buffer[64];
  // Without a format argument to_chars picks the shorter of plain and exponent notation,
  // independent of locale: 0.5 gives "0.5", 10000 gives "10000", but 100000 gives "1e+05". The
  // longest result for a double fits well within the buffer.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.number);
  return ToWide(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
}

// Grows the sheet to reach the row, so the row must not be negative. Growing may move the rows, so
// a reference obtained earlier must not be kept across another call.
TExcelRow& TExcelSheet::RowAt(int32_t row) {
  if (row >= RowCount()) rows_.resize(static_cast<size_t>(row) + 1);
  return rows_[static_cast<size_t>(row)];
}

void TExcelSheet::Put(int32_t col, int32_t row, TExcelValue value) {
  // Erasing neither extends the sheet nor shortens it, and the cell's style stays. Empty values
  // are therefore not stored, which lets other methods treat an entry in `cells` as content.
  if (value.kind == TExcelValue::Kind::Empty) {
    if (row < RowCount()) rows_[static_cast<size_t>(row)].cells.erase(col);
    return;
  }
  RowAt(row).cells[col] = std::move(value);
}

void TExcelSheet::SetBold(int32_t row, bool bold) { RowAt(row).bold = bold; }

// Expects corners in order, as ParseRange delivers them. The checks run before anything changes,
// so a refused merge leaves the sheet as it was. With A1 filled, A1:C1 is accepted; with B1 filled
// it is refused, because a merged range shows just its top-left value.
void TExcelSheet::Merge(const TExcelRange& range) {
  if (range.firstRow == range.lastRow && range.firstCol == range.lastCol) throw Exception(u"合并区域只有一个单元格");
  for (const TExcelRange& m : merges_)
    if (range.firstRow <= m.lastRow && m.firstRow <= range.lastRow && range.firstCol <= m.lastCol &&
        m.firstCol <= range.lastCol)
      throw Exception(u"合并区域重叠");
  for (int32_t r = range.firstRow; r <= range.lastRow && r < RowCount(); ++r)
    for (const auto& [c, v] : rows_[static_cast<size_t>(r)].cells)
      if (range.Holds(c, r) && (r != range.firstRow || c != range.firstCol))
        throw Exception(u"合并区域内的单元格不在左上角");
  RowAt(range.lastRow);  // the sheet reaches the merge's rows
  merges_.push_back(range);
}

bool TExcelSheet::PrintArea(TExcelRange& area) const {
  // Starting the last corner at -1 lets the final test tell a sheet with nothing to print from one
  // that prints just A1.
  area = {0, 0, -1, -1};
  for (int32_t r = 0; r < RowCount(); ++r) {
    const TExcelRow& row = rows_[static_cast<size_t>(r)];
    // A hidden row does not extend the area, though it lies inside when a shown row follows it.
    if (row.hidden || (row.cells.empty() && row.styles.empty())) continue;
    area.lastRow = r;
    // The map is ordered by column, so its last entry is the rightmost cell.
    if (!row.cells.empty()) area.lastCol = std::max(area.lastCol, row.cells.rbegin()->first);
    if (!row.styles.empty()) area.lastCol = std::max(area.lastCol, row.styles.rbegin()->first);
  }
  // Merges wait until the last printed row is known; one that starts below it does not widen the
  // area.
  for (const TExcelRange& m : merges_)
    if (m.firstRow <= area.lastRow) area.lastCol = std::max(area.lastCol, m.lastCol);
  return area.lastRow >= 0 && area.lastCol >= 0;
}

// The collection takes a counted reference to this sheet, so the sheet must itself be held by
// references, as MakeObject creates it.
void TExcelSheet::GetCells(IExcelCells** out) {
  ComPtr<IExcelCells>(MakeObject<TExcelCells>(ComPtr<TExcelSheet>(this)).get()).copy_to(out);
}

void TExcelSheet::InsertRows(int32_t row, int32_t count) {
  if (row < 0 || count < 0) throw Exception("插入行参数无效：" + std::to_string(row) + ", " + std::to_string(count));
  if (row >= RowCount() || count == 0) return;  // the rows there are empty already
  // The new rows look like the row above them (the first row's own look at the top).
  const int32_t model = row > 0 ? row - 1 : row;
  // A copy, because inserting into rows_ may move the row it came from. It takes over the title
  // flag as well as height, boldness and styles, but not the content or the hidden flag.
  TExcelRow look = rows_[static_cast<size_t>(model)];
  look.cells.clear();
  look.hidden = false;
  std::vector<TExcelRange> spans;  // the model row's own merges
  // With 2 rows inserted at 11, the model is row 10: a merge over 9 to 12 grows to 9 to 14, one on
  // row 11 moves to 13, and one on row 10 stays and is repeated on 11 and 12. The model test must
  // come before the shift, which moves the model row's own merges when inserting at 0.
  for (TExcelRange& m : merges_) {
    if (m.firstRow == model && m.lastRow == model) spans.push_back(m);
    m.lastRow = RowAfterInsert(m.lastRow, row, count);
    m.firstRow = RowAfterInsert(m.firstRow, row, count);
  }
  // Added after the loop above, since growing merges_ during it would invalidate its iterator and
  // shift the new merges too.
  for (int32_t at = row; at < row + count; ++at)
    for (const TExcelRange& m : spans) merges_.push_back({at, m.firstCol, at, m.lastCol});
  if (page_.repeatFirst >= 0) {
    // Inserting between the repeated rows lengthens the repeated block; inserting above moves it
    // down whole.
    page_.repeatLast = RowAfterInsert(page_.repeatLast, row, count);
    page_.repeatFirst = RowAfterInsert(page_.repeatFirst, row, count);
  }
  rows_.insert(rows_.begin() + row, static_cast<size_t>(count), look);
}

// toRow is not removed itself: 3 and 5 remove rows 3 and 4, and equal values remove nothing.
void TExcelSheet::DeleteRows(int32_t fromRow, int32_t toRow) {
  if (fromRow < 0 || toRow < fromRow)
    throw Exception("删除行参数无效：" + std::to_string(fromRow) + ", " + std::to_string(toRow));
  if (fromRow >= RowCount() || toRow == fromRow) return;
  // Cut to the sheet's end so that the erase stays in bounds. Merges do not reach past that end,
  // because Merge extends the sheet to their last row.
  const int32_t end = std::min(toRow, RowCount());
  std::vector<TExcelRange> kept;
  // Works on copies, as RowsAfterDelete changes the rows it is given even when nothing is left. A
  // merge reduced to one cell is dropped: A5:A6 without row 6 would be just A5. A merge that loses
  // its top row keeps its remaining range but not its value, which stood in that row.
  for (TExcelRange m : merges_)
    if (RowsAfterDelete(m.firstRow, m.lastRow, fromRow, end) && (m.firstRow < m.lastRow || m.firstCol < m.lastCol))
      kept.push_back(m);
  merges_ = std::move(kept);
  if (page_.repeatFirst >= 0 && !RowsAfterDelete(page_.repeatFirst, page_.repeatLast, fromRow, end))
    page_.repeatFirst = page_.repeatLast = -1;
  rows_.erase(rows_.begin() + fromRow, rows_.begin() + end);
}

// ---- TExcelService ----

std::string TExcelService::TemplateFolder() { return std::string(TW_SOURCE_DIR) + "/refhost/templates/"; }

std::string TExcelService::TemplateFileFor(const std::string& requested) {
  // Only a dot inside the last path part counts, and not one that starts it: "a.b/form" becomes
  // "a.b/form.json", "dir/x.xls" becomes "dir/x.json", and "dir/.xls" becomes "dir/.xls.json".
  const size_t slash = requested.find_last_of('/');
  const size_t dot = requested.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? requested.substr(0, dot) : requested) + ".json";
}

// Sheets are collected in a local list and returned once the whole description has been read, so
// an error partway hands nothing to the caller. Unknown members are ignored.
std::vector<ComPtr<TExcelSheet>> TExcelService::LoadTemplate(const std::string& path) {
  const std::string content = ReadWholeFile(path);
  ComPtr<ISuperObject> json = ParseJson(std::string_view(content));
  if (!json || json->DataType() != TJsonType::Object) Malformed(path, "不是JSON对象");
  ComPtr<ISuperObject> sheets = json->Get(u"sheets");
  if (!sheets || sheets->DataType() != TJsonType::Array || sheets->Length() == 0) Malformed(path, "没有sheets");
  TExcelFont font;
  if (ComPtr<ISuperObject> f = json->Get(u"font"); f && f->DataType() != TJsonType::Null) {
    ComPtr<ISuperObject> fontName = f->Get(u"name");
    ComPtr<ISuperObject> size = f->Get(u"size");
    if (f->DataType() != TJsonType::Object || !fontName || fontName->DataType() != TJsonType::String)
      Malformed(path, "font无效");
    font.name = ToAnsi(fontName->AsString());
    if (size && size->DataType() != TJsonType::Null) font.size = size->AsDouble();
    // Written as a negated range so that a size that is not a number fails as well.
    if (!(font.size >= 1 && font.size <= 409)) Malformed(path, "font的字号无效");
  }
  std::vector<ComPtr<TExcelSheet>> result;
  std::set<WideString> names;
  for (int32_t s = 0; s < sheets->Length(); ++s) {
    ComPtr<ISuperObject> desc = sheets->At(s);
    const std::string where = "第" + std::to_string(s) + "张表";
    if (!desc || desc->DataType() != TJsonType::Object) Malformed(path, where + "不是对象");
    ComPtr<ISuperObject> name = desc->Get(u"name");
    const WideString sheetName = name && name->DataType() == TJsonType::String ? name->AsString() : WideString();
    // A missing or non-text name arrives here empty and is refused. Names are compared in upper
    // case because a workbook treats "Data" and "DATA" as the same tab.
    if (!ValidSheetName(sheetName) || !names.insert(UpperCase(sheetName)).second) Malformed(path, where + "的名称无效");
    auto sheet = MakeObject<TExcelSheet>(sheetName);
    sheet->SetFont(font);
    // The member `key` when the sheet has it: an array (or, with `object`, an object) or raises.
    const auto member = [&](const char16_t* key, TJsonType type) -> ComPtr<ISuperObject> {
      ComPtr<ISuperObject> m = desc->Get(key);
      // An explicit null counts as absent.
      if (!m || m->DataType() == TJsonType::Null) return nullptr;
      if (m->DataType() != type) Malformed(path, where + "的" + ToAnsi(key) + "类型错误");
      return m;
    };
    // Each text of the array `key` as a range of cells.
    const auto eachRange = [&](const char16_t* key, const auto& apply) {
      if (ComPtr<ISuperObject> list = member(key, TJsonType::Array))
        for (int32_t i = 0; i < list->Length(); ++i) {
          TExcelRange range{};
          ComPtr<ISuperObject> item = list->At(i);
          if (item->DataType() != TJsonType::String || !ParseRange(item->AsString(), range))
            Malformed(path, where + "的" + ToAnsi(key) + "区域无效");
          apply(range);
        }
    };
    // Each spreadsheet row number of the array `key`, as a row from 0.
    const auto eachRow = [&](const char16_t* key, const auto& apply) {
      if (ComPtr<ISuperObject> list = member(key, TJsonType::Array))
        for (int32_t i = 0; i < list->Length(); ++i) {
          const int64_t r = list->At(i)->AsInteger();
          // Checked in 64 bits before the narrowing; a row number of 7 is then applied as row 6.
          if (r < 1 || r > 1048576) Malformed(path, where + "的" + ToAnsi(key) + "行号无效");
          apply(static_cast<int32_t>(r - 1));
        }
    };
    if (ComPtr<ISuperObject> widths = member(u"columnWidths", TJsonType::Array)) {
      std::vector<double> w;
      for (int32_t i = 0; i < widths->Length(); ++i) w.push_back(widths->At(i)->AsDouble());
      sheet->SetColumnWidths(std::move(w));
    }
    eachRow(u"boldRows", [&](int32_t r) { sheet->SetBold(r, true); });
    eachRow(u"titleRows", [&](int32_t r) { sheet->StyleRow(r).title = true; });
    eachRow(u"hiddenRows", [&](int32_t r) { sheet->StyleRow(r).hidden = true; });
    if (ComPtr<ISuperObject> height = desc->Get(u"rowHeight"); height && height->DataType() != TJsonType::Null)
      sheet->SetRowHeight(height->AsDouble());
    if (ComPtr<ISuperObject> heights = member(u"rowHeights", TJsonType::Object))
      for (int32_t i = 0; i < heights->MemberCount(); ++i) {
        const WideString rows = heights->MemberName(i);
        int32_t first = 0, last = 0;
        const double points = heights->Get(rows)->AsDouble();
        if (!ParseRows(rows, first, last) || !(points > 0 && points <= 409))
          Malformed(path, where + "的rowHeights无效：" + ToAnsi(rows));
        // "11:29" sets rows 10 to 28. Where two members cover the same row, the one met later
        // wins.
        for (int32_t r = first; r <= last; ++r) sheet->StyleRow(r).height = points;
      }
    const auto styleCells = [&](uint8_t flag) {
      return [&sheet, flag](const TExcelRange& range) {
        // The flags are or-ed in, so a cell listed under both borders and centered keeps both. A
        // styled cell without content still extends the sheet and its print area.
        for (int32_t r = range.firstRow; r <= range.lastRow; ++r)
          for (int32_t c = range.firstCol; c <= range.lastCol; ++c) sheet->StyleRow(r).styles[c] |= flag;
      };
    };
    eachRange(u"borders", styleCells(kExcelBoxed));
    eachRange(u"centered", styleCells(kExcelCentered));
    if (ComPtr<ISuperObject> page = member(u"page", TJsonType::Object)) {
      TExcelPage p;
      if (ComPtr<ISuperObject> landscape = page->Get(u"landscape")) p.landscape = landscape->AsBoolean();
      if (ComPtr<ISuperObject> repeat = page->Get(u"repeatRows"); repeat && repeat->DataType() != TJsonType::Null)
        if (repeat->DataType() != TJsonType::String || !ParseRows(repeat->AsString(), p.repeatFirst, p.repeatLast))
          Malformed(path, where + "的repeatRows无效");
      sheet->SetPage(p);
    }
    if (ComPtr<ISuperObject> cells = member(u"cells", TJsonType::Object)) {
      for (int32_t i = 0; i < cells->MemberCount(); ++i) {
        const WideString cellName = cells->MemberName(i);
        int32_t col = 0, row = 0;
        if (!ParseCellName(cellName, col, row)) Malformed(path, where + "的单元格名称无效：" + ToAnsi(cellName));
        ComPtr<ISuperObject> v = cells->Get(cellName);
        // A 0 is stored as a number and so counts as content, which keeps the cell in the print
        // area.
        if (v && v->DataType() == TJsonType::Number) {
          sheet->Put(col, row, {TExcelValue::Kind::Number, WideString(), v->AsDouble()});
        } else if (v && v->DataType() == TJsonType::String) {
          // An empty text is stored as a text here, whereas SetValue erases the cell for it.
          sheet->Put(col, row, {TExcelValue::Kind::Text, v->AsString(), 0});
        } else {
          Malformed(path, where + "的单元格" + ToAnsi(cellName) + "既非文本也非数字");
        }
      }
    }
    // Merges last, so that a cell the template puts inside one is refused.
    const auto merge = [&](const TExcelRange& range) {
      try {
        // Merge knows neither file nor sheet, so its message is raised again with both added.
        sheet->Merge(range);
      } catch (const Exception& e) {
        Malformed(path, where + "的" + ToAnsi(e.Message()));
      }
    };
    eachRange(u"merges", merge);
    // "C11:D29" becomes 19 merges, C11:D11 to C29:D29. A range one column wide is refused, as its
    // rows would be single cells.
    eachRange(u"rowMerges", [&](const TExcelRange& range) {
      for (int32_t r = range.firstRow; r <= range.lastRow; ++r) merge({r, range.firstCol, r, range.lastCol});
    });
    result.push_back(sheet);
  }
  return result;
}

void TExcelService::GetActiveSheet(IExcelSheet** out) {
  *out = nullptr;
  // The first sheet is the active one; without an open workbook the answer is nil.
  if (IsOpen()) ComPtr<IExcelSheet>(sheets_.front().get()).copy_to(out);
}

void TExcelService::GetSheets(IExcelSheets** out) {
  *out = nullptr;
  if (IsOpen()) ComPtr<IExcelSheets>(MakeObject<TExcelSheets>(sheets_).get()).copy_to(out);
}

// Drops the service's references only; a sheet the caller still holds lives on.
void TExcelService::Reset() {
  ++resets_;
  sheets_.clear();
}

void TExcelService::OpenFile(const WideString& fileName) {
  // Counted before anything can fail, and the old workbook is dropped at once, so a failed opening
  // leaves none open.
  ++opens_;
  sheets_.clear();
  try {
    if (fileName.empty()) throw Exception(u"无法打开模板文件：未指明文件名");
    const std::string requested = ToAnsi(fileName);
    const std::string description = TemplateFileFor(requested);
    std::error_code ignored;
    // The overload with an error code reports an unreadable path as false instead of throwing. The
    // message names the file the library asked for, not the description looked up in its place.
    if (!std::filesystem::is_regular_file(description, ignored)) throw Exception("无法打开模板文件：" + requested);
    sheets_ = LoadTemplate(description);
  } catch (const Exception&) {
    // Quiet mode swallows the host's own Exception type; other kinds still reach the caller.
    if (!openFailsQuietly_) throw;
    sheets_.clear();
  }
}

bool TExcelService::SaveAs(const WideString& fileName) {
  ++saves_;
  if (!IsOpen() || fileName.empty()) return false;
  // The workbook holds names and identity numbers: owner-only before the writer fills it.
  if (PreparePrivateFile(ToAnsi(fileName), TExistingFile::Private) != 0) return false;
  lxw_workbook* book = workbook_new(ToAnsi(fileName).c_str());
  if (!book) return false;
  // Made anew for this save, because its formats live no longer than this workbook.
  TFormats formats(book);
  for (const ComPtr<TExcelSheet>& sheet : sheets_) {
    lxw_worksheet* ws = workbook_add_worksheet(book, ToAnsi(sheet->Name()).c_str());
    if (!ws) continue;  // names were checked when the template was read
    WriteSheet(*sheet, ws, formats);
  }
  // Closing is what assembles the file and frees the workbook, so write errors surface here;
  // neither `book` nor `formats` may be used afterwards.
  return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace tarnwick::refhost
