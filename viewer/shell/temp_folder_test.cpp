#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kestrix {
namespace {

void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
}

TEST(InstanceTempFolder, ExitRemovesOnlyItsOwnFolder) {
  QTemporaryDir root;
  auto first = std::make_unique<InstanceTempFolder>(root.path(), QStringLiteral("Kestrix"));
  auto second = std::make_unique<InstanceTempFolder>(root.path(), QStringLiteral("Kestrix"));
  ASSERT_TRUE(first->IsValid() && second->IsValid());
  EXPECT_NE(first->Path(), second->Path());
  EXPECT_TRUE(first->Path().startsWith(root.path() + QStringLiteral("/Kestrix/")));
  Touch(first->MakeTempFolderPath(QStringLiteral("a.tif")));
  Touch(second->MakeTempFolderPath(QStringLiteral("b.tif")));
  const QString first_path = first->Path();
  const QString second_file = second->MakeTempFolderPath(QStringLiteral("b.tif"));
  first.reset();
  EXPECT_FALSE(QDir(first_path).exists());
  EXPECT_TRUE(QFile::exists(second_file));  // the other instance keeps its files
}

TEST(InstanceTempFolder, StartUpRemovesFoldersOfInstancesThatNoLongerRun) {
  QTemporaryDir root;
  const QString product = root.filePath(QStringLiteral("Kestrix"));
  // Left by a crashed instance: no lock file, and a lock naming a process that is gone.
  QDir().mkpath(product + QStringLiteral("/instance-crashed"));
  Touch(product + QStringLiteral("/instance-crashed/left.tif"));
  QDir().mkpath(product + QStringLiteral("/instance-dead"));
  {
    QFile lock(product + QStringLiteral("/instance-dead/") + QLatin1String(kInstanceLockName));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("999999999\nkestrix\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  }
  InstanceTempFolder running(root.path(), QStringLiteral("Kestrix"));
  ASSERT_TRUE(running.IsValid());
  InstanceTempFolder later(root.path(), QStringLiteral("Kestrix"));
  ASSERT_TRUE(later.IsValid());
  EXPECT_FALSE(QDir(product + QStringLiteral("/instance-crashed")).exists());
  EXPECT_FALSE(QDir(product + QStringLiteral("/instance-dead")).exists());
  EXPECT_TRUE(QDir(running.Path()).exists());  // a running instance's folder stays
}

}  // namespace
}  // namespace kestrix
