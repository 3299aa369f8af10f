#include "open_image_commands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "command_routing.h"
#include "xlate.h"

namespace kestrix {

OpenImageCommands::OpenImageCommands(CMainFrame* frame, ChooseImages choose)
    : QObject(frame), frame_(frame), choose_(std::move(choose)) {
  QAction* open = frame->Action(kOpenImageCmd);
  QAction* paste = frame->Action(kPasteAsNewFileCmd);
  const std::pair<QAction*, const char*> texts[] = {{open, "&Open Image..."}, {paste, "Paste as &New File"}};
  for (const auto& [action, text] : texts) {
    const char* translated = xlate_menu_text(action->objectName().toLatin1().constData());
    action->setText(QString::fromUtf8(translated ? translated : text));
    frame->addAction(action);
  }
  open->setShortcut(QKeySequence::Open);
  if (QMenu* file = frame->FileMenu()) {
    // The first group of the File menu.
    QAction* first = file->actions().isEmpty() ? nullptr : file->actions().first();
    file->insertAction(first, open);
    file->insertAction(first, paste);
    connect(file, &QMenu::aboutToShow, this, &OpenImageCommands::UpdateCommandState);
  }
  HandleCommand(frame, kOpenImageCmd, this, [this] { OnFileOpen(frame_, choose_); }, [this] { return bool(choose_); });
  HandleCommand(frame, kPasteAsNewFileCmd, this,
                [this] { OnPasteAsNewFile(frame_, QGuiApplication::clipboard()->mimeData()); });
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &OpenImageCommands::UpdateCommandState);
  UpdateCommandState();
}

void OpenImageCommands::UpdateCommandState() {
  frame_->Action(kPasteAsNewFileCmd)->setEnabled(PasteAsNewFileEnabled(QGuiApplication::clipboard()->mimeData()));
}

}  // namespace kestrix
