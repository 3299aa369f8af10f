#include "image_frames.h"

#include <QMessageBox>
#include <QPointer>
#include <cmath>
#include <cstring>

#include "app.h"
#include "capture_engine_start.h"
#include "fit_zoom.h"
#include "frame_live_commands.h"
#include "maintenance_dialogs.h"  // the dialog the live commands keep
#include "frame_window_commands.h"
#include "measurement_notify.h"
#include "open_documents.h"
#include "program_metadata_store.h"
#include "program_save_road.h"
#include "ruler_steps.h"
#include "status_bar_more_click.h"
#include "tab_group_commands.h"
#include "child_command_states.h"
#include "command_line_files.h"
#include "download_progress_dlg.h"
#include "drop_target.h"
#include "picture_dialogs.h"
#include "histogram_dialog.h"
#include "view/measurement_block.h"
#include "view/scope_view.h"
#include "edf_view.h"
#include "capture/live_stitch.h"
#include "process_commands.h"
#include "capture/live_frame.h"
#include "updater/curl_transfer.h"
#include "foundation/message_box_sink.h"
#include "foundation/screen_dpi.h"
#include "foundation/processing_hooks.h"
#include "imaging/dib.h"
#include "imaging/image_info.h"
#include "view/export_options_dialog.h"
#include "view/scope_frame.h"
#include "view/undo_pane.h"
#include "view/undo_store.h"
#include "view/view_file_commands.h"
#include "view/hand_on.h"
#include "view/crop_resolution.h"
#include "app_paths.h"
#include "process_commands.h"
#include "result_pictures.h"
#include <algorithm>
#include "window_commands.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr double kDoubleEpsilon = 2.220446049250313e-16;
constexpr int kImageFrameActivatedMessage = 1134;

std::string& ImageUrlCaFile() {
  static std::string file;
  return file;
}

AskSave& SaveQuestion() {
  static AskSave ask;
  return ask;
}

Edition EditionOf(const AppState& state) {
  return state.branding.astro_edition ? Edition::kAstronomy : Edition::kStandard;
}

// The image view with the shell's interfaces, over the plain view or a kind of view
// with more (the live focus-stacking view).
template <class ViewBase>
class ShellViewOf final : public ViewBase,
                          public SavableView,
                          public ResultView,
                          public CachedPictureView,
                          public MeasurementListener,
                          public ProcessableView {
 public:
  template <class... Args>
  explicit ShellViewOf(Args&&... args) : ViewBase(std::forward<Args>(args)...) {}

  // What focus stacking, stitching, HDR and the mosaic take of an open image.
  QString Title() const override { return this->HasFile() ? this->Path() : this->Name(); }
  const Dib* Picture() const override { return this->HasImage() ? &this->CScopeView::Picture() : nullptr; }
  double Resolution() const override { return this->CScopeView::Resolution(); }
  bool Captured() const override { return this->CScopeView::Captured(); }

  bool HasPicture() const override { return this->HasImage(); }
  bool PictureModified() const override { return (this->Flags() & CScopeView::kPictureModified) != 0; }
  bool MeasurementModified() const override { return (this->Flags() & CScopeView::kMeasurementsModified) != 0; }
  bool OpenedFromFile() const override { return (this->Flags() & CScopeView::kOpenedFlag) != 0; }
  bool HasLayers() const override {
    const auto& count = this->Services().layers.count;
    return count && count(this) > 0;
  }
  bool HasCalibration() const override { return this->Resolution() >= kDoubleEpsilon; }
  std::string FilePath() const override { return this->HasFile() ? this->Path().toStdString() : std::string(); }
  std::string UserTitle() const override {
    return this->UserNamed() && !this->HasFile() ? this->Path().toStdString() : std::string();
  }
  uint32_t AutoNumber() const override { return this->Name().toUInt(); }
  std::optional<win::LocalTime> PictureTime() const override { return std::nullopt; }
  // The bytes of the measurement data a saved picture carries (the container's
  // serialized form), which decides the formats that can hold it.
  uint32_t MeasurementDataSize() const override {
    const auto& container = this->Services().capture.container;
    if (!container) return 0;
    const MeasurementContainerView c = container(this);
    return c.serializedSize ? c.serializedSize(true) : 0;
  }
  bool DeepColour() const override { return DibIsDeep(this->CScopeView::Picture()); }
  void Activate() override {
    if (this->parentWidget()) this->parentWidget()->activateWindow();
  }
  bool SaveDocument() override {
    const auto& save = TheViewServices().saving.saveDocument;
    return save && save(this);
  }
  bool SaveToFile(const std::string& path, const uint8_t* format) override {
    return this->SaveForBatch(path.empty() ? nullptr : &path, format);
  }
  void DropImageCaches() override {
    CScopeView::DropImageCaches();
    this->viewport()->update();
  }
  void OnMeasurementChange(int event) override { this->OnMeasurementEvent(event); }
  // The colour composite's results land here (1146).
  void TakeCompositePicture(const Dib& picture) override {
    if (UpdatePixelsInPlace(*this, picture)) this->viewport()->update();
  }
  void SetPixelScale(double scale) override { SetViewResolution(*this, scale); }
  void SetCompositeOutput(bool on) override { CScopeView::SetCompositeOutput(on); }
  void SetCompositeRefresh(bool on) override { CScopeView::SetCompositeRefresh(on); }
  bool RefreshComparison() override {
    const auto& refresh = this->Services().browsing.refreshComparison;
    return refresh && refresh(this);
  }
};
using ShellScopeView = ShellViewOf<CScopeView>;
using ShellEdfView = ShellViewOf<CEdfView>;
using ShellStitchView = ShellViewOf<CStitchView>;

class ShellScopeFrame final : public CScopeFrame, public ChildFrameStateSource, public ChildCommandHandler {
 public:
  // `makeView` empty: the plain image view.
  ShellScopeFrame(unsigned kind, AppState* state, CMainFrame* main, ViewMaker makeView = {})
      : CScopeFrame(kind, nullptr, nullptr,
                    makeView ? std::move(makeView)
                             : [](CScopeFrame* f, unsigned k) { return std::make_unique<ShellScopeView>(f, k); }),
        state_(state),
        main_(main) {
    setProperty(kFrameClassProperty, kind == kSerKind ? QStringLiteral("CSerFrame") : QStringLiteral("CImageFrame"));
    extraEvents = [this](QEvent* e) { return OnShellEvent(e); };
    savePrompt = [this] { return AskToClose(); };
    connect(View(), &CScopeView::ZoomChanged, this, [this] {
      if (main_ && main_->TabGroups() && main_->TabGroups()->ActiveChild() == this) UpdateUnitPane(*state_, main_, this);
    });
  }

  CScopeView* view() const { return View(); }
  SavableView& savable() const { return *dynamic_cast<SavableView*>(View()); }
  // The live focus-stacking view of an EDF frame (null for other frames).
  CEdfView* edf() const { return dynamic_cast<CEdfView*>(View()); }
  // The live stitching view of a stitching frame (null for other frames).
  CStitchView* stitch() const { return dynamic_cast<CStitchView*>(View()); }

  ChildFrameState FrameState() const override {
    return {NeedsSaving(savable(), EditionOf(*state_)), view()->HasImage() && !view()->HasFile()};
  }
  // The unit pane follows the frame that becomes the current tab.
  void showEvent(QShowEvent* event) override {
    CScopeFrame::showEvent(event);
    if (main_) UpdateUnitPane(*state_, main_, this);
  }

  std::optional<bool> CommandEnabled(int command) const override {
    switch (command) {
      case 30780: return view()->HasImage() && view()->Zoom().numerator != view()->Zoom().denominator;
      case 30779: return view()->HasImage();
      case kCmdEdfFreeze:
        if (edf()) return edf()->FreezeEnabled();
        if (stitch()) return stitch()->FreezeEnabled();
        return std::nullopt;
      default: return std::nullopt;
    }
  }
  std::optional<bool> CommandChecked(int command) const override {
    if (command == kCmdEdfFreeze && edf()) return edf()->FreezeChecked();
    if (command == kCmdStitchFreeze && stitch()) return stitch()->FreezeChecked();
    return std::nullopt;
  }
  void RunCommand(int command) override {
    if (command == 30780) view()->SetZoom(100, 100);
    if (command == 30779) view()->FitZoom(-3);
    if (command == kCmdEdfFreeze && edf()) edf()->OnFreeze();
    if (command == kCmdStitchFreeze && stitch()) stitch()->OnFreeze();
  }

 private:
  bool OnShellEvent(QEvent* e) {
    const int type = int(e->type());
    if (type == kMeasurementBroadcastMessage || type == kRepaintRulersAndViewMessage) {
      // The units may have changed; the frame repaints as well.
      if (main_ && main_->TabGroups() && main_->TabGroups()->ActiveChild() == this) UpdateUnitPane(*state_, main_, this);
      return false;
    }
    if (type == kOpenPathMessage) {
      view()->OnOpenPath(static_cast<OpenPathEvent*>(e)->path);
      return true;
    }
    if (type == kPictureMessage) {
      auto* picture = static_cast<PictureEvent*>(e);
      if (auto* details = dynamic_cast<NewFramePictureEvent*>(picture)) {
        view()->AttachImage(std::move(details->dib), std::move(details->measurement_data),
                            details->zoom_denominator, details->zoom_numerator, details->path, details->captured,
                            details->pixel_scale);
        // A captured picture's record goes with its saves.
        if (details->capture_info) {
          view()->Info() = *details->capture_info;
          view()->Info().measurementBlock = nullptr;
          view()->Info().measurementSize = 0;
        }
      } else {
        view()->AttachImage(std::move(picture->dib), {}, 0, 0, QString(), false, 0);
      }
      return true;
    }
    if (type == kDarkFieldProgressMessage || type == kFlatFieldProgressMessage) {
      // The camera pane's correction dialogs show the engine's progress.
      const auto* engine = static_cast<EngineEvent*>(e);
      if (FrameLiveCommands* live = FrameLiveCommands::Of(main_)) {
        if (type == kDarkFieldProgressMessage) {
          live->Pane().OnDarkFieldProgress(engine->wparam, engine->lparam);
        } else {
          live->Pane().OnFlatFieldProgress(engine->wparam, engine->lparam);
        }
      }
      return true;
    }
    if (e->type() == ZoomRequestEvent::EventType()) {
      const ZoomRequest& r = static_cast<ZoomRequestEvent*>(e)->request;
      if (r.kind == ZoomRequest::kFit) view()->SetZoomPercent(r.fit_code);
      // round(x x 10) / 1000 of the typed percentage x, which arrives as x x 10 / 1000.
      if (r.kind == ZoomRequest::kRatio) view()->SetZoom(int(r.numerator), 1000);
      return true;
    }
    return false;
  }

  bool AskToClose() {
    int answer = kSaveAnswerNone;
    if (main_) {
      if (auto* tabs = main_->findChild<TabGroupCommands*>()) answer = tabs->MultiSaveAnswer();
    }
    const AskSave ask = SaveQuestion() ? SaveQuestion() : [this](const char* key) {
      const auto button = QMessageBox::question(this, windowTitle(), QString::fromUtf8(xlate_string(key)),
                                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      return button == QMessageBox::Yes ? SaveAnswer::Yes : button == QMessageBox::No ? SaveAnswer::No
                                                                                      : SaveAnswer::Cancel;
    };
    const auto save = [&] { return SaveModified(savable(), EditionOf(*state_), IsLiveKind(Kind()), answer, ask); };
    // No frame is fused while the question is open.
    if (stitch()) return stitch()->QueryCloseWith(save);
    return edf() ? edf()->QueryCloseWith(save) : save();
  }

  AppState* state_;
  CMainFrame* main_;
};

}  // namespace

QString UnitPaneTextFor(const UnitsTable& units, const QWidget* child) {
  const QString pixel = units.entries[0].name;
  const auto* frame = qobject_cast<const CScopeFrame*>(child);
  if (frame == nullptr || units.current <= 0 || units.current >= kUnitCount) return pixel;
  // The live rulers' ticks come with their drawing; until then live frames show pixels.
  if (IsLiveKind(frame->Kind())) return pixel;
  const double resolution = frame->HorizontalRuler()->Resolution();
  if (!(resolution > 0)) return pixel;
  const UnitEntry& unit = units.entries[size_t(units.current)];
  const ZoomRatio zoom = frame->HorizontalRuler()->Zoom();
  const RulerStep step = CalcRulerStep(unit.ratio, resolution, zoom.numerator, zoom.denominator, 1.0);
  return UnitPaneText(false, true, unit.name, pixel, step.exponent);
}

void UpdateUnitPane(const AppState& state, CMainFrame* frame, const QWidget* child) {
  if (CMFCStatusBarMoreClick* bar = frame->StatusBar()) bar->SetPaneText(kUnitPane, UnitPaneTextFor(UnitsTableOf(state.measure.units), child));
}

bool SaveModified(SavableView& view, Edition edition, bool live, int multi_save_answer, const AskSave& ask) {
  if (live) return true;
  const bool measurements = edition == Edition::kStandard && view.MeasurementModified() &&
                            !(view.OpenedFromFile() && !view.HasLayers());
  if (!view.PictureModified() && !measurements) return true;
  bool save = false;
  if (multi_save_answer != kSaveAnswerNone) {
    save = multi_save_answer == kSaveAnswerYes || multi_save_answer == kSaveAnswerYesToAll;
  } else {
    view.Activate();
    const char* key = !view.PictureModified() ? "ids_savelayer" : measurements ? "ids_saveboth" : "ids_saveimage";
    const SaveAnswer answer = ask ? ask(key) : SaveAnswer::Cancel;
    if (answer == SaveAnswer::Cancel) return false;
    save = answer == SaveAnswer::Yes;
  }
  return !save || view.SaveDocument();
}

void SetImageSaveQuestion(AskSave ask) { SaveQuestion() = std::move(ask); }

void SetImageUrlCaFile(std::string ca_file) { ImageUrlCaFile() = std::move(ca_file); }

namespace {

// The current live camera window's source while its engine runs (null otherwise).
LiveFrameSource* CurrentRunningLiveSource(CMainFrame* main) {
  FrameLiveCommands* live = FrameLiveCommands::Of(main);
  LiveFrameOps* camera = live != nullptr ? live->CurrentCameraView() : nullptr;
  auto* window = camera != nullptr ? qobject_cast<CScopeFrame*>(camera->Window()) : nullptr;
  auto* source = window != nullptr ? dynamic_cast<LiveFrameSource*>(window->LiveHolder()) : nullptr;
  return source != nullptr && source->Engine() != nullptr ? source : nullptr;
}

// A live result window is an image window from its stop on: activating it shows the
// image layout.
std::function<void()> BecomesImageWindow(ShellScopeFrame* window, CMainFrame* main) {
  return [frame = QPointer<ShellScopeFrame>(window), main] {
    if (!frame) return;
    frame->setProperty(kFrameClassProperty, QStringLiteral("CImageFrame"));
    if (main->TabGroups() && main->TabGroups()->ActiveChild() == frame)
      QCoreApplication::postEvent(main, new FrameMessage(kImageFrameActivatedMessage, 1));
  };
}

// The live focus-stacking window over the current live camera window (null without
// one): its view fuses that camera's frames until live stacking stops.
QWidget* MakeEdfFrame(AppState* state, CMainFrame* main) {
  LiveFrameSource* source = CurrentRunningLiveSource(main);
  if (source == nullptr) return nullptr;
  EdfLiveSource edf;
  edf.engine = source->Engine();
  edf.grab = [source] { return source->GrabImage(false, kCaptureRgb24, nullptr, false).picture; };
  const CaptureSourceRecord& record = source->Source();
  edf.monochrome = record.kind == 1 && record.model != nullptr && (record.model->flag & 0x10) != 0;
  EdfViewHooks hooks;
  hooks.feed = state->pixwork_feeds.edfFeed;
  hooks.activity = [main](bool on) {
    if (FrameLiveCommands* commands = FrameLiveCommands::Of(main))
      commands->Pane().SetActivityFlag(kActivityLiveFocusStacking, on);
  };
  auto* frame = new ShellScopeFrame(kEdfKind, state, main, [edf, hooks](CScopeFrame* f, unsigned) {
    return std::make_unique<ShellEdfView>(f, edf, hooks);
  });
  auto* view = static_cast<CEdfView*>(frame->View());
  view->SetStoppedHook([stopped = BecomesImageWindow(frame, main)](bool) { stopped(); });
  view->OnInitialUpdate();
  return frame;
}

// The live stitching window over the current live camera window (null without one):
// its view stitches that camera's frames until stitching stops.
QWidget* MakeStitchFrame(AppState* state, CMainFrame* main) {
  LiveFrameSource* source = CurrentRunningLiveSource(main);
  if (source == nullptr) return nullptr;
  const CaptureSourceRecord& record = source->Source();
  const uint64_t flags = record.kind == 1 && record.model != nullptr ? record.model->flag : 0;
  // A global shutter (bit 36) on a camera not marked with bit 2.
  const StitchLiveSource stitch{source->Engine(), (flags & (uint64_t(1) << 36)) != 0 && (flags & 0x4) == 0};
  const StitchSettings settings{state->settings.stitch_scroll_mode, state->settings.stitch_background};
  StitchViewHooks hooks;
  hooks.calls.feed = state->pixwork_feeds.stitchFeed;
  hooks.activity = [main](bool on) {
    if (FrameLiveCommands* commands = FrameLiveCommands::Of(main))
      commands->Pane().SetActivityFlag(kActivityLiveStitching, on);
  };
  hooks.statusIcon = [main](int32_t match) { main->SetStitchStatusIcon(unsigned(std::max(0, match))); };
  auto* frame = new ShellScopeFrame(kStitchKind, state, main, [stitch, settings, hooks](CScopeFrame* f, unsigned) {
    return std::make_unique<ShellStitchView>(f, stitch, settings, hooks);
  });
  auto* view = static_cast<CStitchView*>(frame->View());
  view->SetStoppedHook(BecomesImageWindow(frame, main));
  // While stitching, the active stitching window shows its canvas size, zoom and match
  // icon; the bar may get the stitching layout before or after the activation.
  const auto panes = [frame = QPointer<ShellScopeFrame>(frame), main] {
    auto* stitching = frame ? frame->stitch() : nullptr;
    CMFCStatusBarMoreClick* bar = main->StatusBar();
    if (!stitching || !stitching->IsStitching() || !bar || !main->TabGroups() || main->TabGroups()->ActiveChild() != frame)
      return;
    bar->SetPaneText(154, QStringLiteral("%1 %2 %3")
                              .arg(stitching->CanvasWidth())
                              .arg(xlate_qstring("ids_mul"))
                              .arg(stitching->CanvasHeight()));
    const ZoomRatio z = stitching->Zoom();
    bar->SetPaneText(152, QStringLiteral("%1: %2%").arg(xlate_qstring("ids_zoom")).arg(MulDiv(z.numerator, 100, z.denominator)));
    main->SetStitchStatusIcon(unsigned(std::max(0, stitching->Progress().match)));
  };
  if (main->TabGroups()) QObject::connect(main->TabGroups(), &TabGroupArea::ActiveChildChanged, frame, panes);
  QObject::connect(main, &CMainFrame::StatusLayoutChanged, frame, panes);
  view->OnInitialUpdate();
  return frame;
}

}  // namespace

ChildFrameFactory ImageFrameFactory(AppState* state) {
  return [state](const QString& frame_class, int resource) -> QWidget* {
    CMainFrame* main = state->main_frame.get();
    if (frame_class == QLatin1String("CImageFrame")) return new ShellScopeFrame(kImageKind, state, main);
    if (frame_class == QLatin1String("CSerFrame")) return new ShellScopeFrame(kSerKind, state, main);
    if (frame_class == QLatin1String("CEdfFrame") && resource == kLiveEdfFrameResource) return MakeEdfFrame(state, main);
    if (frame_class == QLatin1String("CStitchFrame") && resource == kLiveStitchFrameResource)
      return MakeStitchFrame(state, main);
    return nullptr;
  };
}

void StartImageViews(AppState* state, CMainFrame* frame) {
  state->undo_store = std::make_unique<UndoStore>();
  SetTheUndoStore(state->undo_store.get());
  if (QDockWidget* pane = frame->Pane(kHistoryPane)) pane->setWidget(new CUrImplPane(state->undo_store.get(), pane));

  // The picture dialogs' entries: kind 0 and serial 0 for their steps.
  ProcessingHooks hooks;
  hooks.revertToCurrentUndoStep = [](void* view) { return RevertToCurrentUndoStep(view); };
  hooks.pushUndoStep = [](void* view, const std::string& name, const Dib& picture) {
    return PushUndoStep(view, name, &picture, kUndoSnapshot, 0);
  };
  hooks.dropLastUndoStep = [](void* view) { DropLastUndoStep(view); };
  hooks.openDibInNewFrame = [frame](const Dib& picture) {
    Dib copy = picture.clone();
    return copy && OpenDibInNewFrame(frame, copy, NewFrameOptions{}) != nullptr;
  };
  InstallProcessingHooks(std::move(hooks));

  ViewServices& s = TheViewServices();
  s.edition = EditionOf(*state);
  // Ctrl with plus or minus, and the wheel, step along the zoom table.
  s.zoomStep = [](CScopeView* view, int direction) { ZoomStep(*view, direction); };
  // White Balance corrects a picture through the camera library, when it is bound.
  using AwbOnce = int32_t (*)(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
  if (state->ostrel)
    if (const auto awb = reinterpret_cast<AwbOnce>(state->ostrel->Entry("DllAwbOnce"))) s.cameraLibrary.awbOnce = awb;
  s.profile = state->profile;
  SetPictureDialogSettings(&state->image_settings);
  // The picture commands' dialogs, over the view as their owner.
  s.pictureDialogs.run = [](int templateId, CScopeView* view, Dib& slot,
                            const std::function<void(CScopeView*)>& repaint, int& value) {
    return RunPictureDialog(templateId, view, view, slot,
                            [repaint](void* v) { repaint(static_cast<CScopeView*>(v)); }, value);
  };
  s.pictureDialogs.has = HasPictureDialog;
  s.analysis.histogramDialog = [](CScopeView* view, const Dib& picture) { ShowHistogramDialog(picture, view); };
  s.viewMade = [](QWidget* view, int kind) {
    if (OpenImageViews* views = OpenImageViews::Current()) views->RegisterView(view, kind);
  };
  s.viewGone = [](QWidget* view) {
    if (OpenImageViews* views = OpenImageViews::Current()) views->UnregisterView(view);
  };
  s.fileRead = [](const QString& path) {
    if (OpenImageViews* views = OpenImageViews::Current()) views->FileRead(path);
  };
  s.openImageViews = [] {
    std::vector<CScopeView*> list;
    if (const OpenImageViews* views = OpenImageViews::Current())
      for (QWidget* w : views->Views())
        if (auto* view = qobject_cast<CScopeView*>(w)) list.push_back(view);
    return list;
  };
  s.isUrl = [](const QString& text) { return IsUrl(text); };
  s.fetchUrl = [](QWidget* parent, const std::string& url, std::vector<uint8_t>& body) {
    FetchedUrl fetched = FetchImageUrl(parent, url, ImageUrlCaFile());
    if (fetched.result == updater::kTransferCancelled) return UrlFetch::kCancelled;
    if (fetched.result != 0) return UrlFetch::kFailed;  // FetchImageUrl showed the transfer's text
    body.assign(fetched.bytes.data(), fetched.bytes.data() + fetched.bytes.size());
    return UrlFetch::kFetched;
  };

  s.fitZoom = [frame](int width, int height) {
    FitArea area;
    if (TabGroupArea* tabs = frame->TabGroups()) {
      area.client_width = tabs->width();
      area.client_height = tabs->height();
    }
    const FitRatio r = CalcFitZoom(area, width, height, true);
    return ZoomRatio{r.numerator, r.denominator};
  };
  // The unit pane is written again whenever the bar takes a new arrangement.
  QObject::connect(frame, &CMainFrame::StatusLayoutChanged, frame, [state, frame] {
    UpdateUnitPane(*state, frame, frame->TabGroups() ? frame->TabGroups()->ActiveChild() : nullptr);
  });
  // A view behind another tab of its group paints nothing.
  s.inActiveTab = [frame](const CScopeView* view) { return IsViewInActiveTab(frame->TabGroups(), view); };
  // The pixel read-out of the mouse goes to its pane; the view's questions to a box.
  s.statusText = [frame](const QString& text) {
    if (CMFCStatusBarMoreClick* bar = frame->StatusBar()) bar->SetPaneText(179, text);
  };
  s.askYesNo = [](CScopeView* view, const char* key) {
    return AskYesNoBox(view, xlate_qstring(key), MessageIcon::Question);
  };
  // The live views' questions to the camera panel and the start-up settings.
  s.liveAreas.afFeedback = [frame] {
    FrameLiveCommands* commands = FrameLiveCommands::Of(frame);
    return commands ? commands->Pane().GetAfFeedback() : 0;
  };
  s.liveAreas.greyCalibrationBits = [state] { return state->settings.grey_calibration; };
  // A live view drags under an id of the program's registry, taken at its first
  // drag and given back when its source stops: a drop names only a running view.
  s.liveMouse.dragData = [state](const CScopeView* view, bool still) -> QMimeData* {
    LiveFrameSource* source = LiveSourceOfView(view);
    if (source == nullptr || source->Engine() == nullptr) return nullptr;
    if (source->LiveViewId() == 0) {
      LiveViewRegistry* views = &state->live_views;
      const QPointer<CScopeFrame> live = source->Frame();
      const uint64_t id = views->Register([live](int command) {
        auto* target = live ? dynamic_cast<LiveFrameSource*>(live->LiveHolder()) : nullptr;
        if (target != nullptr && command == kCaptureImageCmd) target->Ops()->CaptureImage();
      });
      source->SetLiveViewId(id, [views, id] { views->Unregister(id); });
    }
    return MakeLiveDragData(source->LiveViewId(), still);
  };
  // Save, Save As and quick save with the program's writers and dialogs; the close
  // prompt's "Yes" is the view's Save.
  s.saving.road = [state](CScopeView* view) {
    const Edition edition = EditionOf(*state);
    if (!state->metadata) state->metadata = LoadProgramMetadataStore(edition == Edition::kAstronomy, *state->profile);
    return ProgramViewSaveRoad(edition, *state->profile, *state->metadata, state->branding.product.toStdString(),
                               state->auto_save.get(), state->recent_files.get(), &state->raw_save_options, view);
  };
  s.saving.saveDocument = [](CScopeView* view) { return view->Save(); };
  // Browse Containing Folder shows the folders pane through message 1927.
  s.browsing.showPane = [frame](int pane) { QCoreApplication::postEvent(frame, new FrameMessage(kShowPane, pane)); };
  // Handing pictures on: the external program from the settings, started without a
  // shell; exported files in folders of their own below this instance's folder; the
  // report templates of the per-user folder.
  s.handOn.externalProgram = [state] { return QString::fromStdString(state->settings.external_app); };
  s.handOn.startProgram = StartProgramDetached;
  s.handOn.instanceFolder = [state] {
    return state->temp_folder && state->temp_folder->IsValid() ? state->temp_folder->Path() : QString();
  };
  // The folder the report reads its templates from, so an entry's number names the file
  // the report then opens.
  s.handOn.appDataFiles = [state](const QString& pattern) {
    const UserFilePlace& place = state->user_files;
    return FindAppDataFiles(place.data_home, place.company, place.product, pattern);
  };
  s.handOn.snapStillForExternal = [](CScopeView* view) {
    LiveFrameSource* source = LiveSourceOfView(view);
    if (!source || !source->StillSnapNeeded()) return false;
    source->SnapStill(3);
    return true;
  };
  // A playback view's path commands act on the video file it plays.
  s.live.videoFilePath = [](const CScopeView* view) {
    const LiveFrameSource* source = LiveSourceOfView(view);
    return source && source->Source().kind == uint32_t(kSourceVideoFile) ? source->Source().identifier : QString();
  };
  // Merge to Image's picture in a new image window with its capture record.
  s.layerMenu.openPicture = [frame](Dib picture, const CaptureInfo& info, bool captured, double resolution) {
    NewFrameOptions options;
    ImageInfo record;
    std::memset(&record, 0, sizeof record);
    CopyCaptureInfoToImageInfo(record, &info);
    options.capture_info = record;
    options.captured = captured;
    options.pixel_scale = resolution;
    return OpenDibInNewFrame(frame, picture, std::move(options)) != nullptr;
  };
  // The export options size the labels burnt into saved, captured and merged pictures.
  s.capture.exportOptions = [](CScopeView* view, int pictureHeight, bool show) {
    return AskExportOptions(view, view->Services().profile, pictureHeight, show);
  };
  s.showZoom = [frame](ZoomRatio zoom) {
    if (MainToolbar* toolbar = frame->Toolbar()) {
      toolbar->UpdateZoomCombo(uint32_t(zoom.numerator), uint32_t(zoom.denominator));
    }
  };
}

void StopImageViews(AppState* state) {
  InstallProcessingHooks({});
  SetPictureDialogSettings(nullptr);
  if (TheUndoStore() == state->undo_store.get()) SetTheUndoStore(nullptr);
  TheViewServices() = ViewServices{};
}

}  // namespace kestrix
