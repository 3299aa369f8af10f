// The current database and the commands that connect, disconnect, create and drop it:
// "&Connect...", "&Disconnect", the reconnection after column and option changes,
// message 1170 (connect at start-up), and "&New..." and "&Drop" of "&Setup". At most
// one database is current; it owns its CDb, which a failed connection or preparation
// never replaces. User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "cdb.h"
#include "db_connect_settings.h"
#include "db_sheet_wizard.h"

inline constexpr int kDbConnectCmd = 31627;
inline constexpr int kDbDisconnectCmd = 31637;
inline constexpr int kDbOptionsCmd = 31653;
inline constexpr int kDbNewCmd = 31634;
inline constexpr int kDbDropCmd = 31636;
inline constexpr int kDbInsertCmd = 31648;
inline constexpr int kDbFrameResource = 565;

struct DbCommandServices {
  DbSettingsPlace place;
  // Kept for the commands' lifetime; place.passwords points at it when set.
  std::unique_ptr<DbPasswordStore> password_store;
  DbNotices notices;
  // The database list frame, made through the frame factory (null: none made).
  std::function<QWidget*()> create_list_frame;
  // Brings an open list frame forward (empty: raise it).
  std::function<void(QWidget* frame)> activate_list_frame;
  // The connect dialog: its settings on OK (already stored in the profile).
  std::function<std::optional<DbConnectSettings>()> connect_dialog;
  // The setup wizard: its settings and columns on Finish.
  std::function<std::optional<DbSetupChoice>()> setup_wizard;
  // The "ids_dbdrop" question: true for Yes.
  std::function<bool()> confirm_drop;
};

class DbCommands : public QObject {
  Q_OBJECT
 public:
  explicit DbCommands(DbCommandServices services, QObject* parent = nullptr);
  ~DbCommands() override;

  CDb* Current() const { return current_.get(); }
  bool IsConnected() const { return current_ && current_->IsConnected(); }
  QWidget* ListFrame() const { return frame_; }
  const DbSettingsPlace& Place() const { return services_.place; }
  const DbNotices& Notices() const { return services_.notices; }

  void OnDbConnect();
  void OnDbDisconnect();
  void ReconnectDatabase();
  // Message 1170: connects from the profile; opens no frame, shows nothing on missing
  // settings.
  void OnDbAutoConnect();
  void OnDbNew();
  void OnDbDrop();

 private:
  // A new database from the values: connected and prepared, or null (shown).
  std::unique_ptr<CDb> ConnectPrepared(const DbConnectValues& values);
  void OpenListFrame();
  void CloseListFrame();
  // The schema of the wizard's choice on a new connection, prepared; null when refused
  // or failed (shown).
  std::unique_ptr<CDb> NewSchema(const DbSetupChoice& choice);

  DbCommandServices services_;
  std::unique_ptr<CDb> current_;
  QPointer<QWidget> frame_;
};

// The columns an embedded database gets when its first connection finds it empty: the
// fixed ones and two texts (a title, indexed, and a comment).
std::vector<DbColumn> FirstUseDbColumns();

// The program's commands (null until installed): the record, browser and view parts
// reach the current database through them.
DbCommands* TheDbCommands();
CDb* CurrentDatabase();  // null when none is current
bool IsDatabaseConnected();
