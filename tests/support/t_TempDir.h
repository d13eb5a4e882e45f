// A folder of a test's own under the temporary directory, removed with everything in it when
// the object goes, so that a run leaves nothing behind (a test that fails included).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tarnwick::testing_support {

class TTempDir {
 public:
  // Made under ::testing::TempDir() (TEST_TMPDIR, else /tmp) as "tarnwick-test-XXXXXX".
  TTempDir() {
    std::string pattern = ::testing::TempDir() + "tarnwick-test-XXXXXX";
    if (mkdtemp(pattern.data())) {
      path_ = pattern;
    } else {
      ADD_FAILURE() << "cannot make a temporary folder " << pattern;
    }
  }
  ~TTempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of `name` inside the folder.
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Writes `content` as the file `name` inside the folder; its path.
  std::string Write(std::string_view name, std::string_view content) const {
    const std::string path = File(name);
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) ADD_FAILURE() << "cannot write " << path;
    return path;
  }

 private:
  std::string path_;
};

}  // namespace tarnwick::testing_support
