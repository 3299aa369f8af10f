// Test programs that hold the cases of several source files run, per CTest entry,
// only the cases written in that entry's files.
#pragma once

namespace ostrel_test {

// Call right after ::testing::InitGoogleTest. Takes from argv:
//   --ostrel_test_files=<file>,<file>...   run only the cases defined in these files;
//   --ostrel_check_test_files=<manifest>   check the program's registration and exit.
// The manifest has one line per CTest entry, "<entry>|<file>|<file>...": every case
// of the program must belong to some entry, and every entry must select a case.
// Returns -1 when the tests should run, otherwise the exit code for main.
int SelectTestsByFile(int* argc, char** argv);

}  // namespace ostrel_test
