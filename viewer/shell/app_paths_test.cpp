// The per-user files a pattern finds: plain files only, none without the folder.
#include "app_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace kestrix {
namespace {

// The listing is unsorted and its order depends on the file system, so results are compared as
// sets.
std::set<QString> AsSet(const QStringList& names) { return {names.begin(), names.end()}; }

TEST(AppDataFiles, PlainFilesMatchingThePattern) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(FindAppDataFiles(home.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix"),
                               QStringLiteral("*.docx"))
                  .isEmpty())
      << "no folder yet";
  const QString folder = home.path() + QStringLiteral("/Halvane/Kestrix");
  // A folder whose name matches the pattern must not be listed. Making it also makes the parent
  // that the files below are written to.
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/folder.docx")));
  // "notes.docx.bak" contains the extension, but a pattern has to match the whole name.
  for (const char* name : {"cells.docx", "report 2.docx", "table.xlsx", "notes.docx.bak"}) {
    QFile file(folder + QLatin1Char('/') + QString::fromUtf8(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const auto find = [&](const char* pattern) {
    return AsSet(FindAppDataFiles(home.path(), QStringLiteral("Halvane"), QStringLiteral("Kestrix"),
                                  QString::fromUtf8(pattern)));
  };
  EXPECT_EQ(find("*.docx"), (std::set<QString>{QStringLiteral("cells.docx"), QStringLiteral("report 2.docx")}));
  EXPECT_EQ(find("*.xlsx"), std::set<QString>{QStringLiteral("table.xlsx")});
  // Without the check for an empty home, the path would start at the root, as /Halvane/Kestrix.
  EXPECT_TRUE(FindAppDataFiles({}, QStringLiteral("Halvane"), QStringLiteral("Kestrix"), QStringLiteral("*")).isEmpty());
}

}  // namespace
}  // namespace kestrix
