/*
 * Connects three menu commands and the frame's extra-document signal to handlers whose dialogs
 * come in as callbacks. The constructor does all the wiring and gives each command a second
 * function that answers whether what it depends on is there. Later the frame's actions and signal
 * call the handlers, which share the services, the calibration table and the pointer to the open
 * nosepiece dialog.
 */
#include "app_commands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

#include <utility>

#include "app_services.h"
#include "command_routing.h"
#include "main_frame.h"
#include "main_frame_menus.h"
#include "option_commands.h"
#include "xlate.h"

namespace kestrix {

AppCommands::AppCommands(CMainFrame* frame, MagnificationTable* table, UserFilePlace place,
                         const std::vector<HelpDocument>* documents, AppCommandServices services)
    : QObject(frame),
      frame_(frame),
      table_(table),
      place_(std::move(place)),
      documents_(documents),
      services_(std::move(services)) {
  // Filled in here so that OnHelpDocument can call it without a test.
  if (!services_.open_document)
    services_.open_document = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  // Without its dialog a command has nothing to hand the user to.
  HandleCommand(frame, kMagnificationCmd, this, [this] { OnMagnification(); },
                [this] { return table_ && services_.magnification_dialog; });
  // The command number in decimal, such as "31631", is the translation key; the English text
  // stands in when the lookup gives null.
  for (const auto& [id, text] : {std::pair{kNosepiecesCmd, "&Nosepieces..."}, std::pair{kResetLayoutCmd, "&Reset Window Layout"}}) {
    QAction* action = frame->Action(id);
    const char* translated = xlate_menu_text(QByteArray::number(id).constData());
    action->setText(QString::fromUtf8(translated ? translated : text));
    frame->addAction(action);
  }
  HandleCommand(frame, kNosepiecesCmd, this, [this] { OnNosepieces(); },
                [this] { return bool(services_.make_nosepiece_dialog); });
  HandleCommand(frame, kResetLayoutCmd, this, [this] { OnResetLayout(frame_, *services_.profile); },
                [this] { return services_.profile != nullptr; });
  // Their place is the Setup popup, before the measurement options that close it.
  const QList<QAction*> top = frame->menuBar()->actions();
  // A bar that is too short, or an entry with no popup, leaves the menu alone; the commands stay
  // wired.
  if (QMenu* setup = kSetupPosition < top.size() ? top[kSetupPosition]->menu() : nullptr) {
    QAction* options = frame->Action(kCmdMeasurementOptions);
    // With a null `before`, Qt appends, so the items land at the end and the closing separator is
    // left out.
    QAction* before = setup->actions().contains(options) ? options : nullptr;
    setup->insertSeparator(before);
    setup->insertAction(before, frame->Action(kNosepiecesCmd));
    setup->insertAction(before, frame->Action(kResetLayoutCmd));
    if (before) setup->insertSeparator(before);
    setup->menuAction()->setVisible(true);
  }
  connect(frame, &CMainFrame::ExtraDocumentRequested, this, &AppCommands::OnHelpDocument);
}

void AppCommands::OnMagnification() {
  if (!table_ || !services_.magnification_dialog) return;
  MagnificationTable copy = *table_;
  if (!services_.magnification_dialog(frame_, copy)) return;
  // Runs on the copy, so the live table and the file both take the corrected result.
  copy.CorrectIndex();
  *table_ = copy;
  // No path means no file is written, but the table has changed and the frame is still told.
  if (const std::string path = CalibrationFilePath(place_, "magn"); !path.empty())
    WriteMagnificationFile(*table_, table_->current, path);
  QCoreApplication::postEvent(frame_, new FrameMessage(kCalibrationChanged, 1));
}

void AppCommands::OnNosepieces() {
  // `nose_` turns null by itself when the dialog is destroyed, which lets the next call make a new
  // one.
  if (nose_ || !services_.make_nosepiece_dialog) return;
  QWidget* dialog = services_.make_nosepiece_dialog(frame_);
  if (!dialog) return;
  // Closing the dialog ends it, and with it the application's reference.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  nose_ = dialog;
  // The camera pane's own Calibrate button follows the window's coming and going.
  connect(dialog, &QObject::destroyed, this, [this] {
    if (services_.update_nose_calibrate_button) services_.update_nose_calibrate_button(nullptr);
  });
  dialog->show();
  if (services_.update_nose_calibrate_button) services_.update_nose_calibrate_button(dialog);
}

void AppCommands::OnHelpDocument(int index) {
  if (!documents_) return;
  const QString path = HelpDocumentPath(services_.program_path, *documents_, index);
  if (!path.isEmpty()) services_.open_document(path);
}

}  // namespace kestrix
