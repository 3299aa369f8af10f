#pragma once
// The focus-stacking progress dialog: submits one job to the engine as soon as it is
// shown, follows its progress, and hands the fused picture to the main frame (message
// 2028), where it opens in a new image window. Mode 0 stacks files of the folder
// browser, modes 1 and 2 open pictures. Only Cancel and Escape close it, and both wait
// for the engine to be idle first, so the engine never writes into buffers that are
// gone; Enter does nothing.
#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edf_engine.h"
#include "edf_progress_relay.h"
#include "image_picking.h"
#include "imaging/dib.h"
#include "job_progress_dialog.h"

class ProfileStore;
class QProgressBar;
class QPushButton;

namespace kestrix {

inline constexpr int kEdfProgressMessage = 2030;

// One item of the folder browser as the file job sees it, in display order.
struct BrowseItem {
  std::string path;
  std::string link_target;  // the resolved target when the item is a link, else empty
  bool selected = false;
};
// The browser's items at the moment of the command (supplied by the browser).
using BrowseItemsSnapshot = std::vector<BrowseItem>;

// The files a file job stacks: the selected items when more than one is selected,
// else every item provided there is more than one; a link stands for its target.
std::vector<std::string> CollectEdfPaths(const BrowseItemsSnapshot& items);

class CEDFProgessDlg : public JobProgressDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 1265, kProgress = 1169, kCancel = 1216;

  // Modes 1 and 2: the pictures (24-bit, one size; not owned, they must outlive the
  // dialog). The result buffer takes the first picture's size and header.
  CEDFProgessDlg(int mode, std::vector<const Dib*> images, int method, int alignment, const EdfOptions& options,
                 bool temporary, double resolution, QObject* main_frame, QWidget* parent = nullptr);
  // Mode 0: the files of the browser's items.
  CEDFProgessDlg(const BrowseItemsSnapshot& items, int method, int alignment, const EdfOptions& options,
                 QObject* main_frame, QWidget* parent = nullptr);
  ~CEDFProgessDlg() override;

  int ModeWord() const { return alignment_ * 256 + method_; }
  const std::vector<std::string>& Paths() const { return paths_; }
  bool HasResult() const { return !result_.empty(); }
  // Whether a job was handed to the engine.
  bool Submitted() const { return submitted_; }

  // Cancel and Escape: the engine is made idle under a wait cursor, then the dialog closes.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Build();
  void Submit();
  void OnProgress(uintptr_t first, int32_t code);
  void CancelJob();
  void PostOutcome(int code, const QString& file);

  int mode_;
  int method_;
  int alignment_;
  EdfOptions options_;
  bool temporary_ = false;
  double resolution_ = 0;
  QPointer<QObject> main_frame_;
  std::vector<std::string> paths_;
  std::vector<const char*> path_pointers_;
  std::vector<const Dib*> images_;
  std::vector<const uint8_t*> rows_;
  Dib result_;
  EdfProgressRelay relay_;
  bool shown_ = false;
  bool submitted_ = false;
  bool closing_ = false;
};

// The command over the open images: the options wizard in mode 1 over `entries`, then,
// when it was finished, the progress dialog on the chosen pictures with the captured
// flag and the common resolution. The result goes to `main_frame`.
void RunEdfSheet(QWidget* owner, ProfileStore& profile, std::vector<ImageListEntry> entries, bool captured,
                 double resolution, QObject* main_frame);

}  // namespace kestrix
