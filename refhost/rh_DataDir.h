#pragma once
// Where the host program finds what it ships beside its binary: the workbook templates
// (templates/), the database schema (schema.sql) and the sample agents (samples/).
//
// An installed program finds them in PREFIX/share/tarnwick/ beside PREFIX/bin/; a program in a
// build tree finds the build tree's share/tarnwick/, which links to the source tree. Nothing
// names the source tree in the binary, so an installed program runs anywhere.
#include <string>

namespace tarnwick::refhost {

// The environment variable that names the data folder, ahead of any lookup.
inline constexpr const char* kDataDirVariable = "TW_DATA_DIR";

// The folder of the running program (from /proc/self/exe), without a trailing slash; empty when
// the system does not say.
std::string ProgramFolder();

// The data folder found from a program folder: the nearest of it and its parents that holds
// share/tarnwick/schema.sql (the installed layout's data subfolder, in a build tree the same).
// Empty when none does.
std::string FindDataFolder(const std::string& programFolder);

// The data folder in use, ending with '/': the one given to SetDataFolder, else TW_DATA_DIR,
// else FindDataFolder(ProgramFolder()). When none is found, the installed layout's folder beside
// the program, so that the file that is then missing names where it was looked for.
std::string DataFolder();

// Names the data folder (an option of the program); an empty text returns to the lookup.
void SetDataFolder(const std::string& folder);

// The plug-in library the program loads by default: the installed one in PREFIX/lib/ beside
// PREFIX/bin/, else the one beside the program (a build tree), else the one this build made.
std::string PluginPath();

}  // namespace tarnwick::refhost
