/*
 * Teaches the main frame to create the database browser and connects the browser to the program.
 * The registered factory fills DbFrameServices from the current database and the settings each
 * time it is called. From then on the frame reports back through two callbacks: messages are
 * posted to the main frame, and pane texts go to SetDbPanes.
 */
#include "db_frame_shell.h"

#include <QCoreApplication>

#include "app.h"
#include "db_commands.h"
#include "db_frame.h"
#include "db_record_commands_shell.h"
#include "main_frame.h"
#include "status_bar_more_click.h"
#include "status_layouts.h"
#include "xlate_qt.h"

namespace {

// The panes exist only in the database layout; a fill that comes before the layout
// switch (the frame's kind message is posted) tries once more after it.
void SetDbPanes(kestrix::CMainFrame* main, const QString& counts, const QString& page, bool retry) {
  if (main->StatusMode() != kestrix::kStatusDatabase) {
    // The queued call runs after messages already posted to main, so the layout switch comes
    // first. It passes false, which ends the attempts after one repeat; the texts are captured by
    // value because the caller's strings may be gone.
    if (retry)
      QMetaObject::invokeMethod(main, [main, counts, page] { SetDbPanes(main, counts, page, false); },
                                Qt::QueuedConnection);
    return;
  }
  main->StatusBar()->SetPaneText(kDbCountPane, counts);
  main->StatusBar()->SetPaneText(kDbPagePane, page);
}

}  // namespace

void RegisterDbFrame(kestrix::AppState& state) {
  kestrix::CMainFrame* main = state.main_frame.get();
  if (!main) return;
  main->AddChildFrameClasses([main, &state](const QString& frame_class, int resource) -> QWidget* {
    // Looked up per call and not at registration, so a new frame gets the database connected at
    // that time.
    CDb* database = CurrentDatabase();
    if (frame_class != QLatin1String("CDbFrame") || resource != kDbFrameResource || !database ||
        !database->IsConnected())
      return nullptr;
    DbFrameServices services;
    // Connection and columns remain the database's own; the frame holds pointers, so it must be
    // closed before they go away.
    services.source.connection = &database->Connection();
    services.source.dialect = database->Dialect();
    services.source.columns = &database->Columns();
    services.source.notices = database->Notices();
    services.source.format.decimals = state.settings.db_decimal;
    services.source.format.date_format = state.settings.db_date_format;
    services.source.format.true_text = xlate_qstring("ids_true");
    services.source.format.false_text = xlate_qstring("ids_false");
    services.profile = state.profile;
    services.options = main->Action(kDbOptionsCmd);
    // The main frame lives longer than any of its child frames.
    services.tell_main = [main](int message, int64_t wparam) {
      // The event queue takes ownership of the event. Posting lets the frame's destructor report
      // too, as the message carries no pointer to the frame.
      QCoreApplication::postEvent(main, new kestrix::FrameMessage(message, uint64_t(wparam)));
    };
    services.panes = [main](const QString& counts, const QString& page) { SetDbPanes(main, counts, page, true); };
    services.records = MakeDbRecordServices(main);
    auto* frame = new CDbFrame(std::move(services));
    RouteDbRecordCommands(frame);
    return frame;
  });
}
