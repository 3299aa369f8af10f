/*
 * Connects the database commands to the main window. InstallDatabaseCommands builds the services
 * through which DbCommands reaches dialogs, message boxes and the list frame, then binds handlers
 * to command ids, adds the submenu and puts an event filter on the frame. From then on control
 * runs from a menu action or a posted message into DbCommands, which calls back through the
 * services when it needs the user. The callbacks hold the frame as a plain pointer and the options
 * handler holds the AppState by reference, so both must outlive the commands.
 */
#include "db_commands_shell.h"

#include <QMenu>
#include <QMenuBar>

#include "app.h"
#include "app_paths.h"
#include "command_routing.h"
#include "db_column_dialog.h"
#include "db_commands.h"
#include "db_option_dialog.h"
#include "db_password_question.h"
#include "db_frame_shell.h"
#include "main_frame.h"
#include "main_frame_menus.h"
#include "tab_group_area.h"
#include "message_box_sink.h"
#include "xlate_qt.h"

namespace {

using kestrix::CMainFrame;

// Message 1170 reaches the commands through this filter on the main frame.
class AutoConnectFilter : public QObject {
 public:
  // The commands are not owned here. The filter is made with them as its parent, so it is deleted
  // with them and Qt then drops it from the frame.
  AutoConnectFilter(DbCommands* commands, QObject* parent) : QObject(parent), commands_(commands) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Type(kestrix::kConnectDatabase)) return QObject::eventFilter(watched, event);
    commands_->OnDbAutoConnect();
    // Ends the delivery: the frame itself does not see this event, while other events take the
    // inherited path.
    return true;
  }

 private:
  DbCommands* commands_;
};

struct CommandItem {
  int id;
  const char* text;
};
constexpr CommandItem kItems[] = {{kDbConnectCmd, "&Connect..."}, {kDbDisconnectCmd, "&Disconnect"},
                                  {kDbOptionsCmd, "&Options..."}, {kDbNewCmd, "&New..."},
                                  {kDbDropCmd, "&Drop"},          {kDbInsertCmd, "&Insert..."}};

// The table's text is only a fallback: an action that already has a text keeps it.
QAction* CommandAction(CMainFrame* frame, int id) {
  QAction* action = frame->Action(id);
  for (const CommandItem& item : kItems)
    if (item.id == id && action->text().isEmpty()) action->setText(QString::fromUtf8(item.text));
  return action;
}

// Pairs the popup table with the menu bar by position, so the bar's top entries must stand in
// table order. The comparison uses the table's text, not the action's, and so still works when the
// bar shows another title. With "&View" as entry 2, the menu of tops[2] is returned.
QMenu* ViewMenu(CMainFrame* frame, kestrix::Edition edition) {
  const std::span<const kestrix::PopupEntry> popups = kestrix::MenuPopups(edition);
  const QList<QAction*> tops = frame->menuBar()->actions();
  for (size_t i = 0; i < popups.size() && i < size_t(tops.size()); ++i)
    if (popups[i].text && QByteArray(popups[i].text) == "&View") return tops[qsizetype(i)]->menu();
  return nullptr;
}

void AddDatabaseMenu(CMainFrame* frame, kestrix::Edition edition) {
  QMenu* view = ViewMenu(frame, edition);
  // Without a View menu there is no submenu, but the command handlers are still bound by the
  // caller.
  if (!view) return;
  auto* database = new QMenu(QStringLiteral("&Database"), view);
  database->addAction(CommandAction(frame, kDbConnectCmd));
  database->addAction(CommandAction(frame, kDbDisconnectCmd));
  database->addAction(CommandAction(frame, kDbOptionsCmd));
  auto* setup = database->addMenu(QStringLiteral("&Setup"));
  setup->addAction(CommandAction(frame, kDbNewCmd));
  setup->addAction(CommandAction(frame, kDbDropCmd));
  QAction* insert = CommandAction(frame, kDbInsertCmd);
  insert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  database->addAction(insert);
  const QList<QAction*> items = view->actions();
  // The submenu goes before the first separator; with no separator the null position makes Qt
  // append it.
  const auto separator = std::find_if(items.begin(), items.end(), [](QAction* a) { return a->isSeparator(); });
  view->insertMenu(separator != items.end() ? *separator : nullptr, database);
  xlate_menu(database);
}

// "&Options...": the dialog writes the profile; the settings follow at once, and a
// changed date format reopens an open browser through a reconnection (its boxes take
// the new format).
void RunOptionsDialog(kestrix::AppState& state, DbCommands* commands, QWidget* owner) {
  if (!state.profile) return;
  CDbOptionDlg dialog(*state.profile, state.settings.db_date_format, owner);
  if (dialog.exec() != QDialog::Accepted) return;
  const DbOptionResult& r = dialog.Result();
  state.settings.db_date_format = r.date_format;
  if (r.decimals_changed) {
    state.settings.db_decimal = r.decimals;
    state.settings.db_decimal_format = DbDecimalFormat(r.decimals).toStdString();
  }
  // Runs after the settings are updated, so that what the reconnection rebuilds finds the new
  // format. With no list frame open the connection is left alone.
  if (r.date_format_changed && commands->ListFrame()) commands->ReconnectDatabase();
}

}  // namespace

DbCommands* InstallDatabaseCommands(kestrix::AppState& state) {
  CMainFrame* frame = state.main_frame.get();
  if (!frame) return nullptr;
  // A data home set in the state wins over the default one. The folder made from it serves both
  // the file secret store and the SQLite databases.
  const QString home = state.user_files.data_home.isEmpty() ? kestrix::UserDataHome() : state.user_files.data_home;
  const QString folder = home + u'/' + state.branding.company + u'/' + state.branding.product;
  auto passwords = std::make_unique<DbPasswordStore>(
      std::make_unique<KeychainSecretStore>(state.branding.product), std::make_unique<FileSecretStore>(folder),
      [frame](const QString& file) { return AskHowToKeepDbPassword(frame, file); });
  // Takes the raw pointer before the store is moved into the services. Moving a unique_ptr leaves
  // the object where it is, so this copy and those in the lambdas below stay valid as long as the
  // commands keep the store.
  const DbSettingsPlace place{state.profile, passwords.get(), folder};
  DbCommandServices services;
  services.place = place;
  services.password_store = std::move(passwords);
  auto show_error = [frame](const QString& message) { ShowMessageBox(frame, message, MessageIcon::Warning); };
  services.notices.error = show_error;
  // Unlike the error notice, which gets finished text, this one gets a message id and translates
  // it.
  services.notices.warning = [frame](const QString& id) {
    ShowMessageBox(frame, xlate_qstring(id.toUtf8().constData()), MessageIcon::Warning);
  };
  services.create_list_frame = [frame] {
    return frame->CreateChildFrame(QStringLiteral("CDbFrame"), kDbFrameResource, true);
  };
  // An open browser's tab comes to the front (raising a tabbed child shows nothing).
  services.activate_list_frame = [frame](QWidget* list_frame) { frame->TabGroups()->Activate(list_frame); };
  // The notices are captured as copies because `services` is moved from further down.
  services.connect_dialog = [frame, place, show_error,
                             warning = services.notices.warning]() -> std::optional<DbConnectSettings> {
    CDbConnectDlg dialog(ListDbDriversForDialog(show_error), place, frame);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // A password that could not be kept does not undo the OK: the settings still go back with the
    // typed password for this connection.
    if (!dialog.PasswordStored()) warning(QStringLiteral("ids_dbpwnotkept"));
    return dialog.Settings();
  };
  services.setup_wizard = [frame, place, show_error]() -> std::optional<DbSetupChoice> {
    // The column editor is looked up when the wizard opens, by which time InstallDbColumnDialog
    // below has run.
    CDbSheet sheet(ListDbDriversForDialog(show_error), place, TheDbColumnEditor(), frame);
    if (sheet.exec() != QDialog::Accepted) return std::nullopt;
    return sheet.Choice();
  };
  services.confirm_drop = [frame] { return AskYesNoBox(frame, xlate_qstring("ids_dbdrop"), MessageIcon::Question); };
  auto* commands = new DbCommands(std::move(services), frame);
  // The setup wizard's Add and Edit open the column dialog.
  InstallDbColumnDialog();

  using kestrix::HandleCommand;
  HandleCommand(frame, kDbConnectCmd, commands, [commands] { commands->OnDbConnect(); });
  // The condition is a current database, not a live connection, so one that reports itself
  // unconnected can still be disconnected. Drop below asks for a live connection.
  HandleCommand(frame, kDbDisconnectCmd, commands, [commands] { commands->OnDbDisconnect(); },
                [commands] { return commands->Current() != nullptr; });
  HandleCommand(frame, kDbOptionsCmd, commands, [&state, commands, frame] { RunOptionsDialog(state, commands, frame); });
  HandleCommand(frame, kDbNewCmd, commands, [commands] { commands->OnDbNew(); });
  HandleCommand(frame, kDbDropCmd, commands, [commands] { commands->OnDbDrop(); },
                [commands] { return commands->IsConnected(); });
  const kestrix::Edition edition = state.branding.astro_edition ? kestrix::Edition::kAstronomy
                                                                : kestrix::Edition::kStandard;
  AddDatabaseMenu(frame, edition);
  frame->installEventFilter(new AutoConnectFilter(commands, commands));
  RegisterDbFrame(state);
  return commands;
}
