/*
 * Settles at run time where the data folder and the plug-in library are, by probing the file
 * system from the running binary's own location. An explicitly set folder is the only state kept,
 * behind a mutex; everything else is looked up anew on each call. File system errors count as "not
 * found", so a lookup falls through to its next candidate.
 */
#include "rh_DataDir.h"

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <system_error>

// The install layout's folders relative to the prefix (GNUInstallDirs), given by the build.
#ifndef TW_INSTALL_DATADIR
#define TW_INSTALL_DATADIR "share/tarnwick"
#endif
#ifndef TW_INSTALL_LIBDIR
#define TW_INSTALL_LIBDIR "lib"
#endif
// The plug-in this build made, for a program that finds none beside it.
#ifndef TW_LIBRARY_PATH
#define TW_LIBRARY_PATH "libtarnwick.so"
#endif

namespace tarnwick::refhost {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPluginFile = "libtarnwick.so";

// Built on first use, so a static initializer elsewhere may already call in.
std::mutex& GivenMutex() {
  static std::mutex m;
  return m;
}
std::string& Given() {
  static std::string folder;
  return folder;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The error_code overload makes an unreadable path answer false instead of throwing.
bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

std::string ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string FindDataFolder(const std::string& programFolder) {
  if (programFolder.empty()) return {};
  // From /opt/x/bin it tries /opt/x/bin, /opt/x, /opt and /. The root is its own parent, which
  // ends the loop after it was tried.
  for (fs::path p = fs::path(programFolder).lexically_normal();; p = p.parent_path()) {
    const fs::path candidate = p / TW_INSTALL_DATADIR;
    if (IsFile(candidate / "schema.sql")) return WithSlash(candidate.string());
    if (p == p.parent_path() || p.empty()) return {};
  }
}

std::string DataFolder() {
  {
    const std::lock_guard<std::mutex> lock(GivenMutex());
    // The copy is made while the lock is held.
    if (!Given().empty()) return WithSlash(Given());
  }
  if (const char* env = getenv(kDataDirVariable); env && *env) return WithSlash(env);
  const std::string program = ProgramFolder();
  std::string found = FindDataFolder(program);
  if (!found.empty()) return found;
  return WithSlash((fs::path(program).parent_path() / TW_INSTALL_DATADIR).string());
}

void SetDataFolder(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(GivenMutex());
  Given() = folder;
}

std::string PluginPath() {
  const std::string program = ProgramFolder();
  if (!program.empty()) {
    const fs::path installed = fs::path(program).parent_path() / TW_INSTALL_LIBDIR / kPluginFile;
    if (IsFile(installed)) return installed.lexically_normal().string();
    const fs::path beside = fs::path(program) / kPluginFile;
    if (IsFile(beside)) return beside.string();
  }
  // Returned without checking that the file exists.
  return TW_LIBRARY_PATH;
}

}  // namespace tarnwick::refhost
