/*
 * Connects the main window's focus stacking (EDF), stitch, HDR and mosaic commands to the open
 * images and, for the first two, to live camera processing. Enabling and running a command both
 * start from a fresh list of open images, from which CollectCandidates picks the usable ones as
 * indices. A live run turns its command into a stop command, and an active camera makes it open a
 * live frame instead. Stitching of open images runs as a shared job behind a progress dialog; its
 * worker returns the job as an event posted to the frame, which the event filter here intercepts.
 * HDR runs directly and opens its result in a new frame.
 */
#include "process_commands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeySequence>

#include <system_error>

#include "command_routing.h"
#include "main_frame.h"
#include "message_box_sink.h"
#include "open_documents.h"
#include "open_image_views.h"
#include "progress_dlg.h"
#include "stitch_done.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

struct CommandName {
  int id;
  const char* text;
  QKeyCombination key;  // the main window's accelerator, if any
};
// The texts are the last resort, used when the action has no text yet and no translation exists.
constexpr CommandName kCommands[] = {
    {kEdfCmd, "ED&F...", Qt::CTRL | Qt::Key_F},
    {kStitchCmd, "S&titch...", Qt::CTRL | Qt::SHIFT | Qt::Key_T},
    {kHdrCmd, "&High Dynamic Range (HDR)...", {}},
    {kMosaicCmd, "M&osaic...", {}},
};

// Copies the entries at the given indices, in that order. The indices must lie inside the list, as
// those from CollectCandidates do; a choice made by the user goes through ChosenPictures instead.
std::vector<OpenImageEntry> Pick(const std::vector<OpenImageEntry>& entries, const std::vector<size_t>& indices) {
  std::vector<OpenImageEntry> out;
  out.reserve(indices.size());
  for (size_t i : indices) out.push_back(entries[i]);
  return out;
}

// The pictures of the chosen candidates; a choice outside the list gives a null entry,
// which the job refuses.
std::vector<const Dib*> ChosenPictures(const std::vector<OpenImageEntry>& candidates, const std::vector<size_t>& order) {
  std::vector<const Dib*> pictures;
  for (size_t i : order) pictures.push_back(i < candidates.size() ? candidates[i].picture : nullptr);
  return pictures;
}

}  // namespace

// The entries hold the pictures by pointer, so a list is gathered anew for each use and not kept
// between commands.
std::vector<OpenImageEntry> ProcessableEntries(const OpenImageViews& views) {
  std::vector<OpenImageEntry> entries;
  for (QWidget* view : views.Views()) {
    // Views that do not implement ProcessableView give null here and are left out.
    const auto* v = dynamic_cast<const ProcessableView*>(view);
    if (!v) continue;
    entries.push_back({v->Title().toStdString(), v->Picture(), v->Resolution(), v->Captured()});
  }
  return entries;
}

StitchDoneEvent::StitchDoneEvent(std::shared_ptr<StitchImageContext> job)
    : QEvent(QEvent::Type(kStitchDoneMessage)), job(std::move(job)) {}

// True means that the dialog ran to its end, not that the stitch succeeded; the outcome travels
// with the job in the posted event.
bool RunStitchProgress(QWidget* owner, const std::shared_ptr<StitchImageContext>& job) {
  // Taken before the dialog starts, so that the job already counts the worker as an owner when it
  // begins to run.
  job->TakeWorkerReference();
  CProgressDlg dialog(job, owner);
  try {
    dialog.exec();
  } catch (const std::system_error&) {
    // A system_error is what the standard library throws when a thread cannot be started. No
    // worker will then hand the reference back, so it is returned here.
    job->GiveBackWorkerReference();
    return false;
  }
  return true;
}

ProcessCommands::ProcessCommands(CMainFrame* frame, const OpenImageViews* views, ProcessServices services)
    : QObject(frame), frame_(frame), views_(views), services_(std::move(services)) {
  // StitchSelectedImages calls this service without a check and relies on this default.
  if (!services_.run_progress) services_.run_progress = RunStitchProgress;
  for (const CommandName& c : kCommands) {
    QAction* action = frame->Action(c.id);
    const char* translated = xlate_menu_text(QByteArray::number(c.id).constData());
    // A text the action already has wins, then the translation found under the decimal command id,
    // then the table's own text.
    if (action->text().isEmpty()) action->setText(QString::fromUtf8(translated ? translated : c.text));
    if (c.key != QKeyCombination()) action->setShortcut(QKeySequence(c.key));
    // Qt honours an action's shortcut only when the action belongs to a widget, so adding it to
    // the frame makes the keys work without a menu.
    frame->addAction(action);
  }
  HandleCommand(frame, kEdfCmd, this, [this] { OnEdf(); });
  HandleCommand(frame, kStitchCmd, this, [this] { OnStitch(); });
  HandleCommand(frame, kHdrCmd, this, [this] { OnHdr(); });
  HandleCommand(frame, kMosaicCmd, this, [this] { OnMosaic(); });
  connect(frame, &CMainFrame::CommandStatesDue, this, &ProcessCommands::UpdateCommandStates);
  frame->installEventFilter(this);
  // Sets the first states; later updates come from the frame's signal and from the event filter.
  UpdateCommandStates();
}

// Without a view list there are no entries, which leaves the commands on open images without
// candidates.
std::vector<OpenImageEntry> ProcessCommands::Entries() const {
  return views_ ? ProcessableEntries(*views_) : std::vector<OpenImageEntry>{};
}

LiveProcessingState ProcessCommands::Live() const { return services_.live ? services_.live() : LiveProcessingState{}; }

bool ProcessCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched != frame_) return QObject::eventFilter(watched, event);
  const int message = int(event->type());
  if (message == kStitchDoneMessage) {
    // Moves the job out, because Qt deletes the event after delivery. Returning true then ends the
    // handling, so the frame itself never sees this message.
    OnStitchDone(frame_, std::move(static_cast<StitchDoneEvent*>(event)->job));
    return true;
  }
  // A child frame made, activated or closed may change which images are open and
  // whether a live window is active; the frame still handles the message itself.
  if (message == kChildClosedMessage || StatusModeOfKindMessage(message) >= 0) UpdateCommandStates();
  return QObject::eventFilter(watched, event);
}

void ProcessCommands::UpdateCommandStates() {
  frame_->Action(kEdfCmd)->setEnabled(EdfEnabled());
  frame_->Action(kStitchCmd)->setEnabled(StitchEnabled());
  frame_->Action(kHdrCmd)->setEnabled(HdrEnabled());
  frame_->Action(kMosaicCmd)->setEnabled(MosaicEnabled());
}

// A running live EDF keeps the command enabled, since it is then the way to stop it. With an
// active camera, open images do not count: capture must be possible and no live stitch may run.
// Otherwise two candidates are needed, so one open image leaves it disabled.
bool ProcessCommands::EdfEnabled() const {
  const LiveProcessingState live = Live();
  if (live.live_edf_running) return true;
  if (live.live_camera_active) return !live.live_stitch_running && live.can_capture;
  return CollectCandidates(Entries(), SelectionRule::Edf).size() >= 2;
}

// The mirror image of EdfEnabled: live EDF and live stitch exclude each other, and each command
// stays available to stop its own run.
bool ProcessCommands::StitchEnabled() const {
  const LiveProcessingState live = Live();
  if (live.live_stitch_running) return true;
  if (live.live_camera_active) return !live.live_edf_running && live.can_capture;
  return CollectCandidates(Entries(), SelectionRule::StitchOrHdr).size() >= 2;
}

// Takes no account of the live state and uses the same selection rule as stitching.
bool ProcessCommands::HdrEnabled() const {
  return CollectCandidates(Entries(), SelectionRule::StitchOrHdr).size() >= 2;
}

// One candidate is enough here, unlike the other commands.
bool ProcessCommands::MosaicEnabled() const { return !CollectCandidates(Entries(), SelectionRule::Mosaic).empty(); }

// The order of the tests decides the meaning of the command: stop a running live EDF, else open a
// live frame for the camera, else process the open images. It must match the order in EdfEnabled.
void ProcessCommands::OnEdf() {
  const LiveProcessingState live = Live();
  if (live.live_edf_running) {
    if (services_.stop_live_edf) services_.stop_live_edf();
    return;
  }
  if (live.live_camera_active) {
    if (!live.live_stitch_running) frame_->CreateChildFrame(QStringLiteral("CEdfFrame"), kLiveEdfFrameResource, true);
    return;
  }
  const std::vector<OpenImageEntry> entries = Entries();
  const std::vector<size_t> candidates = CollectCandidates(entries, SelectionRule::Edf);
  if (candidates.size() < 2 || !services_.edf_sheet) return;
  // The indices refer to the full entry list, so the captured flag and the resolution are computed
  // from that list and not from the picked copy.
  services_.edf_sheet(frame_, Pick(entries, candidates), AllCaptured(entries, candidates),
                      CommonResolution(entries, candidates));
}

void ProcessCommands::OnStitch() {
  const LiveProcessingState live = Live();
  if (live.live_stitch_running) {
    if (services_.stop_live_stitch) services_.stop_live_stitch();
    return;
  }
  if (!live.live_camera_active) {
    StitchSelectedImages();
    return;
  }
  if (!live.live_edf_running) frame_->CreateChildFrame(QStringLiteral("CStitchFrame"), kLiveStitchFrameResource, true);
}

void ProcessCommands::StitchFailed() {
  ShowMessageBox(frame_, xlate_qstring("ids_stitchfail"), MessageIcon::Error);
}

// The order in the user's choice indexes the candidates, not all entries. With candidates at
// entries 1 and 3, an order of {1, 0} stitches entry 3 first and entry 1 second. A cancelled sheet
// or fewer than two chosen images ends the command silently.
void ProcessCommands::StitchSelectedImages() {
  const std::vector<OpenImageEntry> entries = Entries();
  const std::vector<size_t> indices = CollectCandidates(entries, SelectionRule::StitchOrHdr);
  if (indices.size() < 2 || !services_.stitch_sheet) return;
  const std::vector<OpenImageEntry> candidates = Pick(entries, indices);
  const std::optional<StitchChoice> choice = services_.stitch_sheet(frame_, candidates);
  if (!choice || choice->order.size() < 2) return;
  // A local copy lets the callback capture the frame alone and not this object.
  CMainFrame* frame = frame_;
  // The worker hands its reference over inside the event; the frame outlives every job,
  // because the progress dialog waits for the worker before it closes.
  auto hand_over = [frame](std::shared_ptr<StitchImageContext> job) {
    // postEvent may be called from another thread and takes ownership of the event. The event is
    // delivered in the frame's thread, where the filter picks it up.
    QCoreApplication::postEvent(frame, new StitchDoneEvent(std::move(job)));
  };
  std::shared_ptr<StitchImageContext> job =
      StitchImageContext::Create(ChosenPictures(candidates, choice->order), choice->options,
                                 AllCaptured(entries, indices), CommonResolution(entries, indices),
                                 services_.stitch, hand_over);
  if (!job) {
    StitchFailed();
    return;
  }
  if (!services_.run_progress(frame_, job)) StitchFailed();
}

void ProcessCommands::OnHdr() {
  const std::vector<OpenImageEntry> entries = Entries();
  const std::vector<size_t> indices = CollectCandidates(entries, SelectionRule::StitchOrHdr);
  if (indices.size() < 2 || !services_.hdr_dialog || !services_.hdr) return;
  const std::vector<OpenImageEntry> candidates = Pick(entries, indices);
  const std::vector<size_t> selected = services_.hdr_dialog(frame_, candidates);
  if (selected.size() < 2) return;
  const std::vector<const Dib*> pictures = ChosenPictures(candidates, selected);
  // An out-of-range choice became a null picture, so passing this loop also proves that
  // selected.front() is a valid index for the resolution below.
  for (const Dib* p : pictures)
    if (!p) return;
  // The merge runs in this call and blocks the window, hence the wait cursor; it is restored
  // before a message box can appear.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Dib result = services_.hdr(pictures);
  QApplication::restoreOverrideCursor();
  if (!result) {
    ShowMessageBox(frame_, xlate_qstring("ids_hdrfail"), MessageIcon::Error);
    return;
  }
  NewFrameOptions options;
  // The new image takes its scale from the first selected picture, in the order the dialog
  // returned.
  options.pixel_scale = candidates[selected.front()].resolution;
  OpenDibInNewFrame(frame_, result, std::move(options));
}

void ProcessCommands::OnMosaic() {
  const std::vector<OpenImageEntry> entries = Entries();
  if (entries.empty() || !services_.mosaic_sheet) return;
  std::vector<std::pair<QString, const Dib*>> list;
  // The sheet gets pointers to the views' pictures, not copies, and nothing is returned from it to
  // handle here.
  for (size_t i : CollectCandidates(entries, SelectionRule::Mosaic))
    list.emplace_back(QString::fromStdString(entries[i].title), entries[i].picture);
  services_.mosaic_sheet(frame_, list);
}

}  // namespace kestrix
