#include "rh_Excel.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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
  size_t i = 0;
  int64_t c = 0;
  while (i < name.size() && name[i] >= u'A' && name[i] <= u'Z' && i < 3) c = c * 26 + (name[i++] - u'A' + 1);
  if (c == 0 || i == name.size()) return false;
  int64_t r = 0;
  for (; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9' || r > 1048576) return false;
    r = r * 10 + (name[i] - u'0');
  }
  if (r < 1 || r > 1048576) return false;
  col = static_cast<int32_t>(c - 1);
  row = static_cast<int32_t>(r - 1);
  return true;
}

[[noreturn]] void Malformed(const std::string& path, const std::string& what) {
  throw Exception("模板文件格式错误：" + path + "（" + what + "）");
}

// The characters a tab's name may not hold.
bool ValidSheetName(const WideString& name) {
  if (name.empty() || name.size() > 31) return false;
  for (char16_t ch : name)
    if (ch == u'[' || ch == u']' || ch == u':' || ch == u'*' || ch == u'?' || ch == u'/' || ch == u'\\') return false;
  return true;
}

class TExcelCell final : public TInterfacedImpl<IExcelCell> {
 public:
  TExcelCell(ComPtr<TExcelSheet> sheet, int32_t col, int32_t row) : sheet_(std::move(sheet)), col_(col), row_(row) {}
  void SetNumber(double value) override { sheet_->Put(col_, row_, {TExcelValue::Kind::Number, WideString(), value}); }
  void SetValue(const WideString& text) override {
    sheet_->Put(col_, row_, text.empty() ? TExcelValue{} : TExcelValue{TExcelValue::Kind::Text, text, 0});
  }

 private:
  ComPtr<TExcelSheet> sheet_;
  int32_t col_, row_;
};

class TExcelCells final : public TInterfacedImpl<IExcelCells> {
 public:
  explicit TExcelCells(ComPtr<TExcelSheet> sheet) : sheet_(std::move(sheet)) {}
  void GetItem(int32_t col, int32_t row, IExcelCell** out) override {
    *out = nullptr;
    if (col < 0 || row < 0)
      throw Exception("单元格位置无效：(" + std::to_string(col) + ", " + std::to_string(row) + ")");
    ComPtr<IExcelCell>(MakeObject<TExcelCell>(sheet_, col, row).get()).copy_to(out);
  }

 private:
  ComPtr<TExcelSheet> sheet_;
};

class TExcelSheets final : public TInterfacedImpl<IExcelSheets> {
 public:
  explicit TExcelSheets(std::vector<ComPtr<TExcelSheet>> sheets) : sheets_(std::move(sheets)) {}
  void GetItem(int32_t index, IExcelSheet** out) override {
    *out = nullptr;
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

}  // namespace

// ---- TExcelSheet ----

TExcelValue TExcelSheet::Value(int32_t col, int32_t row) const {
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
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v.number);
  return ToWide(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
}

TExcelRow& TExcelSheet::RowAt(int32_t row) {
  if (row >= RowCount()) rows_.resize(static_cast<size_t>(row) + 1);
  return rows_[static_cast<size_t>(row)];
}

void TExcelSheet::Put(int32_t col, int32_t row, TExcelValue value) {
  if (value.kind == TExcelValue::Kind::Empty) {
    if (row < RowCount()) rows_[static_cast<size_t>(row)].cells.erase(col);
    return;
  }
  RowAt(row).cells[col] = std::move(value);
}

void TExcelSheet::SetBold(int32_t row, bool bold) { RowAt(row).bold = bold; }

void TExcelSheet::GetCells(IExcelCells** out) {
  ComPtr<IExcelCells>(MakeObject<TExcelCells>(ComPtr<TExcelSheet>(this)).get()).copy_to(out);
}

void TExcelSheet::InsertRows(int32_t row, int32_t count) {
  if (row < 0 || count < 0) throw Exception("插入行参数无效：" + std::to_string(row) + ", " + std::to_string(count));
  if (row >= RowCount()) return;  // the rows there are empty already
  rows_.insert(rows_.begin() + row, static_cast<size_t>(count), TExcelRow{});
}

void TExcelSheet::DeleteRows(int32_t fromRow, int32_t toRow) {
  if (fromRow < 0 || toRow < fromRow)
    throw Exception("删除行参数无效：" + std::to_string(fromRow) + ", " + std::to_string(toRow));
  if (fromRow >= RowCount()) return;
  const int32_t end = std::min(toRow, RowCount());
  rows_.erase(rows_.begin() + fromRow, rows_.begin() + end);
}

// ---- TExcelService ----

std::string TExcelService::TemplateFolder() { return std::string(TW_SOURCE_DIR) + "/refhost/templates/"; }

std::string TExcelService::TemplateFileFor(const std::string& requested) {
  const size_t slash = requested.find_last_of('/');
  const size_t dot = requested.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? requested.substr(0, dot) : requested) + ".json";
}

std::vector<ComPtr<TExcelSheet>> TExcelService::LoadTemplate(const std::string& path) {
  const std::string content = ReadWholeFile(path);
  ComPtr<ISuperObject> json = ParseJson(std::string_view(content));
  if (!json || json->DataType() != TJsonType::Object) Malformed(path, "不是JSON对象");
  ComPtr<ISuperObject> sheets = json->Get(u"sheets");
  if (!sheets || sheets->DataType() != TJsonType::Array || sheets->Length() == 0) Malformed(path, "没有sheets");
  std::vector<ComPtr<TExcelSheet>> result;
  std::set<WideString> names;
  for (int32_t s = 0; s < sheets->Length(); ++s) {
    ComPtr<ISuperObject> desc = sheets->At(s);
    const std::string where = "第" + std::to_string(s) + "张表";
    if (!desc || desc->DataType() != TJsonType::Object) Malformed(path, where + "不是对象");
    ComPtr<ISuperObject> name = desc->Get(u"name");
    const WideString sheetName = name && name->DataType() == TJsonType::String ? name->AsString() : WideString();
    if (!ValidSheetName(sheetName) || !names.insert(UpperCase(sheetName)).second) Malformed(path, where + "的名称无效");
    auto sheet = MakeObject<TExcelSheet>(sheetName);
    if (ComPtr<ISuperObject> widths = desc->Get(u"columnWidths"); widths && widths->DataType() != TJsonType::Null) {
      if (widths->DataType() != TJsonType::Array) Malformed(path, where + "的columnWidths不是数组");
      std::vector<double> w;
      for (int32_t i = 0; i < widths->Length(); ++i) w.push_back(widths->At(i)->AsDouble());
      sheet->SetColumnWidths(std::move(w));
    }
    if (ComPtr<ISuperObject> bold = desc->Get(u"boldRows"); bold && bold->DataType() != TJsonType::Null) {
      if (bold->DataType() != TJsonType::Array) Malformed(path, where + "的boldRows不是数组");
      for (int32_t i = 0; i < bold->Length(); ++i) {
        const int64_t r = bold->At(i)->AsInteger();
        if (r < 1 || r > 1048576) Malformed(path, where + "的boldRows行号无效");
        sheet->SetBold(static_cast<int32_t>(r - 1), true);
      }
    }
    ComPtr<ISuperObject> cells = desc->Get(u"cells");
    if (cells && cells->DataType() != TJsonType::Null) {
      if (cells->DataType() != TJsonType::Object) Malformed(path, where + "的cells不是对象");
      for (int32_t i = 0; i < cells->MemberCount(); ++i) {
        const WideString cellName = cells->MemberName(i);
        int32_t col = 0, row = 0;
        if (!ParseCellName(cellName, col, row)) Malformed(path, where + "的单元格名称无效：" + ToAnsi(cellName));
        ComPtr<ISuperObject> v = cells->Get(cellName);
        if (v && v->DataType() == TJsonType::Number) {
          sheet->Put(col, row, {TExcelValue::Kind::Number, WideString(), v->AsDouble()});
        } else if (v && v->DataType() == TJsonType::String) {
          sheet->Put(col, row, {TExcelValue::Kind::Text, v->AsString(), 0});
        } else {
          Malformed(path, where + "的单元格" + ToAnsi(cellName) + "既非文本也非数字");
        }
      }
    }
    result.push_back(sheet);
  }
  return result;
}

void TExcelService::GetActiveSheet(IExcelSheet** out) {
  *out = nullptr;
  if (IsOpen()) ComPtr<IExcelSheet>(sheets_.front().get()).copy_to(out);
}

void TExcelService::GetSheets(IExcelSheets** out) {
  *out = nullptr;
  if (IsOpen()) ComPtr<IExcelSheets>(MakeObject<TExcelSheets>(sheets_).get()).copy_to(out);
}

void TExcelService::Reset() {
  ++resets_;
  sheets_.clear();
}

void TExcelService::OpenFile(const WideString& fileName) {
  ++opens_;
  sheets_.clear();
  try {
    if (fileName.empty()) throw Exception(u"无法打开模板文件：未指明文件名");
    const std::string requested = ToAnsi(fileName);
    const std::string description = TemplateFileFor(requested);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(description, ignored)) throw Exception("无法打开模板文件：" + requested);
    sheets_ = LoadTemplate(description);
  } catch (const Exception&) {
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
  lxw_format* plain = workbook_add_format(book);
  format_set_text_wrap(plain);
  format_set_align(plain, LXW_ALIGN_VERTICAL_CENTER);
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  format_set_text_wrap(bold);
  format_set_align(bold, LXW_ALIGN_VERTICAL_CENTER);
  lxw_format* amount = workbook_add_format(book);
  format_set_num_format(amount, "#,##0.00##");
  format_set_align(amount, LXW_ALIGN_VERTICAL_CENTER);
  for (const ComPtr<TExcelSheet>& sheet : sheets_) {
    lxw_worksheet* ws = workbook_add_worksheet(book, ToAnsi(sheet->Name()).c_str());
    if (!ws) continue;  // names were checked when the template was read
    const auto& widths = sheet->ColumnWidths();
    for (size_t c = 0; c < widths.size(); ++c)
      worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
    const auto& rows = sheet->Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
      for (const auto& [c, v] : rows[r].cells) {
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        if (v.kind == TExcelValue::Kind::Number) {
          worksheet_write_number(ws, row, col, v.number, amount);
        } else if (v.kind == TExcelValue::Kind::Text) {
          worksheet_write_string(ws, row, col, ToAnsi(v.text).c_str(), rows[r].bold ? bold : plain);
        }
      }
    }
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace tarnwick::refhost
