// tarnwick-host: the reference host's command-line program (see rh_Cli.h and --help).
#include <cstdio>

#include "rh_Cli.h"

int main(int argc, char** argv) { return tarnwick::refhost::RunCommandLine(argc, argv, stdout, stderr); }
