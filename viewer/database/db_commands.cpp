#include "db_commands.h"

#include <QGuiApplication>

#include "odbc.h"
#include "xlate_qt.h"

namespace {

DbCommands* g_commands = nullptr;

// The wait cursor while a statement or a login blocks the user-interface thread.
class WaitCursor {
 public:
  WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      shown_ = true;
    }
  }
  ~WaitCursor() {
    if (shown_) QGuiApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool shown_ = false;
};

// A new embedded database file has no tables at all: anything else (another program's
// tables, an older schema) is left for the version check to report.
bool IsEmptySqliteDatabase(CDb& db) {
  if (db.Dialect() != kDbSqlite) return false;
  try {
    DbStatement s(db.Connection());
    s.Run("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    return s.Fetch() && s.GetText(1).value_or(QStringLiteral("1")).trimmed() == QLatin1String("0");
  } catch (const DbError&) {
    return false;
  }
}

}  // namespace

std::vector<DbColumn> FirstUseDbColumns() {
  std::vector<DbColumn> columns;
  AddFixedDbColumns(columns, xlate_qstring("ids_id"), xlate_qstring("ids_time"), xlate_qstring("ids_imag"));
  // Two free texts, so a picture inserted into the new database can be described and found.
  const QString last_input = QStringLiteral("~");
  columns.push_back({kDbKindText, QStringLiteral("Title"), xlate_qstring("ids_title"), last_input, true, true, false, 0,
                     3, 0, {}});
  columns.push_back({kDbKindText, QStringLiteral("Comment"), xlate_qstring("ids_comment"), last_input, false, true,
                     false, 0, 4, 0, {}});
  // Shares of the list's width (millionths), so every heading reads whole from the start.
  constexpr int32_t kShares[] = {80000, 220000, 240000, 200000, 240000};
  for (size_t i = 0; i < columns.size(); ++i) columns[i].width = kShares[i];
  return columns;
}

DbCommands* TheDbCommands() { return g_commands; }
CDb* CurrentDatabase() { return g_commands ? g_commands->Current() : nullptr; }
bool IsDatabaseConnected() { return g_commands && g_commands->IsConnected(); }

DbCommands::DbCommands(DbCommandServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  if (services_.password_store) services_.place.passwords = services_.password_store.get();
  g_commands = this;
}

DbCommands::~DbCommands() {
  if (g_commands == this) g_commands = nullptr;
}

std::unique_ptr<CDb> DbCommands::ConnectPrepared(const DbConnectValues& values) {
  auto db = std::make_unique<CDb>(services_.notices);
  const WaitCursor wait;
  if (!db->ConnectFromSettings(values)) return nullptr;
  // The embedded database works on first use: its new, empty file gets the tables.
  if (IsEmptySqliteDatabase(*db)) {
    try {
      CreateDbSchema(db->Connection(), kDbSqlite, FirstUseDbColumns());
    } catch (const DbError& e) {
      ShowDbError(e, services_.notices);
      return nullptr;
    }
  }
  if (!db->Prepare()) return nullptr;
  return db;
}

void DbCommands::OpenListFrame() {
  if (services_.create_list_frame) frame_ = services_.create_list_frame();
}

void DbCommands::CloseListFrame() {
  if (QWidget* frame = frame_) frame->close();
  frame_ = nullptr;
}

void DbCommands::OnDbConnect() {
  if (IsConnected()) {
    if (!frame_) {
      OpenListFrame();
    } else if (services_.activate_list_frame) {
      services_.activate_list_frame(frame_);
    } else {
      frame_->raise();
    }
    return;
  }
  if (!services_.connect_dialog) return;
  const std::optional<DbConnectSettings> settings = services_.connect_dialog();
  if (!settings) return;
  std::unique_ptr<CDb> db = ConnectPrepared(settings->Values(services_.place));
  if (!db) return;  // the current database stays as it was
  CloseListFrame();
  current_ = std::move(db);
  OpenListFrame();
}

void DbCommands::OnDbDisconnect() {
  CloseListFrame();
  current_.reset();
}

void DbCommands::ReconnectDatabase() {
  OnDbDisconnect();
  current_ = ConnectPrepared(LoadDbConnectValues(services_.place));
  if (current_) OpenListFrame();
}

void DbCommands::OnDbAutoConnect() {
  const DbConnectValues values = LoadDbConnectValues(services_.place);
  // Nothing saved: nothing to try, nothing to say.
  if (values.driver.isEmpty() || values.server.isEmpty() || values.database.isEmpty()) return;
  const QString refusal = StoredDbValuesRefusal(values, ListUsableDbDrivers().names);
  if (!refusal.isEmpty()) {
    if (services_.notices.error)
      services_.notices.error(refusal + QStringLiteral(" Connect through View > Database > Connect... to choose again."));
    return;
  }
  if (std::unique_ptr<CDb> db = ConnectPrepared(values)) current_ = std::move(db);
}

std::unique_ptr<CDb> DbCommands::NewSchema(const DbSetupChoice& choice) {
  const DbConnectValues values = choice.settings.Values(services_.place);
  const DbDialect dialect = DetectDbDialect(values.driver);
  // Refused before anything reaches the server, so no empty database is left behind.
  const QString refusal = DbSchemaRefusal(dialect, choice.columns);
  if (!refusal.isEmpty()) {
    if (services_.notices.error) services_.notices.error(refusal);
    return nullptr;
  }
  const WaitCursor wait;
  if (!CreateDatabaseOnServer(values, services_.notices)) return nullptr;
  auto db = std::make_unique<CDb>(services_.notices);
  if (!db->Connect(values)) return nullptr;
  try {
    CreateDbSchema(db->Connection(), dialect, choice.columns);
  } catch (const DbError& e) {
    ShowDbError(e, services_.notices);
    return nullptr;
  }
  if (!db->Prepare()) return nullptr;
  return db;
}

void DbCommands::OnDbNew() {
  if (!services_.setup_wizard) return;
  const std::optional<DbSetupChoice> choice = services_.setup_wizard();
  if (!choice) return;
  if (!choice->settings.Save(services_.place) && services_.notices.warning)
    services_.notices.warning(QStringLiteral("ids_dbpwnotkept"));
  std::unique_ptr<CDb> db = NewSchema(*choice);
  if (!db) return;
  CloseListFrame();
  current_ = std::move(db);
  OpenListFrame();
}

void DbCommands::OnDbDrop() {
  if (!IsConnected() || !services_.confirm_drop || !services_.confirm_drop()) return;
  CloseListFrame();
  const std::unique_ptr<CDb> detached = std::move(current_);
  const WaitCursor wait;
  for (const DbError& e : DropDbSchema(detached->Connection(), detached->Dialect()))
    ShowDbError(e, services_.notices);
}
