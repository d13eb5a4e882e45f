// The command-line program tarnwick-host: the reference host as a user of the desktop client
// drives it. It loads the plug-in, fills the host's services from a sample's fixture folder,
// opens the database file (created with the host's schema when missing) and runs, in the order
// given, the operations of the prepayment declaration of one period and of the annual
// declaration of one year, each on the declaration it holds, and those of the holdings report.
// It reaches the library only through its five exports and the service interfaces.
//
// Every operation that fails prints the library's message (or, where the library left none,
// the host's own text naming the operation) on stderr and ends the program with exit status 1.
#pragma once

#include <cstdio>

namespace tarnwick::refhost {

// Runs the program on its command line; answers the exit status: 0 on success, 1 when an
// operation or the start-up failed, 2 for a bad command line. Normal output goes to `out`,
// messages and the progress bar to `err`.
int RunCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace tarnwick::refhost
