// main of the password tests: a QCoreApplication, whose event loop the keyring's
// answers arrive on.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "test_selection.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const int code = ostrel_test::SelectTestsByFile(&argc, argv); code >= 0) return code;
  QCoreApplication app(argc, argv);
  return ostrel_test::RunTestsAndCheckLeaks();
}
