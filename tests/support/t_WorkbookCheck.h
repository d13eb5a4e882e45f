// Saved form workbooks read back by an independent reader: the cells a test expects are written
// to a file of expectations and tests/prepayment/check_workbook_cells.py checks them with
// openpyxl (Debian's interpreter, where the setup script installs it); how the sheets print,
// the same way by tests/prepayment/check_workbook_layout.py.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/p_String.h"

namespace tarnwick::testing_support {

// A cell the saved workbook must hold: a text, a number, or nothing.
struct TCell {
  int32_t sheet, col, row;
  std::variant<std::monostate, WideString, double> value;
};

// A sheet that must hold exactly `count` filled cells: beside the cells expected of it, nothing
// else is on it.
struct TFilledCells {
  int32_t sheet, count;
};

// What one saved file must hold.
struct TSavedFile {
  std::string file;
  std::vector<TCell> cells;
  std::vector<TFilledCells> filled{};
};

inline std::string JsonText(const WideString& text) {
  std::string out = "\"";
  for (char c : ToAnsi(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// How a sheet of a saved file must print (see tests/prepayment/check_workbook_layout.py): its
// orientation, the rows repeated on every page ("" for none), merged ranges it must hold and
// ranges with lines around every cell ("A8:G34"). The font, the room of every text, the markers
// kept out of print and the written cells at the top-left of their merges are checked on every
// sheet named.
struct TSheetLayout {
  std::string file;
  int32_t sheet;
  bool landscape;
  std::string repeatRows;
  std::vector<std::string> merges;
  std::vector<std::string> boxed;
};

inline constexpr char kFormFont[] = "Noto Sans CJK SC";

// "A11:D11": a range of the columns `from` and `to` on one spreadsheet row (from 1).
inline std::string RowRange(char from, char to, int32_t row) {
  return std::string(1, from) + std::to_string(row) + ":" + std::string(1, to) + std::to_string(row);
}

// Runs `script` of tests/prepayment on `expectations`; the test fails, showing its report, when
// the script finds a mismatch. Run without writing bytecode: the scripts share a module beside
// them, which would leave its compiled form in the source tree.
inline void RunWorkbookCheck(const std::string& dir, const char* script, const std::string& expectations) {
  const std::string log = expectations + ".log";
  const std::string command = "timeout 120 /usr/bin/python3 -B " TW_SOURCE_DIR "/tests/prepayment/" +
                              std::string(script) + " " + expectations + " > " + log + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(log);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 0) << report << " (in " << dir << ")";
}

// Runs the openpyxl check of the layout of each sheet; the test fails on any mismatch.
inline void ExpectSavedLayout(const std::string& dir, const std::vector<TSheetLayout>& sheets) {
  const std::string expectations = dir + "/layout.json";
  {
    std::ofstream out(expectations);
    const auto texts = [&](const std::vector<std::string>& list) {
      out << "[";
      for (size_t i = 0; i < list.size(); ++i) out << (i ? ", " : "") << JsonText(ToWide(list[i]));
      out << "]";
    };
    out << "[\n";
    for (size_t i = 0; i < sheets.size(); ++i) {
      const TSheetLayout& s = sheets[i];
      out << (i ? ",\n" : "") << "{\"file\": " << JsonText(ToWide(s.file)) << ", \"sheet\": " << s.sheet
          << ", \"font\": \"" << kFormFont << "\", \"landscape\": " << (s.landscape ? "true" : "false")
          << ", \"repeatRows\": " << (s.repeatRows.empty() ? "null" : JsonText(ToWide(s.repeatRows)))
          << ", \"merges\": ";
      texts(s.merges);
      out << ", \"boxed\": ";
      texts(s.boxed);
      out << "}";
    }
    out << "\n]\n";
  }
  RunWorkbookCheck(dir, "check_workbook_layout.py", expectations);
}

// Runs the openpyxl check on the cells expected in each file; the test fails on any mismatch.
inline void ExpectSavedCells(const std::string& dir, const std::vector<TSavedFile>& files) {
  const std::string expectations = dir + "/expected.json";
  {
    std::ofstream out(expectations);
    out << "[\n";
    bool first = true;
    const auto next = [&] {
      out << (first ? "" : ",\n");
      first = false;
    };
    for (const TSavedFile& f : files) {
      for (const TCell& c : f.cells) {
        next();
        out << "{\"file\": " << JsonText(ToWide(f.file)) << ", \"sheet\": " << c.sheet << ", \"col\": " << c.col
            << ", \"row\": " << c.row;
        if (const auto* text = std::get_if<WideString>(&c.value)) out << ", \"text\": " << JsonText(*text);
        if (const auto* number = std::get_if<double>(&c.value))
          out << ", \"number\": " << std::setprecision(17) << *number;
        out << "}";
      }
      for (const TFilledCells& s : f.filled) {
        next();
        out << "{\"file\": " << JsonText(ToWide(f.file)) << ", \"sheet\": " << s.sheet
            << ", \"filledCells\": " << s.count << "}";
      }
    }
    out << "\n]\n";
  }
  RunWorkbookCheck(dir, "check_workbook_cells.py", expectations);
}

}  // namespace tarnwick::testing_support
