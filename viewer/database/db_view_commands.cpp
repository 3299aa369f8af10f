#include "db_view_commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>

#include <memory>

#include "db_commands.h"
#include "db_images_hooks.h"
#include "db_insert_dialog.h"
#include "db_list_ctrl.h"

void InstallDatabaseViewServices(kestrix::ViewServices& services, DbCommands& commands,
                                 std::function<int()> date_format, std::function<QWidget*()> owner) {
  // One context, refilled from the current database at each use: the database may be
  // replaced or reconnected between two inserts.
  auto context = std::make_shared<DbInsertContext>();
  QPointer<DbCommands> guard(&commands);
  context->ask_values =
      MakeDbInsertDialogStep(DbInsertDialogPlace{commands.Place().profile, std::move(date_format), {}}, std::move(owner));
  InstallDatabaseViewHooks(services, [context, guard]() -> const DbInsertContext* {
    CDb* db = guard ? guard->Current() : nullptr;
    if (!db || !db->IsConnected()) return nullptr;
    context->connection = &db->Connection();
    context->dialect = db->Dialect();
    context->columns = &db->Columns();
    context->notices = guard->Notices();
    context->refresh = [guard] {
      // The browser's reload (posted, so several changes reload once) on its current page;
      // it reads the page flag from the message, so it must be the browser's own kind.
      if (guard && guard->ListFrame())
        QCoreApplication::postEvent(guard->ListFrame(), new DbFrameMessage(kDbRequeryMessage, 1));
    };
    context->wait_cursor = [](bool busy) {
      if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
      else QApplication::restoreOverrideCursor();
    };
    return context.get();
  });
}
