// Saved form workbooks read back by an independent reader: the cells a test expects are written
// to a file of expectations and tests/prepayment/check_workbook_cells.py checks them with
// openpyxl (Debian's interpreter, where the setup script installs it).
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
  const std::string command = "timeout 120 /usr/bin/python3 " TW_SOURCE_DIR
                              "/tests/prepayment/check_workbook_cells.py " +
                              expectations + " > " + dir + "/check.log 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream log(dir + "/check.log");
  const std::string report((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(status, 0) << report;
}

}  // namespace tarnwick::testing_support
