/*
 * Puts the batch-save action into the File menu and keeps its enabled state in step with the open
 * views. Both the command and a direct call to SaveViews end in BatchSaveViews, which gets the
 * views, the questions and the namer. The state is worked out afresh from the view list each time,
 * so nothing is cached between updates.
 */
#include "batch_save_command.h"

#include <QMenu>

#include <algorithm>

#include "command_routing.h"
#include "main_frame.h"
#include "open_image_views.h"
#include "save_prompts.h"
#include "xlate.h"

namespace kestrix {

std::vector<SavableView*> SavableOpenViews(const OpenImageViews& views) {
  std::vector<SavableView*> out;
  for (QWidget* view : views.Views())
    if (auto* savable = dynamic_cast<SavableView*>(view)) out.push_back(savable);
  return out;
}

bool BatchSaveEnabled(const std::vector<SavableView*>& views, Edition edition) {
  // HasPicture comes first, so NeedsSaving is asked only of views with a picture. An empty list
  // gives false.
  return std::any_of(views.begin(), views.end(),
                     [&](const SavableView* v) { return v->HasPicture() && NeedsSaving(*v, edition); });
}

BatchSaveCommand::BatchSaveCommand(CMainFrame* frame, Edition edition, const OpenImageViews* views,
                                   AutoSaveNamer* namer, std::function<std::optional<BatchSaveChoice>()> batch_dialog)
    : QObject(frame), frame_(frame), edition_(edition), views_(views), namer_(namer),
      batch_dialog_(std::move(batch_dialog)) {
  QAction* action = frame->Action(kBatchSaveCmd);
  // A null translation falls back to the English text.
  const char* translated = xlate_menu_text("31405");
  action->setText(QString::fromUtf8(translated ? translated : "&Batch Save..."));
  // Adding the action to the frame as well lets a shortcut on it work while the menu is closed.
  frame->addAction(action);
  if (QMenu* file = frame->FileMenu()) {
    // With the other commands that act on files, before the recent-file group.
    const QList<QAction*> items = file->actions();
    const auto separator = std::find_if(items.begin(), items.end(), [](QAction* a) { return a->isSeparator(); });
    // Without a separator the null position makes insertAction append at the end.
    file->insertAction(separator != items.end() ? *separator : nullptr, action);
    // Refreshed just before the menu shows, so the user sees the current state.
    connect(file, &QMenu::aboutToShow, this, &BatchSaveCommand::UpdateCommandState);
  }
  HandleCommand(frame, kBatchSaveCmd, this, [this] { OnBatchSave(); });
  connect(frame, &CMainFrame::CommandStatesDue, this, &BatchSaveCommand::UpdateCommandState);
  UpdateCommandState();
}

void BatchSaveCommand::OnBatchSave() {
  if (views_) SaveViews(SavableOpenViews(*views_));
}

void BatchSaveCommand::SaveViews(const std::vector<SavableView*>& views) {
  // Automatic names need the namer; without one nothing is asked or saved.
  if (!namer_) return;
  SaveQuestions questions;
  // Without a batch-save dialog the choice counts as cancelled.
  questions.batch_dialog = batch_dialog_ ? batch_dialog_ : [] { return std::optional<BatchSaveChoice>(); };
  BatchSaveViews(views, edition_, questions, *namer_);
  // Saving can change which views still need it, so the action is updated at once.
  UpdateCommandState();
}

void BatchSaveCommand::UpdateCommandState() {
  // The null tests must stay in front: the last operand dereferences views_.
  frame_->Action(kBatchSaveCmd)->setEnabled(views_ && namer_ && BatchSaveEnabled(SavableOpenViews(*views_), edition_));
}

}  // namespace kestrix
