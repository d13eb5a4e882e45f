// tarnwick-host: loads the plug-in into the reference host, starts its services, lists the
// service classes they registered and stops them again.
//
//   tarnwick-host [--library PATH]
//
// Exit status 0 on success; 1 with a message on stderr when the library cannot be loaded;
// 2 for a bad command line.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "rh_Host.h"

using namespace tarnwick;
using namespace tarnwick::refhost;

namespace {

// The application window handle the host hands to the plug-in; any non-zero value will do
// on a platform without windows.
constexpr THandle kHostAppHandle = 0x00010001;

void Usage(std::FILE* to) { std::fprintf(to, "usage: tarnwick-host [--library PATH]\n"); }

std::string AbsolutePath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

}  // namespace

int main(int argc, char** argv) {
  std::string libraryPath = TW_LIBRARY_PATH;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc) {
      libraryPath = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage(stdout);
      return 0;
    } else {
      Usage(stderr);
      return 2;
    }
  }
  libraryPath = AbsolutePath(libraryPath);

  try {
    // The library first, so that the host goes away before the library is closed.
    TLibrary library(libraryPath);
    TRefHost host;
    host.Debugger().SetEchoToStderr(true);

    library.SetAppHandle(kHostAppHandle);
    library.ServicesInit(ToWide("SERVICEDLL=" + libraryPath));

    INamedClassList* list = TRefHost::ClassList();
    const int32_t count = list->GetCount();
    std::printf("Service classes registered by %s:\n", libraryPath.c_str());
    if (count == 0) std::printf("  (none registered)\n");
    for (int32_t i = 0; i < count; ++i) {
      WideString name;
      list->GetName(i, name);
      TClass cls = list->GetClass(i);
      std::printf("  %s  %s\n", ToAnsi(name).c_str(), cls ? ToAnsi(cls->ClassName()).c_str() : "(nil)");
    }

    library.ServicesFinal();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarnwick-host: %s\n", e.what());
    return 1;
  }
  return 0;
}
