// The desktop keyring: on the private bus of scripts/db-keyring-session the password
// goes there unasked; with no bus answering the user is asked, and here chooses the
// private file.
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

#include "db_password.h"

namespace {

TEST(DbKeyringTest, ThePasswordGoesToTheKeyringWhenOneAnswersElseToTheFile) {
  const bool keyring = std::getenv("KX_DB_KEYRING") != nullptr;
  QTemporaryDir folder;
  QStringList asked;
  DbPasswordStore store(std::make_unique<KeychainSecretStore>(QStringLiteral("Kestrix")),
                        std::make_unique<FileSecretStore>(folder.path()), [&](const QString& file) {
                          asked << file;
                          return PasswordKeeping::kFile;
                        });
  const QString key = DbPasswordKey(QStringLiteral("PostgreSQL Unicode"), QStringLiteral("/tmp/s:54329"),
                                    QStringLiteral("postgres"), QStringLiteral("DIMAGE"));
  const std::optional<QString> value = store.Save(key, QStringLiteral("kr-Secret"));
  ASSERT_EQ(value, keyring ? QStringLiteral("keychain:1") : QStringLiteral("file:1"));
  EXPECT_EQ(asked, keyring ? QStringList() : QStringList{folder.filePath(QStringLiteral("db-secret"))});
  EXPECT_EQ(QFile::exists(folder.filePath(QStringLiteral("db-secret"))), !keyring);
  EXPECT_EQ(store.Load(key, *value), QStringLiteral("kr-Secret"));
  EXPECT_EQ(store.Load(QStringLiteral("other"), *value), QString());
  if (keyring) {
    // A second save of the same key replaces the entry.
    ASSERT_EQ(store.Save(key, QStringLiteral("kr-Second")), QStringLiteral("keychain:1"));
    EXPECT_EQ(store.Load(key, QStringLiteral("keychain:1")), QStringLiteral("kr-Second"));
  }
}

}  // namespace
