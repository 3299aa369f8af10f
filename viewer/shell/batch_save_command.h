// The File menu's Batch Save command (31405): every open image view that can be saved
// and needs it is saved, those with a file in place, the others by automatic names in
// the folder the batch-save dialog chooses. User-interface thread only.
#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

#include "settings_table.h"

namespace kestrix {

class AutoSaveNamer;
class SavableView;
struct BatchSaveChoice;
class CMainFrame;
class OpenImageViews;

inline constexpr int kBatchSaveCmd = 31405;

// The views of the list that can be saved (those that are SavableView), in list order.
std::vector<SavableView*> SavableOpenViews(const OpenImageViews& views);
// Enabled while some view with a picture needs saving.
bool BatchSaveEnabled(const std::vector<SavableView*>& views, Edition edition);

class BatchSaveCommand : public QObject {
  Q_OBJECT
 public:
  // `views` and `namer` are not owned and outlive the frame. `batch_dialog` is the
  // batch-save dialog (empty: none in the program yet, which counts as cancelled).
  BatchSaveCommand(CMainFrame* frame, Edition edition, const OpenImageViews* views, AutoSaveNamer* namer,
                   std::function<std::optional<BatchSaveChoice>()> batch_dialog);
  void OnBatchSave();
  // Batch Save of these views only (the thumbnail strip's selection).
  void SaveViews(const std::vector<SavableView*>& views);
  void UpdateCommandState();

 private:
  CMainFrame* frame_;
  Edition edition_;
  const OpenImageViews* views_;
  AutoSaveNamer* namer_;
  std::function<std::optional<BatchSaveChoice>()> batch_dialog_;
};

}  // namespace kestrix
