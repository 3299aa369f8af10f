// Test programs that hold the cases of several source files run, per CTest entry,
// only the cases written in that entry's files.
#pragma once

namespace ostrel_test {

// Call right after ::testing::InitGoogleTest. Takes from argv:
//   --ostrel_test_files=<file>,<file>...   run only the cases defined in these files
//                                          (paths from the top of the source tree);
//   --ostrel_check_test_files=<manifest>   check the program's registration and exit.
// The manifest has one line per CTest entry, "<entry>|<file>|<file>...": every case
// of the program must belong to some entry, and every entry must select a case.
// Returns -1 when the tests should run, otherwise the exit code for main.
int SelectTestsByFile(int* argc, char** argv);

// RUN_ALL_TESTS, then, in sanitizer builds, the leak check at once, while every
// thread of the program still stands still: the end-of-process check can meet a
// library's thread (Qt's bus thread) half-way through exiting, and the checker's
// own tracer then crashes.
int RunTestsAndCheckLeaks();
// The leak check alone, for mains with clean-up of their own after the tests.
void CheckLeaksNow();

}  // namespace ostrel_test
