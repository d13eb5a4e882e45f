#include "rh_Excel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../src/platform/p_Exceptions.h"
#include "rh_Host.h"

namespace tarnwick::refhost {
namespace {

namespace fs = std::filesystem;

class ExcelServiceTest : public ::testing::Test {
 protected:
  ExcelServiceTest() {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tw_rhexcel_XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  ~ExcelServiceTest() override {
    // The overload taking an error code does not report a failed removal by throwing, which
    // matters inside a destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A template description `content` under the name the library would ask for, `stem`.xls.
  std::string Template(const std::string& stem, const std::string& content) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the service can read it. No .xls file is written.
    std::ofstream(dir_ + "/" + stem + ".json", std::ios::binary) << content;
    return dir_ + "/" + stem + ".xls";
  }

  // Returns the exception's message, or "opened" when nothing was raised. A service set to fail
  // quietly also ends in "opened", so callers must ask IsOpen to learn whether a workbook is
  // there.
  static std::string OpenFailure(TExcelService& excel, const std::string& file) {
    try {
      excel.OpenFile(ToWide(file));
    } catch (const Exception& e) {
      return ToAnsi(e.Message());
    }
    return "opened";
  }

  // Column 0 of rows 0 to `rows` - 1 of the active sheet, as one text ("" for an empty cell).
  static std::string Column0(TExcelService& excel, int32_t rows) {
    std::string out;
    // Text takes the column first and the row second. The comma precedes every row but the first,
    // so seven rows always give six commas, and empty cells stay visible as gaps.
    for (int32_t r = 0; r < rows; ++r) out += (r ? "," : "") + ToAnsi(excel.Sheets().front()->Text(0, r));
    return out;
  }

  std::string dir_;
};

TEST_F(ExcelServiceTest, RowsInsertedAndDeletedMoveTheRowsBelow) {
  const std::string file = Template(
      "rows", R"({"sheets": [{"name": "S", "cells": {"A1": "a", "A2": "b", "A3": "c", "A4": "d", "B4": 4}}]})");
  // The second number is a count for an insertion but an exclusive end for a deletion: insert 1, 2
  // adds two rows at row 1, while delete 1, 3 removes rows 1 and 2.
  const struct {
    bool insert;
    int32_t first, second;
    const char* column0;                       // rows 0 to 6 afterwards
  } kCases[] = {{true, 1, 2, "a,,,b,c,d,"},    // two rows at row 1
                {true, 4, 3, "a,b,c,d,,,"},    // at the end: nothing to move
                {true, 2, 0, "a,b,c,d,,,"},    // no rows
                {false, 1, 3, "a,d,,,,,"},     // rows 1 and 2 removed: row 3 stands at 1
                {false, 2, 10, "a,b,,,,,"},    // past the last filled row
                {false, 6, 8, "a,b,c,d,,,"},   // nothing there
                {false, 1, 1, "a,b,c,d,,,"}};  // an empty range
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.insert ? "insert " : "delete ") + std::to_string(c.first) + ", " +
                 std::to_string(c.second));
    // Opening the description afresh for each case keeps the edits of the previous case out of
    // this one.
    auto excel = MakeObject<TExcelService>();
    excel->OpenFile(ToWide(file));
    ComPtr<IExcelSheet> sheet;
    excel->GetActiveSheet(sheet.put());
    if (c.insert) {
      sheet->InsertRows(c.first, c.second);
    } else {
      sheet->DeleteRows(c.first, c.second);
    }
    EXPECT_EQ(Column0(*excel, 7), c.column0);
  }
  // A whole row moves: its number cell goes with it.
  auto excel = MakeObject<TExcelService>();
  excel->OpenFile(ToWide(file));
  ComPtr<IExcelSheet> sheet;
  excel->GetActiveSheet(sheet.put());
  sheet->DeleteRows(0, 2);
  // B4 is column 1, row 3 counted from zero. With rows 0 and 1 gone it stands at row 1.
  EXPECT_EQ(excel->Sheets().front()->Value(1, 1).number, 4.0);
  EXPECT_THROW(sheet->InsertRows(-1, 1), Exception);
  // An end before the start raises, whereas an empty range such as 1, 1 above is accepted and does
  // nothing.
  EXPECT_THROW(sheet->DeleteRows(3, 2), Exception);
}

// The merges of a sheet as a spreadsheet names them, in order.
std::set<std::string> MergeNames(const TExcelSheet& sheet) {
  const auto cell = [](int32_t col, int32_t row) {
    return std::string(1, static_cast<char>('A' + col)) + std::to_string(row + 1);
  };
  std::set<std::string> names;
  for (const TExcelRange& m : sheet.Merges())
    names.insert(cell(m.firstCol, m.firstRow) + ":" + cell(m.lastCol, m.lastRow));
  return names;
}

// A list's rows as the library grows and shrinks them: inserted before the last prepared row,
// the unused ones removed. The table's look goes with its rows.
TEST_F(ExcelServiceTest, InsertedRowsLookLikeTheRowAboveAndMergesMoveWithTheirRows) {
  auto excel = MakeObject<TExcelService>();
  // Row 1 a title, rows 2 and 3 the prepared list rows, row 4 a hidden marker, row 5 the
  // declaration that repeats on every page; column D one merge down the list.
  excel->OpenFile(ToWide(Template("look", R"({"sheets": [{"name": "S", "rowHeights": {"2:3": 30},
      "merges": ["A1:C1", "A5:C5", "D2:D4"], "rowMerges": ["B2:C3"], "borders": ["A2:C3"], "hiddenRows": [4],
      "page": {"repeatRows": "5:5"}, "cells": {"A1": "t", "A4": "以下为表尾", "A5": "声明"}}]})")));
  ComPtr<IExcelSheet> sheet;
  excel->GetActiveSheet(sheet.put());
  const TExcelSheet& s = *excel->Sheets().front();
  sheet->InsertRows(2, 2);
  EXPECT_EQ(MergeNames(s), (std::set<std::string>{"A1:C1", "B2:C2", "B3:C3", "B4:C4", "B5:C5", "D2:D6", "A7:C7"}));
  for (int32_t r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(s.Rows()[static_cast<size_t>(r)].height, 30);
    EXPECT_EQ(s.Rows()[static_cast<size_t>(r)].styles, (std::map<int32_t, uint8_t>{{0, 1}, {1, 1}, {2, 1}}));
  }
  EXPECT_TRUE(s.Rows()[5].hidden);
  EXPECT_EQ(ToAnsi(s.Text(0, 5)), "以下为表尾");
  EXPECT_EQ(s.Page().repeatFirst, 6);
  TExcelRange area{};
  ASSERT_TRUE(s.PrintArea(area));
  EXPECT_EQ(area, (TExcelRange{0, 0, 6, 3}));
  // All four list rows removed: their merges go, the one down the list shrinks to a cell and
  // goes too, the rows below move up.
  sheet->DeleteRows(1, 5);
  EXPECT_EQ(MergeNames(s), (std::set<std::string>{"A1:C1", "A3:C3"}));
  EXPECT_TRUE(s.Rows()[1].hidden);
  EXPECT_EQ(s.Page().repeatFirst, 2);
  EXPECT_EQ(s.Page().repeatLast, 2);
  EXPECT_EQ(ToAnsi(s.Text(0, 2)), "声明");
}

TEST_F(ExcelServiceTest, CellsTakeTextsAndNumbersAtColumnAndRow) {
  auto excel = MakeObject<TExcelService>();
  excel->OpenFile(
      ToWide(Template("cells", R"({"sheets": [{"name": "Main"}, {"name": "Second", "cells": {"C2": "x"}}]})")));
  ComPtr<IExcelSheets> sheets;
  excel->GetSheets(sheets.put());
  ComPtr<IExcelSheet> second, none;
  sheets->GetItem(1, second.put());
  // An index past the last sheet leaves the pointer null and raises nothing, unlike the negative
  // cell position at the end of this test.
  sheets->GetItem(2, none.put());
  ASSERT_TRUE(second);
  EXPECT_FALSE(none);
  ComPtr<IExcelCells> cells;
  second->GetCells(cells.put());
  ComPtr<IExcelCell> cell;
  cells->GetItem(3, 1, cell.put());
  cell->SetNumber(1234.56);
  // Column 2, row 1 is the cell C2 that the description filled with "x", so the emptying below has
  // something to remove.
  cells->GetItem(2, 1, cell.put());
  cell->SetValue(u"");  // an empty text empties the cell
  cells->GetItem(0, 4, cell.put());
  cell->SetValue(u"文本");
  // Reading from the service's own second sheet shows that the cell objects write through to the
  // workbook and do not hold values of their own.
  const TExcelSheet& s = *excel->Sheets()[1];
  EXPECT_EQ(s.Value(3, 1).kind, TExcelValue::Kind::Number);
  EXPECT_EQ(s.Value(3, 1).number, 1234.56);
  EXPECT_EQ(s.Value(2, 1).kind, TExcelValue::Kind::Empty);
  EXPECT_EQ(ToAnsi(s.Text(0, 4)), "文本");
  EXPECT_THROW(cells->GetItem(-1, 0, cell.put()), Exception);
}

TEST_F(ExcelServiceTest, ATemplateThatCannotBeReadLeavesNoWorkbookAndNothingToSave) {
  const struct {
    const char* name;
    const char* content;  // nullptr: no description at all
    const char* message;  // the start of the exception's message
  } kCases[] = {
      {"missing", nullptr, "无法打开模板文件："},
      {"notjson", "sheets", "模板文件格式错误："},
      {"nosheets", R"({"sheets": []})", "模板文件格式错误："},
      {"badname", R"({"sheets": [{"name": "a/b"}]})", "模板文件格式错误："},
      {"twice", R"({"sheets": [{"name": "A"}, {"name": "a"}]})", "模板文件格式错误："},
      {"badcell", R"({"sheets": [{"name": "A", "cells": {"1A": "x"}}]})", "模板文件格式错误："},
      {"badvalue", R"({"sheets": [{"name": "A", "cells": {"A1": true}}]})", "模板文件格式错误："},
      {"overlap", R"({"sheets": [{"name": "A", "merges": ["A1:B2", "B2:C3"]}]})", "模板文件格式错误："},
      {"inmerge", R"({"sheets": [{"name": "A", "merges": ["A1:C1"], "cells": {"B1": "x"}}]})", "模板文件格式错误："},
      {"badrange", R"({"sheets": [{"name": "A", "borders": ["C1:A1"]}]})", "模板文件格式错误："},
      {"badheight", R"({"sheets": [{"name": "A", "rowHeights": {"3:1": 20}}]})", "模板文件格式错误："}};
  auto excel = MakeObject<TExcelService>();
  // A service told to fail quietly raises nothing and leaves no workbook open all the same.
  for (const bool quietly : {false, true})
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (quietly ? ", quietly" : ""));
      excel->SetOpenFailsQuietly(quietly);
      excel->OpenFile(ToWide(Template("good", R"({"sheets": [{"name": "A"}]})")));
      const std::string file = c.content ? Template(c.name, c.content) : dir_ + "/" + c.name + ".xls";
      const std::string message = OpenFailure(*excel, file);
      if (quietly) {
        EXPECT_EQ(message, "opened");
      } else {
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
      }
      if (!c.content && !quietly) {
        EXPECT_EQ(message, c.message + file);  // the name the caller asked for
      }
      EXPECT_FALSE(excel->IsOpen());
      ComPtr<IExcelSheet> sheet;
      excel->GetActiveSheet(sheet.put());
      EXPECT_FALSE(sheet);
      const std::string target = dir_ + "/" + c.name + ".xlsx";
      EXPECT_FALSE(excel->SaveAs(ToWide(target)));
      EXPECT_FALSE(fs::exists(target));
    }
}

TEST_F(ExcelServiceTest, SavesAnOpenWorkbookAndResetClosesIt) {
  auto excel = MakeObject<TExcelService>();
  excel->OpenFile(ToWide(Template("save", R"({"sheets": [{"name": "A", "cells": {"A1": "x", "B2": 2}}]})")));
  const std::string target = dir_ + "/saved.xlsx";
  EXPECT_TRUE(excel->SaveAs(ToWide(target)));
  EXPECT_GT(fs::file_size(target), 0u);
  EXPECT_FALSE(excel->SaveAs(u""));
  // An unusable target is reported by the result, not by an exception.
  EXPECT_FALSE(excel->SaveAs(ToWide(dir_ + "/no/such/folder.xlsx")));
  excel->Reset();
  EXPECT_FALSE(excel->IsOpen());
  EXPECT_FALSE(excel->SaveAs(ToWide(dir_ + "/after_reset.xlsx")));
  EXPECT_FALSE(fs::exists(dir_ + "/after_reset.xlsx"));
}

// A workbook holds names and identity numbers: owner-only whatever the umask, a file it
// replaces included.
TEST_F(ExcelServiceTest, SavedWorkbooksAreOwnerOnlyWhateverTheUmask) {
  auto excel = MakeObject<TExcelService>();
  excel->OpenFile(ToWide(Template("save", R"({"sheets": [{"name": "A", "cells": {"A1": "x"}}]})")));
  const auto mode = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
  const std::string fresh = dir_ + "/fresh.xlsx", replaced = dir_ + "/replaced.xlsx";
  std::ofstream(replaced) << "an earlier export";
  fs::permissions(replaced,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  const mode_t umaskBefore = ::umask(0);
  EXPECT_TRUE(excel->SaveAs(ToWide(fresh)));
  EXPECT_TRUE(excel->SaveAs(ToWide(replaced)));
  ::umask(umaskBefore);
  for (const std::string& path : {fresh, replaced}) {
    EXPECT_EQ(mode(path), fs::perms::owner_read | fs::perms::owner_write) << path;
    EXPECT_GT(fs::file_size(path), 100u) << path;
  }
}

TEST(ExcelServiceInHost, EveryHostRegistersItsServiceUnderTheNameDefault) {
  TRefHost host;
  ComPtr<IInterface> found, made;
  host.Factory().FindNamedService(IExcelService::IID, u"Default", found.put());
  // The cast goes through IExcelService to pick the IInterface base being compared. A pointer
  // reached through another interface of the same object could hold a different address.
  EXPECT_EQ(found.get(), static_cast<IInterface*>(static_cast<IExcelService*>(&host.Excel())));
  ASSERT_TRUE(
      host.Factory().CreateNamedService(GuidToString(IExcelService::IID), IExcelService::IID, u"Default", made.put()));
  // Creating by name yields the very object that finding by name does, so state set on
  // host.Excel() is what the library sees.
  EXPECT_EQ(made.get(), found.get());
  EXPECT_EQ(host.Factory().Counters().FindNamedService, 1);  // the host's own registration is not counted
}

}  // namespace
}  // namespace tarnwick::refhost
