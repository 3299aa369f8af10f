#include "cdb.h"

#include "db_schema.h"

void ShowDbError(const DbError& error, const DbNotices& notices) {
  if (notices.error) notices.error(error.ErrorText());
}

CDb::CDb(DbNotices notices) : notices_(std::move(notices)) {}

bool CDb::Connect(const DbConnectValues& values) {
  Disconnect();
  auto connection = std::make_unique<DbConnection>();
  try {
    // The composed string holds the password: it goes to the driver and nowhere else.
    connection->Open(ComposeDbConnectionString(values));
  } catch (const DbError& e) {
    ShowDbError(e, notices_);
    return false;
  }
  connection_ = std::move(connection);
  dialect_ = DetectDbDialect(values.driver);
  name_ = values.with_database ? values.database : QString();
  return true;
}

void CDb::Disconnect() {
  if (connection_) connection_->Close();
  connection_.reset();
  version_ = 0;
}

bool CDb::CheckSchemaVersion() {
  if (!IsConnected()) return false;
  QString guid;
  try {
    DbStatement s(*connection_);
    s.Run("SELECT CORD, CVLIST FROM TBCFGPZ WHERE CID = ?", {QStringLiteral("@VER")});
    if (s.Fetch()) {
      // Drivers answer the position as a small or long integer or as digits.
      const std::optional<QString> order = s.GetText(1);
      bool ok = false;
      const qlonglong value = order ? order->trimmed().toLongLong(&ok) : 0;
      version_ = ok ? value : 0;
      guid = s.GetText(2).value_or(QString());
    } else {
      version_ = 0;
    }
  } catch (const DbError& e) {
    ShowDbError(e, notices_);
    version_ = 0;
  }
  if (version_ < 0 && guid == QString::fromUtf16(kDbVersionGuid)) return true;
  if (notices_.warning) notices_.warning(QStringLiteral("ids_dbver"));
  return false;
}
