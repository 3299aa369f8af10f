// Test main of the shell's widget tests: a QApplication as the program makes it,
// settings and standard paths in a temporary folder, the program's English table.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "test_selection.h"
#include "viewer_globals.h"
#include "xlate.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const int code = ostrel_test::SelectTestsByFile(&argc, argv); code >= 0) return code;
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  QTemporaryDir settings_dir;
  if (!settings_dir.isValid()) return 2;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_dir.path());
  if (!xlate_init(KX_SHELL_XLATE_DIR, "en")) return 2;
  ViewerGlobals globals;
  return ostrel_test::RunTestsAndCheckLeaks();
}
