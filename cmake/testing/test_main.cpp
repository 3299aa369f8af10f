// main of the test programs that need no set-up of their own.
#include <gtest/gtest.h>

#include "test_selection.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const int code = ostrel_test::SelectTestsByFile(&argc, argv); code >= 0) return code;
  return ostrel_test::RunTestsAndCheckLeaks();
}
