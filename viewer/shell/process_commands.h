// The commands that work on several open images at once: focus stacking (EDF),
// stitching, HDR merging and the mosaic layout. With a live camera window active, EDF
// and Stitch switch the live variants on and off instead. Stitching runs on its own
// worker behind the progress dialog; the worker's reference comes back to the main
// frame with message 1155. The sheets, dialogs and engines belong to other parts of
// the program and are reached through ProcessServices. User-interface thread only.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "process_selected.h"

namespace kestrix {

class CMainFrame;
class OpenImageViews;

inline constexpr int kEdfCmd = 31078;
inline constexpr int kStitchCmd = 30244;
inline constexpr int kHdrCmd = 30261;
inline constexpr int kMosaicCmd = 30920;
inline constexpr int kLiveEdfFrameResource = 556;
inline constexpr int kLiveStitchFrameResource = 557;

// What an operation needs of an open image view (the image view implements it).
class ProcessableView {
 public:
  virtual ~ProcessableView() = default;
  virtual QString Title() const = 0;       // its path or automatic title
  virtual const Dib* Picture() const = 0;  // null: no picture
  virtual double Resolution() const = 0;
  virtual bool Captured() const = 0;
};

// The entries of the listed views that are ProcessableView, in list order.
std::vector<OpenImageEntry> ProcessableEntries(const OpenImageViews& views);

// The live frame as these commands see it (camera panel activity bits 0x400 / 0x800).
struct LiveProcessingState {
  bool live_camera_active = false;  // the active child is a live camera frame
  bool can_capture = false;         // that frame can capture now
  bool live_stitch_running = false;
  bool live_edf_running = false;
};

// What the stitching sheet gives back on Finish: the chosen candidates (indices into
// the list it was given) in the user's order, and the option pages' values.
struct StitchChoice {
  std::vector<size_t> order;
  StitchOptions options;
};

struct ProcessServices {
  std::function<LiveProcessingState()> live;  // empty: no live frame
  // Stop the running live stitching / focus stacking with the result shown (the live
  // part clears its frame's reference).
  std::function<void()> stop_live_stitch;
  std::function<void()> stop_live_edf;
  // The stitching sheet on the candidates; nothing unless it ended with Finish.
  std::function<std::optional<StitchChoice>(QWidget* owner, const std::vector<OpenImageEntry>& candidates)> stitch_sheet;
  StitchFunction stitch;
  // Runs the progress dialog until it closes; false when no worker could be started.
  // Empty: the program's progress dialog.
  std::function<bool(QWidget* owner, const std::shared_ptr<StitchImageContext>& job)> run_progress;
  // The HDR dialog: the selected candidates in order (indices); empty when cancelled.
  std::function<std::vector<size_t>(QWidget* owner, const std::vector<OpenImageEntry>& candidates)> hdr_dialog;
  std::function<Dib(const std::vector<const Dib*>& pictures)> hdr;
  // The mosaic sheet on (title, picture) entries.
  std::function<void(QWidget* owner, const std::vector<std::pair<QString, const Dib*>>& entries)> mosaic_sheet;
  // The focus-stacking sheet and its progress dialog on the candidates, with the
  // captured flag and the common resolution; they open the result themselves.
  std::function<void(QWidget* owner, const std::vector<OpenImageEntry>& candidates, bool captured,
                     double resolution)>
      edf_sheet;
};

// Message 1155 to the main frame: the finished job and the worker's reference.
class StitchDoneEvent : public QEvent {
 public:
  explicit StitchDoneEvent(std::shared_ptr<StitchImageContext> job);
  std::shared_ptr<StitchImageContext> job;
};

// The program's progress dialog on a stitching job: the worker's reference is taken,
// the dialog starts the worker once it can receive its posts, and runs until it closes.
bool RunStitchProgress(QWidget* owner, const std::shared_ptr<StitchImageContext>& job);

class ProcessCommands : public QObject {
  Q_OBJECT
 public:
  // `views` (not owned) outlives the frame.
  ProcessCommands(CMainFrame* frame, const OpenImageViews* views, ProcessServices services);

  void OnEdf();
  void OnStitch();
  void OnHdr();
  void OnMosaic();
  void UpdateCommandStates();
  bool EdfEnabled() const;
  bool StitchEnabled() const;
  bool HdrEnabled() const;
  bool MosaicEnabled() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<OpenImageEntry> Entries() const;
  LiveProcessingState Live() const;
  void StitchSelectedImages();
  void StitchFailed();

  CMainFrame* frame_;
  const OpenImageViews* views_;
  ProcessServices services_;
};

}  // namespace kestrix
