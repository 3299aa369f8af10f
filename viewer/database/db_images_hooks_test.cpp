// The views' database hooks on an SQLite database: Insert is off until a database is
// connected, the pictures become one record with their keys, and an edited picture is
// written back under its key.
#include <gtest/gtest.h>

#include "db_images_hooks.h"
#include "db_records.h"
#include "db_test_backend.h"
#include "view/view_services.h"

namespace {

class DbViewHooksTest : public DbBackendTest {
 protected:
  void SetUp() override {
    DbBackendTest::SetUp();
    if (!Ready()) return;
    AddFixedDbColumns(columns_, QStringLiteral("ID"), QStringLiteral("Time"), QStringLiteral("Images"));
    CreateDbSchema(*connection_, dialect_, columns_);
    context_ = {connection_.get(), dialect_, &columns_,
                {[this](const QString& m) { errors_.push_back(m); }, {}},
                [](const std::vector<DbColumn>&) { return std::vector<DbFieldValue>{}; }, {}, {}};
    InstallDatabaseViewHooks(services_, [this]() -> const DbInsertContext* { return connected_ ? &context_ : nullptr; });
  }

  int64_t StoredImages() { return QueryDbCount(*connection_, {"SELECT COUNT(CID) FROM TBIMGTX", {}}); }

  std::vector<DbColumn> columns_;
  DbInsertContext context_;
  kestrix::ViewServices services_;
  QStringList errors_;
  bool connected_ = false;
};

TEST_F(DbViewHooksTest, PicturesBecomeOneRecordOnlyWhileConnected) {
  const auto& h = services_.handOn;
  std::vector<kestrix::DbInsertItem> items = {{{1, 2, 3}, {}, QStringLiteral("a.png")}, {{4, 5}, {}, {}}};
  EXPECT_FALSE(h.databaseConnected());
  EXPECT_FALSE(h.insertImages(items));
  EXPECT_EQ(StoredImages(), 0);

  connected_ = true;
  EXPECT_TRUE(h.databaseConnected());
  ASSERT_TRUE(h.insertImages(items)) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(StoredImages(), 2);
  DbBlobItem first{{}, items[0].recordKey, {}};
  ASSERT_TRUE(ReadImageBlob(*connection_, first, context_.notices));
  EXPECT_EQ(first.bytes, QByteArray("\1\2\3"));
  EXPECT_EQ(first.file_name, QStringLiteral("a.png"));
  EXPECT_EQ(QueryDbCount(*connection_, {"SELECT COUNT(CID) FROM TBMAINZY WHERE CIMAGE = ?",
                                        {items[0].recordKey + u';' + items[1].recordKey}}),
            1);

  // The edited picture goes back under the key the view keeps.
  kestrix::DbInsertItem edited{{9, 9, 9, 9}, items[1].recordKey, {}};
  ASSERT_TRUE(h.updateImage(edited));
  DbBlobItem second{{}, items[1].recordKey, {}};
  ASSERT_TRUE(ReadImageBlob(*connection_, second, context_.notices));
  EXPECT_EQ(second.bytes, QByteArray("\11\11\11\11"));
  connected_ = false;
  EXPECT_FALSE(h.updateImage(edited));
}

}  // namespace
