#include "db_view_commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>

#include <memory>

#include "db_commands.h"
#include "db_images_hooks.h"

namespace {

// The browser's reload message: posted, so several changes in one handler reload once.
constexpr int kDbReload = 1168;

}  // namespace

void InstallDatabaseViewServices(kestrix::ViewServices& services, DbCommands& commands) {
  // One context, refilled from the current database at each use: the database may be
  // replaced or reconnected between two inserts.
  auto context = std::make_shared<DbInsertContext>();
  QPointer<DbCommands> guard(&commands);
  InstallDatabaseViewHooks(services, [context, guard]() -> const DbInsertContext* {
    CDb* db = guard ? guard->Current() : nullptr;
    if (!db || !db->IsConnected()) return nullptr;
    context->connection = &db->Connection();
    context->dialect = db->Dialect();
    context->columns = &db->Columns();
    context->notices = guard->Notices();
    context->refresh = [guard] {
      if (guard && guard->ListFrame()) QCoreApplication::postEvent(guard->ListFrame(), new QEvent(QEvent::Type(kDbReload)));
    };
    context->wait_cursor = [](bool busy) {
      if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
      else QApplication::restoreOverrideCursor();
    };
    // The record insert dialog fills ask_values; until then an insert stores nothing.
    return context.get();
  });
}
