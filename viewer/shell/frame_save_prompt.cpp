/*
 * Builds the callback that asks about saving when several frames close. For each call it finds one
 * savable view per frame, then hands the views, the edition, the questions and the namer to
 * PromptSaveViews, whose result it returns. The questions are stored as callbacks, so no dialog
 * opens until one is needed.
 */
#include "frame_save_prompt.h"

#include <QMessageBox>

#include "prompt_save_dlg.h"
#include "save_prompts.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// The view of a frame that can be saved: the frame itself or a window inside it.
SavableView* SavableIn(QWidget* frame) {
  if (auto* v = dynamic_cast<SavableView*>(frame)) return v;
  // The frame itself wins; otherwise the first matching descendant is taken, so a frame gives at
  // most one view.
  for (QWidget* w : frame->findChildren<QWidget*>())
    if (auto* v = dynamic_cast<SavableView*>(w)) return v;
  return nullptr;
}

}  // namespace

SaveQuestions ProgramSaveQuestions(QWidget* parent, BatchSaveDialog batch_dialog) {
  SaveQuestions q;
  // The callbacks keep the bare parent pointer, so it must outlive them.
  q.ask_view = [parent](const char* key) {
    const QMessageBox::StandardButton answer =
        QMessageBox::question(parent, QString(), xlate_qstring(key),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) return SaveAnswer::Yes;
    return answer == QMessageBox::No ? SaveAnswer::No : SaveAnswer::Cancel;
  };
  q.ask_many = [parent] {
    CPromptSaveDlg dialog(parent);
    return dialog.Ask();
  };
  q.batch_dialog = batch_dialog ? std::move(batch_dialog) : [] { return std::optional<BatchSaveChoice>(); };
  return q;
}

FramePrompt FrameSavePrompt(Edition edition, AutoSaveNamer* namer, QWidget* parent, BatchSaveDialog batch_dialog) {
  return FrameSavePrompt(edition, namer, ProgramSaveQuestions(parent, std::move(batch_dialog)));
}

FramePrompt FrameSavePrompt(Edition edition, AutoSaveNamer* namer, SaveQuestions questions) {
  return [edition, namer, questions = std::move(questions)](const std::vector<QWidget*>& frames, int* answer) {
    std::vector<SavableView*> views;
    for (QWidget* frame : frames)
      if (SavableView* v = frame ? SavableIn(frame) : nullptr) views.push_back(v);
    if (!namer) return true;  // no naming: each frame asks on its own
    return PromptSaveViews(views, edition, questions, *namer, *answer);
  };
}

}  // namespace kestrix
