#pragma once
// The folder browser's batch commands on its items: stitching, HDR merging, focus
// stacking and the colour composite of picture files. The browse view hands over its
// items in display order (`BatchItem`); the rules which files a command takes and when
// it is enabled are plain functions.
//
// Stitching and HDR run on a worker per job behind the progress dialog. The job
// (`FileJobContext`) is held by std::shared_ptr: the command, the progress dialog and
// the worker each hold a reference; the worker hands its own to the main frame with
// message 1156 (stitch) or 1159 (HDR), where `BrowseJobReceiver` opens the result or
// names the failure, so whichever lets go last deletes the job on the user-interface
// thread. The worker touches only its job: it opens the files, writes `result` (and
// the HDR error) before the hand-over, and the user-interface thread reads them only
// after the message.
#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/dib.h"
#include "processing_job_context.h"
#include "shell/process_selected.h"

class ProfileStore;
class QWidget;

namespace kestrix {

class CMainFrame;
class CScopeView;
struct ViewServices;

inline constexpr int kCmdBrowseStitch = 30244;
inline constexpr int kCmdBrowseHdr = 30261;
inline constexpr int kCmdBrowseEdf = 31078;
inline constexpr int kCmdBrowseComposite = 31409;
inline constexpr int kStitchFilesDoneMessage = 1156;
inline constexpr int kHdrFilesDoneMessage = 1159;

// One item of the browse list as the batch commands read it.
struct BatchItem {
  QString path;
  QString link_target;  // the resolved target of a link item, else empty
  bool selected = false;
  uint32_t selection_order = 0;  // the selection counter when it was selected
  int bit_count = 0;             // 0 until the loader has read the picture
  bool grey = false;             // a palette picture with the grey palette
  bool done = false;             // the loader is done with the item
  int width = 0, height = 0;
  QString SourcePath() const { return link_target.isEmpty() ? path : link_target; }
};

// The files of a stitch or HDR job: every item when fewer than two are selected,
// else the selected ones, in list order, each by its source path.
QStringList BatchSourceSet(const std::vector<BatchItem>& items);
// Enabled or not for the four commands; nothing for another command.
// `composite_open`: one of the colour composite dialogs is open.
std::optional<bool> BatchCommandEnabled(int command, const std::vector<BatchItem>& items, bool composite_open);

// ---- Stitch and HDR jobs of files ----

class FileJobContext;
using FileJobHandOver = std::function<void(std::shared_ptr<FileJobContext>)>;
using HdrFunction = std::function<Dib(const std::vector<const Dib*>& pictures)>;

class FileJobContext : public ProcessingJobContext, public std::enable_shared_from_this<FileJobContext> {
 public:
  virtual ~FileJobContext();
  // For the progress dialog, which starts the worker once it can receive its posts:
  // the worker's reference is taken before, and given back when no thread was made.
  void TakeWorkerReference() { worker_reference_ = shared_from_this(); }
  void GiveBackWorkerReference() { worker_reference_.reset(); }
  // The message the worker's hand-over carries (1156 or 1159).
  virtual int DoneMessage() const = 0;

  const QStringList paths;
  Dib result;
  // Called once, from the destructor (tests count deletions with it).
  std::function<void()> on_destroyed;

 protected:
  FileJobContext(QStringList paths, FileJobHandOver hand_over);
  // The 24-bit pictures of positive size are kept; other files are freed or skipped.
  static Dib Open(const QString& path);
  void HandOver() { hand_over_(std::move(worker_reference_)); }
  // The worker's body: opens the files, computes `result`, and ends with HandOver().
  virtual void Work() = 0;
  std::vector<Dib> images_;  // the opened pictures, freed with the job

 private:
  FileJobHandOver hand_over_;
  std::shared_ptr<FileJobContext> worker_reference_;
};

class StitchFileContext final : public FileJobContext {
 public:
  static std::shared_ptr<StitchFileContext> Create(QStringList paths, StitchOptions options, StitchFunction stitch,
                                                   FileJobHandOver hand_over);
  int DoneMessage() const override { return kStitchFilesDoneMessage; }
  const StitchOptions options;

 private:
  StitchFileContext(QStringList paths, StitchOptions options, StitchFunction stitch, FileJobHandOver hand_over);
  void Work() override;
  StitchFunction stitch_;
};

class HdrFileContext final : public FileJobContext {
 public:
  enum Error { kNone = 0, kUnusable = 1, kSizeMismatch = 2 };
  static std::shared_ptr<HdrFileContext> Create(QStringList paths, HdrFunction hdr, FileJobHandOver hand_over);
  int DoneMessage() const override { return kHdrFilesDoneMessage; }
  Error error = kNone;  // written by the worker before the hand-over

 private:
  HdrFileContext(QStringList paths, HdrFunction hdr, FileJobHandOver hand_over);
  void Work() override;
  HdrFunction hdr_;
};

// Messages 1156 and 1159 to the main frame: the finished job and the worker's reference.
class FileJobDoneEvent : public QEvent {
 public:
  explicit FileJobDoneEvent(std::shared_ptr<FileJobContext> job)
      : QEvent(QEvent::Type(job->DoneMessage())), job(std::move(job)) {}
  std::shared_ptr<FileJobContext> job;
};

// The main frame's handlers: a result opens in a new image window without metadata; a
// stitch without result that was not cancelled shows "ids_stitchfail"; an HDR job
// shows "ids_imagesizemismatch" or "ids_hdrfail" for its two errors, and "ids_hdrfail"
// for no result unless cancelled. The reference is released on return.
void OnStitchFilesDone(CMainFrame* frame, std::shared_ptr<StitchFileContext> job);
void OnHdrFilesDone(CMainFrame* frame, std::shared_ptr<HdrFileContext> job);

// Serves 1156 and 1159 on the main frame (an event filter, child of the frame).
class BrowseJobReceiver : public QObject {
  Q_OBJECT
 public:
  explicit BrowseJobReceiver(CMainFrame* frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CMainFrame* frame_;
};
void InstallBrowseJobReceiver(CMainFrame* frame);

// ---- The commands ----

// What the commands need. Unset functions take the program's own: the options-only
// stitch wizard, pixwork's stitching and HDR, the progress dialog, the focus-stacking
// wizard and progress dialog in browse mode, and the image views' composite hand-over.
struct BrowseBatchServices {
  QWidget* owner = nullptr;
  CMainFrame* frame = nullptr;      // gets 1156 and 1159, opens the composite's windows
  ProfileStore* profile = nullptr;  // the wizards' sections
  std::function<std::optional<StitchOptions>(QWidget* owner)> stitch_sheet;
  StitchFunction stitch;
  HdrFunction hdr;
  // Runs the progress dialog until it closes; false when no worker could be started.
  std::function<bool(QWidget* owner, const std::shared_ptr<FileJobContext>& job)> run_progress;
  const ViewServices* views = nullptr;  // null: the program's
};

// The program's progress dialog on a file job: the worker's reference is taken, the
// dialog starts the worker once it can receive its posts and runs until it closes.
bool RunFileJobProgress(QWidget* owner, const std::shared_ptr<FileJobContext>& job);

void RunBrowseStitch(const BrowseBatchServices& services, const std::vector<BatchItem>& items);
void RunBrowseHdr(const BrowseBatchServices& services, const std::vector<BatchItem>& items);
// The focus-stacking wizard for files, then its progress dialog in browse mode, which
// takes its files from the items (the selected ones when more than one is, else all).
void RunBrowseEdf(const BrowseBatchServices& services, const std::vector<BatchItem>& items);
// The selected files open (or their windows activate) and become the composite's
// channels in the order the user selected them.
void RunBrowseComposite(const BrowseBatchServices& services, const std::vector<BatchItem>& items);
// The colour composite of views in the order given: each whose picture can be a
// channel, has the first accepted picture's size and whose frame is free gives a
// channel, held busy while the dialog has it. False when no view gave one or the
// dialog did not open (the frames are free again then).
bool ComposeViewsInOrder(const ViewServices& views, const std::vector<CScopeView*>& ordered);

}  // namespace kestrix
