// Asking whether modified images are saved before they close, and the batch save of
// every modified image. The image views are reached through SavableView (the image
// view implements it); the questions and the batch dialog through SaveQuestions, so
// the rules run without windows in tests. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings_table.h"
#include "win/clock.h"

class QWidget;

namespace kestrix {

class AutoSaveNamer;

// What the save questions need of an image view.
class SavableView {
 public:
  virtual ~SavableView() = default;
  virtual bool HasPicture() const = 0;
  virtual bool PictureModified() const = 0;
  virtual bool MeasurementModified() const = 0;
  // The picture was opened from a file (not captured or made).
  virtual bool OpenedFromFile() const = 0;
  // The measurement container holds layers / a calibration.
  virtual bool HasLayers() const = 0;
  virtual bool HasCalibration() const = 0;
  // The view's own file; empty when it has none yet.
  virtual std::string FilePath() const = 0;
  // The name the user gave the view; empty when it has its automatic title.
  virtual std::string UserTitle() const = 0;
  virtual uint32_t AutoNumber() const = 0;
  virtual std::optional<win::LocalTime> PictureTime() const = 0;
  virtual uint32_t MeasurementDataSize() const = 0;
  virtual bool DeepColour() const = 0;
  virtual void Activate() = 0;
  // The view's own save (asking for a file name when it has none): false when it
  // failed or the user cancelled.
  virtual bool SaveDocument() = 0;
  // Saves to `path` (empty: its own file) with the format record; false on failure.
  virtual bool SaveToFile(const std::string& path, const uint8_t* format_options) = 0;
};

// A view needs saving when its picture changed, or (standard edition) its measurements
// changed, unless it is a picture from a file whose container holds no layers.
bool NeedsSaving(const SavableView& view, Edition edition);

// The batch-save dialog's choices (it stores them into the naming settings itself).
struct BatchSaveChoice {
  std::string folder;
  bool sequence = false;
  uint32_t sequence_start = 1;
};

// Answers of a Yes/No/Cancel question.
enum class SaveAnswer { Yes, No, Cancel };

struct SaveQuestions {
  // Asks the per-view question (text of the key given) with Yes, No and Cancel.
  std::function<SaveAnswer(const char* key)> ask_view;
  // Runs the "Save Files" dialog; one of PromptSaveAnswerValue, kPromptCancel on escape.
  std::function<int()> ask_many;
  // Runs the batch-save dialog; nothing when cancelled.
  std::function<std::optional<BatchSaveChoice>()> batch_dialog;
};

// Before the program ends: saves or skips each modified view by the multi-save answer,
// or asks each one; false cancels the end.
bool SaveAllModified(const std::vector<SavableView*>& views, Edition edition, const SaveQuestions& questions,
                     int& multi_save_answer);
// Before several views close: true goes on closing.
bool PromptSaveViews(const std::vector<SavableView*>& views, Edition edition, const SaveQuestions& questions,
                     AutoSaveNamer& namer, int& multi_save_answer);
// Saves every modified view with a picture: those with a file in place, the others by
// automatic names in the batch dialog's folder. True when nothing needs saving after.
bool BatchSaveViews(const std::vector<SavableView*>& views, Edition edition, const SaveQuestions& questions,
                    AutoSaveNamer& namer);

// A picture whose automatic name could not be built (a path beyond the system's
// limits) is not written anywhere else: the user is told which path failed.
void ReportFailedSaveName(QWidget* parent, const std::string& path);

}  // namespace kestrix
