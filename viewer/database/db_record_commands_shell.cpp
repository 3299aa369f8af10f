/*
 * Supplies the browser's record commands with the program's windows, dialogs and desktop, and lets
 * main menu commands reach the browser's own actions. MakeDbRecordServices fills a struct of
 * callbacks that the command object calls when it needs a picture window, a path, a temporary
 * folder or the report submenu. The callbacks that open windows or dialogs keep the main frame as
 * a plain pointer, so it must outlive them. In the other direction, a hidden child widget of the
 * browser answers whether a command is enabled and triggers the matching action.
 */
#include "db_record_commands_shell.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include "child_command_states.h"
#include "db_frame.h"
#include "error_boxes.h"
#include "main_frame.h"
#include "imaging/memory_budget.h"
#include "message_box_sink.h"
#include "open_documents.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"
#include "report/report_menu.h"
#include "view/hand_on.h"
#include "view/open_path.h"
#include "view/scope_frame.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace {

// A stored picture in a new image window titled "*<file name>", bound to its key so
// that an edit is written back to its row.
bool OpenDbImage(kestrix::CMainFrame* main, const DbBlobItem& item) {
  ImageInfo info;
  // Zeroed first, so that a field the reader does not fill reads as null, zero or empty text in
  // the tests below.
  std::memset(&info, 0, sizeof info);
  kestrix::Dib dib = kestrix::TakeLibraryPicture(Rastio_OpenMemory(item.bytes.constData(), size_t(item.bytes.size()), &info),
                                        kestrix::ImageMemoryBudget());
  kestrix::NewFrameOptions options;
  if (info.measurementBlock && info.measurementSize != 0) {
    // The block belongs to the library, so its bytes are copied into the options before
    // Rastio_Free. This happens ahead of the check for a picture, so the failure path releases the
    // block too.
    const auto* bytes = static_cast<const uint8_t*>(info.measurementBlock);
    options.measurement_data.assign(bytes, bytes + info.measurementSize);
  }
  if (info.measurementBlock) Rastio_Free(info.measurementBlock);
  // info is copied into the options further down; a pointer left here would refer to freed memory.
  info.measurementBlock = nullptr;
  info.measurementSize = 0;
  if (!dib) {
    QString text = xlate_qstring("ids_erropenfile");
    // The length is bounded by the array, so a text that fills it without a closing zero is not
    // read past its end.
    const QString error = QString::fromUtf8(info.errorText, qsizetype(strnlen(info.errorText, sizeof info.errorText)));
    if (!error.isEmpty()) text += QStringLiteral("\r\n") + error;
    if (!item.file_name.isEmpty()) text += QStringLiteral("\r\n") + item.file_name;
    ShowMessageBox(main, text, MessageIcon::Warning);
    return false;
  }
  std::memset(info.errorText, 0, sizeof info.errorText);
  options.capture_info = info;
  if (!item.file_name.isEmpty()) options.path = u'*' + item.file_name;
  QWidget* child = kestrix::OpenDibInNewFrame(main, dib, std::move(options));
  if (!child) return false;
  // The key is set only on a frame of this type that has a view. Another kind of child window
  // still counts as opened, but carries no key.
  if (auto* frame = qobject_cast<kestrix::CScopeFrame*>(child); frame && frame->View())
    kestrix::SetDbRecordKey(*frame->View(), item.key);
  return true;
}

// The main menus' commands the browser has, answered from its own actions.
class DbFrameCommandHandler : public QWidget, public kestrix::ChildCommandHandler {
 public:
  // The browser is the Qt parent and deletes the handler with itself. A child widget would
  // otherwise appear together with its parent, hence hide().
  explicit DbFrameCommandHandler(CDbFrame* frame) : QWidget(frame), frame_(frame) { hide(); }
  std::optional<bool> CommandEnabled(int command) const override {
    // No value means that this handler has no answer for the command; false means that the command
    // is known but disabled now.
    if (!Routed(command)) return std::nullopt;
    const QAction* action = frame_->Command(command);
    return action ? std::optional<bool>(action->isEnabled()) : std::nullopt;
  }
  void RunCommand(int command) override {
    // A command for which the browser has no action does nothing.
    if (QAction* action = frame_->Command(command); action && action->isEnabled()) action->trigger();
  }

 private:
  static bool Routed(int command) {
    static constexpr int kRouted[] = {kDbDeleteRecordsCmd, kDbSelectNoneCmd, kDbSelectAllCmd, kDbCopyCmd,
                                      kDbCurrentReportCmd, kDbRefreshCmd};
    return std::find(std::begin(kRouted), std::end(kRouted), command) != std::end(kRouted);
  }
  CDbFrame* frame_;
};

}  // namespace

DbRecordServices MakeDbRecordServices(kestrix::CMainFrame* main) {
  DbRecordServices s;
  s.open_image = [main](const DbBlobItem& item) { return OpenDbImage(main, item); };
  s.temp_folder = [] { return kestrix::MakeTempFolderPath(kestrix::TheViewServices()); };
  s.open_file = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  s.save_path = [main](const QString& name) {
    QFileDialog dialog(main);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.selectFile(name);
    // For "scan.pdf" the suffix is "pdf", which the dialog adds when the user types a name without
    // one.
    dialog.setDefaultSuffix(QFileInfo(name).suffix());
    // An empty string stands for a cancelled dialog, and the commands stop on it.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
  };
  s.open_path = [main] {
    QFileDialog dialog(main);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                  : QString();
  };
  s.file_error = [](const QString&) { kestrix::ShowLastErrorBox(); };
  // The report entries are offered with the record's pictures; the browser runs none.
  s.report_menu = [](QMenu& popup, bool enable) {
    kestrix::UpdateReportMenu(popup, kestrix::ReportTemplates(kestrix::TheViewServices()), enable, [](int) {});
  };
  return s;
}

void RouteDbRecordCommands(CDbFrame* frame) { new DbFrameCommandHandler(frame); }
