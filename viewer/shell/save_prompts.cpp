/*
 * Decides which modified views are saved before closing, and by which route. PromptSaveViews asks
 * one question for several views and stores the answer in `multi_save_answer`; SaveAllModified
 * acts on such an answer, or asks view by view when it is kPromptNotAsked. A batch answer goes to
 * BatchSaveViews at once, which judges its success from the views' own modified flags, so a save
 * has to clear them.
 */
#include "save_prompts.h"

#include <algorithm>

#include "auto_save_path.h"
#include "message_box_sink.h"
#include "prompt_save_dlg.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// A view without a picture is left out, so its changed measurements neither get a batch save nor
// make the batch count as incomplete.
bool NeedsBatchSaving(const SavableView* v, Edition edition) { return v->HasPicture() && NeedsSaving(*v, edition); }

// Expects a view for which NeedsSaving holds: with an unchanged picture, only the measurements can
// be the reason.
const char* QuestionKey(const SavableView& view, Edition edition) {
  if (!view.PictureModified()) return "ids_savelayer";
  const bool picture_only = edition == Edition::kAstronomy || !view.MeasurementModified() ||
                            (view.OpenedFromFile() && !view.HasLayers());
  return picture_only ? "ids_saveimage" : "ids_saveboth";
}

}  // namespace

bool NeedsSaving(const SavableView& view, Edition edition) {
  if (view.PictureModified()) return true;
  return edition == Edition::kStandard && view.MeasurementModified() && !(view.OpenedFromFile() && !view.HasLayers());
}

bool SaveAllModified(const std::vector<SavableView*>& views, Edition edition, const SaveQuestions& questions,
                     int& multi_save_answer) {
  for (SavableView* view : views) {
    if (!NeedsSaving(*view, edition)) continue;
    bool save = false;
    if (multi_save_answer != kPromptNotAsked) {
      // Only the two yes answers save; any other, kPromptNo and kPromptBatchSave included, skips
      // the view without a question.
      save = multi_save_answer == kPromptYes || multi_save_answer == kPromptYesToAll;
    } else {
      view->Activate();
      const SaveAnswer answer = questions.ask_view(QuestionKey(*view, edition));
      if (answer == SaveAnswer::Cancel) return false;
      save = answer == SaveAnswer::Yes;
    }
    if (save && !view->SaveDocument()) return false;
  }
  return true;
}

bool PromptSaveViews(const std::vector<SavableView*>& views, Edition edition, const SaveQuestions& questions,
                     AutoSaveNamer& namer, int& multi_save_answer) {
  const auto needing = std::count_if(views.begin(), views.end(), [&](const SavableView* v) { return NeedsSaving(*v, edition); });
  // With at most one view to save, the stored answer is reset, so that SaveAllModified puts its
  // own question.
  if (needing <= 1) {
    multi_save_answer = kPromptNotAsked;
    return true;
  }
  multi_save_answer = questions.ask_many();
  if (multi_save_answer == kPromptCancel) return false;
  if (multi_save_answer == kPromptBatchSave) return BatchSaveViews(views, edition, questions, namer);
  return true;
}

bool BatchSaveViews(const std::vector<SavableView*>& views, Edition edition, const SaveQuestions& questions,
                    AutoSaveNamer& namer) {
  std::vector<SavableView*> pending;
  std::copy_if(views.begin(), views.end(), std::back_inserter(pending),
               [&](const SavableView* v) { return NeedsBatchSaving(v, edition); });
  if (pending.empty()) return true;
  const bool all_have_files =
      std::all_of(pending.begin(), pending.end(), [](const SavableView* v) { return !v->FilePath().empty(); });
  if (all_have_files) {
    // Results are not looked at here; the closing check finds whichever views still need saving.
    for (SavableView* v : pending) v->SaveToFile("", nullptr);
  } else if (const std::optional<BatchSaveChoice> choice = questions.batch_dialog()) {
    uint32_t number = choice->sequence_start;
    for (SavableView* v : pending) {
      if (!v->FilePath().empty()) {
        v->SaveToFile("", nullptr);
        continue;
      }
      AutoSaveRequest r;
      r.folder = choice->folder;
      r.name = v->UserTitle();
      const std::optional<win::LocalTime> time = v->PictureTime();
      // Points into `time`, which has to live until BuildAutoSavePath returns.
      r.time = time ? &*time : nullptr;
      r.measurement_size = v->HasLayers() || v->HasCalibration() ? v->MeasurementDataSize() : 0;
      r.deep_colour = v->DeepColour();
      // Only views without a file use up a sequence number, and a name that fails uses one too.
      r.number = choice->sequence ? number++ : v->AutoNumber();
      const AutoSavePath path = namer.BuildAutoSavePath(r);
      if (path.ok) v->SaveToFile(path.path, path.format_options);
      else ReportFailedSaveName(nullptr, path.path);
    }
  }
  return std::none_of(pending.begin(), pending.end(), [&](const SavableView* v) { return NeedsBatchSaving(v, edition); });
}

void ReportFailedSaveName(QWidget* parent, const std::string& path) {
  ShowMessageBox(parent, QStringLiteral("%1\n%2").arg(xlate_qstring("ids_erropenfile"), QString::fromStdString(path)),
                 MessageIcon::Error);
}

}  // namespace kestrix
