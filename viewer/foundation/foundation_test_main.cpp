// Test main of the widget tests: a QApplication as the program makes it (Fusion,
// DejaVu Sans 9 pt), settings and standard paths in a temporary folder, and the
// program's globals, and the English and test language tables.
#include <QApplication>
#include <QFont>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleFactory>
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
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  QTemporaryDir settingsDir;
  if (!settingsDir.isValid()) return 2;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
  if (!xlate_init(KX_XLATE_TEST_DIR, "en")) return 2;
  ViewerGlobals globals;
  return ostrel_test::RunTestsAndCheckLeaks();
}
