#include "browse_file_ops_batch.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <exception>
#include <system_error>

#include "edf_progress_dialog.h"
#include "edf_wizard.h"
#include "message_box_sink.h"
#include "progress_dlg.h"
#include "rastio/rastio.h"
#include "shell/main_frame.h"
#include "shell/open_documents.h"
#include "shell/pixwork_services.h"
#include "stitch_wizard.h"
#include "view/composite_dyeing.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/view_services.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

int SelectedCount(const std::vector<BatchItem>& items) {
  return int(std::count_if(items.begin(), items.end(), [](const BatchItem& i) { return i.selected; }));
}

// Stitch and HDR: two or more selected, or none selected and two or more listed.
bool TakesSeveral(const std::vector<BatchItem>& items) {
  const int selected = SelectedCount(items);
  return selected >= 2 || (selected == 0 && items.size() >= 2);
}

bool CompositeChannelForm(const BatchItem& item) {
  switch (item.bit_count) {
    case 24: case 30: case 33: case 36: case 42: case 48: return true;
    default: return item.bit_count > 0 && item.bit_count < 9 && item.grey;
  }
}

bool CompositeEnabled(const std::vector<BatchItem>& items) {
  const BatchItem* first = nullptr;
  for (const BatchItem& item : items) {
    if (!item.selected) continue;
    if (!item.done || !CompositeChannelForm(item)) return false;
    if (!first) first = &item;
    if (item.width != first->width || item.height != first->height) return false;
  }
  return first != nullptr;
}

BrowseItemsSnapshot Snapshot(const std::vector<BatchItem>& items) {
  BrowseItemsSnapshot snapshot;
  snapshot.reserve(items.size());
  for (const BatchItem& item : items)
    snapshot.push_back({QFile::encodeName(item.path).toStdString(), QFile::encodeName(item.link_target).toStdString(),
                        item.selected});
  return snapshot;
}

// The main frame's hand-over: the worker's reference travels inside the event. The
// frame outlives every job: the progress dialog waits for the worker before it closes.
FileJobHandOver PostTo(CMainFrame* frame) {
  return [frame](std::shared_ptr<FileJobContext> job) {
    if (frame) QCoreApplication::postEvent(frame, new FileJobDoneEvent(std::move(job)));
  };
}

bool RunProgress(const BrowseBatchServices& s, const std::shared_ptr<FileJobContext>& job) {
  return s.run_progress ? s.run_progress(s.owner, job) : RunFileJobProgress(s.owner, job);
}

std::optional<StitchOptions> RunStitchSheet(const BrowseBatchServices& s) {
  if (s.stitch_sheet) return s.stitch_sheet(s.owner);
  if (!s.profile) return std::nullopt;
  CStitchPropertySheet sheet(*s.profile, s.owner);
  if (sheet.DoModal() != kStitchWizardFinish) return std::nullopt;
  return sheet.Options();
}

void OpenResult(CMainFrame* frame, Dib& result) {
  // On a frame that could not be made the job still owns the picture and frees it.
  OpenDibInNewFrame(frame, result, NewFrameOptions{});
}

}  // namespace

bool RunFileJobProgress(QWidget* owner, const std::shared_ptr<FileJobContext>& job) {
  job->TakeWorkerReference();
  CProgressDlg dialog(job, owner);
  try {
    dialog.exec();
  } catch (const std::system_error&) {
    job->GiveBackWorkerReference();
    return false;
  }
  return true;
}

QStringList BatchSourceSet(const std::vector<BatchItem>& items) {
  const bool all = SelectedCount(items) < 2;
  QStringList paths;
  for (const BatchItem& item : items)
    if (all || item.selected) paths << item.SourcePath();
  return paths;
}

std::optional<bool> BatchCommandEnabled(int command, const std::vector<BatchItem>& items, bool composite_open) {
  switch (command) {
    case kCmdBrowseStitch:
    case kCmdBrowseHdr: return TakesSeveral(items);
    case kCmdBrowseEdf: {
      if (!TakesSeveral(items)) return false;
      // A bit count of 0 is not known yet: the loader has not read that picture.
      const bool all = SelectedCount(items) == 0;
      return std::all_of(items.begin(), items.end(),
                         [all](const BatchItem& i) { return (!all && !i.selected) || i.bit_count == 24; });
    }
    case kCmdBrowseComposite: return !composite_open && CompositeEnabled(items);
    default: return std::nullopt;
  }
}

// ---- Jobs ----

FileJobContext::FileJobContext(QStringList paths, FileJobHandOver hand_over)
    : ProcessingJobContext([this](ProcessingJobContext&) { Work(); }),
      paths(std::move(paths)),
      hand_over_(std::move(hand_over)) {}

FileJobContext::~FileJobContext() {
  // The worker's last steps touch the base; let them end before anything goes.
  Join();
  if (on_destroyed) on_destroyed();
}

Dib FileJobContext::Open(const QString& path) {
  ImageInfo info{};
  Dib picture = Dib::adopt(Rastio_Open(QFile::encodeName(path).constData(), &info));
  if (!picture || picture.bitCount() != 24 || picture.header().biWidth <= 0 || picture.header().biHeight == 0)
    return Dib();
  return picture;
}

std::shared_ptr<StitchFileContext> StitchFileContext::Create(QStringList paths, StitchOptions options,
                                                             StitchFunction stitch, FileJobHandOver hand_over) {
  if (!stitch || !hand_over) return nullptr;
  return std::shared_ptr<StitchFileContext>(
      new StitchFileContext(std::move(paths), options, std::move(stitch), std::move(hand_over)));
}

StitchFileContext::StitchFileContext(QStringList paths, StitchOptions options, StitchFunction stitch,
                                     FileJobHandOver hand_over)
    : FileJobContext(std::move(paths), std::move(hand_over)), options(options), stitch_(std::move(stitch)) {}

void StitchFileContext::Work() {
  // Files that do not open or are not 24-bit pictures are left out.
  for (const QString& path : paths)
    if (Dib picture = Open(path)) images_.push_back(std::move(picture));
  if (images_.size() >= 2)
    result = stitch_(options, images_, [this](int percent) { Post(percent); }, [this] { return CancelRequested(); });
  HandOver();
}

std::shared_ptr<HdrFileContext> HdrFileContext::Create(QStringList paths, HdrFunction hdr, FileJobHandOver hand_over) {
  if (!hdr || !hand_over) return nullptr;
  return std::shared_ptr<HdrFileContext>(new HdrFileContext(std::move(paths), std::move(hdr), std::move(hand_over)));
}

HdrFileContext::HdrFileContext(QStringList paths, HdrFunction hdr, FileJobHandOver hand_over)
    : FileJobContext(std::move(paths), std::move(hand_over)), hdr_(std::move(hdr)) {}

void HdrFileContext::Work() {
  bool complete = true;
  for (qsizetype i = 0; i < paths.size(); ++i) {
    if (CancelRequested()) {
      complete = false;
      break;
    }
    ImageInfo info{};
    Dib picture = Dib::adopt(Rastio_Open(QFile::encodeName(paths[i]).constData(), &info));
    if (!picture) continue;  // a file that does not open is left out
    if (picture.bitCount() != 24 || picture.header().biWidth <= 0 || picture.header().biHeight == 0) {
      error = kUnusable;
      break;
    }
    if (!images_.empty() && (picture.width() != images_.front().width() || picture.height() != images_.front().height())) {
      error = kSizeMismatch;
      break;
    }
    Post(int(i * 100 / paths.size()));
    images_.push_back(std::move(picture));
  }
  if (complete && error == kNone && images_.size() >= 2) {
    std::vector<const Dib*> pictures;
    for (const Dib& d : images_) pictures.push_back(&d);
    result = hdr_(pictures);
  }
  HandOver();
}

void OnStitchFilesDone(CMainFrame* frame, std::shared_ptr<StitchFileContext> job) {
  if (!job) return;
  if (job->result) {
    OpenResult(frame, job->result);
    return;
  }
  if (!job->CancelRequested()) ShowMessageBox(frame, xlate_qstring("ids_stitchfail"), MessageIcon::Error);
}

void OnHdrFilesDone(CMainFrame* frame, std::shared_ptr<HdrFileContext> job) {
  if (!job) return;
  if (job->error == HdrFileContext::kSizeMismatch) {
    ShowMessageBox(frame, xlate_qstring("ids_imagesizemismatch"), MessageIcon::Error);
  } else if (job->error == HdrFileContext::kUnusable) {
    ShowMessageBox(frame, xlate_qstring("ids_hdrfail"), MessageIcon::Error);
  } else if (job->result) {
    OpenResult(frame, job->result);
  } else if (!job->CancelRequested()) {
    ShowMessageBox(frame, xlate_qstring("ids_hdrfail"), MessageIcon::Error);
  }
}

BrowseJobReceiver::BrowseJobReceiver(CMainFrame* frame) : QObject(frame), frame_(frame) {
  frame->installEventFilter(this);
}

bool BrowseJobReceiver::eventFilter(QObject* watched, QEvent* event) {
  const int message = int(event->type());
  if (watched != frame_ || (message != kStitchFilesDoneMessage && message != kHdrFilesDoneMessage))
    return QObject::eventFilter(watched, event);
  std::shared_ptr<FileJobContext> job = std::move(static_cast<FileJobDoneEvent*>(event)->job);
  if (message == kStitchFilesDoneMessage)
    OnStitchFilesDone(frame_, std::dynamic_pointer_cast<StitchFileContext>(std::move(job)));
  else
    OnHdrFilesDone(frame_, std::dynamic_pointer_cast<HdrFileContext>(std::move(job)));
  return true;
}

void InstallBrowseJobReceiver(CMainFrame* frame) {
  if (frame && !frame->findChild<BrowseJobReceiver*>(QString(), Qt::FindDirectChildrenOnly)) new BrowseJobReceiver(frame);
}

// ---- Commands ----

void RunBrowseStitch(const BrowseBatchServices& s, const std::vector<BatchItem>& items) {
  const QStringList paths = BatchSourceSet(items);
  if (paths.size() < 2) return;
  const std::optional<StitchOptions> options = RunStitchSheet(s);
  if (!options) return;
  std::shared_ptr<StitchFileContext> job =
      StitchFileContext::Create(paths, *options, s.stitch ? s.stitch : StitchFunction(PixworkStitch), PostTo(s.frame));
  if (!job || !RunProgress(s, job)) ShowMessageBox(s.owner, xlate_qstring("ids_stitchfail"), MessageIcon::Error);
}

void RunBrowseHdr(const BrowseBatchServices& s, const std::vector<BatchItem>& items) {
  const QStringList paths = BatchSourceSet(items);
  if (paths.size() < 2) return;
  std::shared_ptr<HdrFileContext> job =
      HdrFileContext::Create(paths, s.hdr ? s.hdr : HdrFunction(PixworkHdr), PostTo(s.frame));
  // No worker: the command ends without a word.
  if (job) RunProgress(s, job);
}

void RunBrowseEdf(const BrowseBatchServices& s, const std::vector<BatchItem>& items) {
  if (items.size() < 2 || !s.profile) return;
  CEdfPropertySheet sheet(0, *s.profile, {}, s.owner);
  if (sheet.DoModal() != kEdfWizardFinish) return;
  CEDFProgessDlg progress(Snapshot(items), sheet.method, sheet.alignment, sheet.options, s.frame, s.owner);
  progress.exec();
}

void RunBrowseComposite(const BrowseBatchServices& s, const std::vector<BatchItem>& items) {
  const ViewServices& views = s.views ? *s.views : TheViewServices();
  const bool open = (views.composite.imageOpen && views.composite.imageOpen()) ||
                    (views.composite.liveOpen && views.composite.liveOpen());
  if (!s.frame || BatchCommandEnabled(kCmdBrowseComposite, items, open) != true) return;
  // The windows are opened in list order; the channels follow the selection order.
  std::vector<std::pair<uint32_t, CScopeView*>> opened;
  for (const BatchItem& item : items) {
    if (!item.selected) continue;
    const QString path = item.SourcePath();
    if (path.isEmpty()) return;
    // A missing file is reported there and ends the command; windows opened stay.
    QWidget* window = OpenDocumentFile(s.frame, path);
    if (!window) return;
    if (auto* view = window->findChild<CScopeView*>()) opened.emplace_back(item.selection_order, view);
  }
  std::stable_sort(opened.begin(), opened.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CScopeView*> ordered;
  for (const auto& [order, view] : opened) ordered.push_back(view);
  ComposeViewsInOrder(views, ordered);
}

bool ComposeViewsInOrder(const ViewServices& views, const std::vector<CScopeView*>& ordered) {
  std::vector<CompositeChannel> channels;
  const Dib* size = nullptr;
  for (CScopeView* view : ordered) {
    auto* frame = qobject_cast<CScopeFrame*>(view->parentWidget());
    if (!view->HasImage() || !IsCompositeChannelImage(&view->Picture()) || !frame || CompositeBusy(*view)) continue;
    if (size && (view->Picture().width() != size->width() || view->Picture().height() != size->height())) continue;
    if (!size) size = &view->Picture();
    channels.push_back({view, view->Path().isEmpty() ? view->Name() : view->Path(), &view->MutablePicture(),
                        view->Resolution()});
  }
  if (channels.empty()) return false;
  for (const CompositeChannel& c : channels) qobject_cast<CScopeFrame*>(c.view->parentWidget())->busyLock = true;
  if (views.composite.openImage && views.composite.openImage(channels)) return true;
  // No dialog holds them: the frames must not stay unclosable.
  for (const CompositeChannel& c : channels) ReleaseCompositeChannel(*c.view);
  return false;
}

}  // namespace kestrix
