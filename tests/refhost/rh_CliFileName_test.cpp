#include <gtest/gtest.h>

#include "rh_CliImpl.h"

namespace tarnwick::refhost::cli {
namespace {

// A workbook's name is made of texts from the data; none of them may take it out of its folder.
TEST(CliFileName, ATextFromTheDataStaysOnePartOfTheName) {
  const struct {
    const char* given;
    const char* part;
  } cases[] = {
      {"G001", "G001"},
      {"2024-01-01", "2024-01-01"},
      {"../../etc/passwd", "______etc_passwd"},
      {"a/b\\c", "a_b_c"},
      {"x\ny\tz", "x_y_z"},
      {" .hidden", "__hidden"},
      {"赵建国", "赵建国"},
      {"", "_"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.given), c.part) << c.given;
}

}  // namespace
}  // namespace tarnwick::refhost::cli
