// The host program's data folder: found beside the program as installed or in a build tree,
// named by the environment or an option ahead of the lookup.
#include "rh_DataDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tarnwick::refhost {
namespace {

namespace fs = std::filesystem;

class DataDir : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tw-datadir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override {
    SetDataFolder("");
    unsetenv(kDataDirVariable);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // A prefix with the installed layout: bin/ and share/tarnwick/schema.sql.
  void Install(const fs::path& prefix) {
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/tarnwick");
    std::ofstream(prefix / "share/tarnwick/schema.sql") << "-- schema\n";
  }
  fs::path root;
};

TEST_F(DataDir, FoundBesideTheProgramAsInstalledOrFromAFolderBelowTheBuildTree) {
  Install(root / "usr");
  EXPECT_EQ(FindDataFolder((root / "usr/bin").string()), (root / "usr/share/tarnwick/").string());
  // A test program deeper in a build tree finds the tree's own data folder.
  fs::create_directories(root / "usr/tests/module");
  EXPECT_EQ(FindDataFolder((root / "usr/tests/module").string()), (root / "usr/share/tarnwick/").string());
  // A folder without the schema is no data folder; nothing above it holds one either.
  fs::create_directories(root / "other/share/tarnwick/templates");
  fs::create_directories(root / "other/bin");
  EXPECT_EQ(FindDataFolder((root / "other/bin").string()).rfind(root.string(), 0), std::string::npos);
  EXPECT_EQ(FindDataFolder(""), "");
}

TEST_F(DataDir, AnOptionGoesBeforeTheEnvironmentAndTheEnvironmentBeforeTheLookup) {
  const std::string found = DataFolder();
  EXPECT_TRUE(fs::exists(found + "schema.sql")) << found;
  EXPECT_TRUE(fs::exists(found + "templates")) << found;
  setenv(kDataDirVariable, (root / "env").c_str(), 1);
  EXPECT_EQ(DataFolder(), (root / "env/").string());
  SetDataFolder((root / "given").string());
  EXPECT_EQ(DataFolder(), (root / "given/").string());
  SetDataFolder("");
  unsetenv(kDataDirVariable);
  EXPECT_EQ(DataFolder(), found);
}

}  // namespace
}  // namespace tarnwick::refhost
