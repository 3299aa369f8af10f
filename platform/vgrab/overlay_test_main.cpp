// main of the overlay tests: a QGuiApplication on the offscreen platform, so text is
// laid out with the pinned font as on the program's screens, and the settings file
// in a temporary folder.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>

#include "test_selection.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const int code = ostrel_test::SelectTestsByFile(&argc, argv); code >= 0) return code;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  QTemporaryDir settings;
  if (!settings.isValid()) return 2;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  return ostrel_test::RunTestsAndCheckLeaks();
}
