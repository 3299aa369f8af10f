#pragma once
// The image view: holds a window's picture, its zoom and scroll position, paints
// it and answers the keys, wheel and gestures that move or zoom it. Decisions
// are the plain functions of view_geometry, visible_part, zoom, view_keys and
// view_paint; this class applies them to the widget.

#include <QAbstractScrollArea>
#include <QString>
#include <array>
#include <atomic>
#include <memory>
#include <cstdint>
#include <vector>

#include "imaging/dib.h"
#include "rastio/image_info.h"
#include "view/grid_modes.h"
#include "view/live_area_send.h"
#include "view/live_geometry.h"
#include "view/scaled_cache.h"
#include "view/undo_store.h"
#include "view/view_geometry.h"
#include "view/view_input.h"
#include "view/view_keys.h"
#include "view/view_mouse.h"
#include "view/view_paint.h"
#include "view/view_services.h"

namespace kestrix {

struct SerFile;
class CCalibrateDlg;

// Frame kinds.
enum ViewKind : unsigned {
  kImageKind = 0,
  kVideoKind = 1,
  kPlaybackKind = 2,
  kSerKind = 3,
  kStitchKind = 4,
  kEdfKind = 5,
};

inline bool IsLiveKind(unsigned kind) { return kind == kVideoKind || kind == kPlaybackKind; }

class CScopeView : public QAbstractScrollArea, public IScroll {
  Q_OBJECT
 public:
  static constexpr int kMouseModeTrack = 0;
  static constexpr int kMouseModeImageSelect = 1;
  static constexpr int kMouseModeTool = 2;
  static constexpr int kObjectsChangedEvent = 6;
  static constexpr int kCurrentLayerChangedEvent = 8;
  static constexpr uint32_t kSelectionFlag = 0x1;
  static constexpr uint32_t kRubberBandFlag = 0x2;
  static constexpr uint32_t kOpenedFlag = 0x4;
  static constexpr uint32_t kCountRoiFlag = 0x8;  // counting covers the selection only
  static constexpr uint32_t kPictureModified = 0x10000000;
  static constexpr uint32_t kMeasurementsModified = 0x20000000;

  CScopeView(QWidget* frame, unsigned kind, ViewServices* services = nullptr);
  ~CScopeView() override;

  unsigned Kind() const { return kind_; }
  int GridMode() const { return gridMode_; }
  int MouseMode() const { return mouseMode_; }
  int TftCompress() const { return tftCompress_; }
  uint32_t Flags() const { return flags_; }
  const QString& Path() const { return path_; }

  // The picture.
  virtual bool HasImage() const { return !picture_.empty(); }
  // Whether the picture commands may change the picture: there is one, the view is
  // not a SER view, no segmentation runs and no counting window is attached.
  virtual bool IsEditable() const;
  // The refresh after a picture command: caches dropped, the picture marked modified
  // when `markModified`, the profile, statistics and histogram pane follow, and with
  // `markModified` a running segmentation ends.
  void OnImageChanged(bool markModified);
  // The offset of the picture inside the picture as first opened; crops add to it
  // and undo restores it with the step's picture.
  struct Origin {
    int x = 0;
    int y = 0;
    friend bool operator==(const Origin&, const Origin&) = default;
  };
  Origin CropOrigin() const { return cropOrigin_; }
  void SetCropOrigin(Origin origin) { cropOrigin_ = origin; }
  // The dye colour (0x00BBGGRR) of live dyeing, -1 while it is off. The engine's
  // thread reads it for every frame.
  std::atomic<int32_t>& LiveDye() { return liveDye_; }
  int32_t LiveDyeColour() const { return liveDye_.load(); }
  const Dib& Picture() const { return picture_; }
  // Takes a new picture (a new starting picture: the caller records its history).
  void SetPicture(Dib picture);
  void DropPicture();
  double Resolution() const { return resolution_; }
  void SetResolution(double pixelsPerMetre) { resolution_ = pixelsPerMetre; }
  // The calibration's name a live view's measurements show (at most 31 characters).
  const QString& CalibrationName() const { return calibrationName_; }
  void SetCalibrationName(const QString& name) { calibrationName_ = name.left(31); }

  // Taking a picture in. OnOpenPath answers 1 when a picture is shown; after a
  // failure it has told the user and asked its frame to close.
  int OnOpenPath(const QString& path);
  // A picture in memory for a new window; `path` empty: an automatic name,
  // "*Title": a title without a file. Zoom 0/0: fitted.
  const Dib* AttachImage(Dib picture, std::vector<uint8_t> measurementBlock, int zoomDenominator,
                         int zoomNumerator, const QString& path, bool captured, double resolution);
  // The name the window shows (without the modified mark).
  QString Name() const { return name_; }
  bool HasFile() const { return hasFile_; }
  bool IsUrl() const { return isUrl_; }
  void UpdateTitle();
  // The undo store's view of this view.
  UndoCallbacks MakeUndoCallbacks();

  // Saving (view_save.cpp). The picture's metadata record as it was opened or
  // captured (no measurement block in it), and the TFT form and ratio a Save writes.
  ImageInfo& Info() { return info_; }
  const ImageInfo& Info() const { return info_; }
  bool Captured() const { return captured_; }
  int TftCompressRatio() const { return tftRatio_; }
  void SetTftCompress(int form, int ratio) {
    tftCompress_ = form;
    tftRatio_ = ratio;
  }
  // A saved view without a file of its own takes the file written.
  void TakeSavedPath(const QString& path);
  // The measurement block a save of this view carries (empty: none).
  std::vector<uint8_t> SaveMeasurementBlock() const;
  // Save (57603), Save As (57604) and Quick Save (30248): true when done.
  bool Save();
  bool SaveAs();
  bool QuickSave();
  // The quick save under an automatic name.
  bool AutomaticSave();
  // A live view's Save As and quick save, of a picture its frame grabs.
  bool LiveSaveAs();
  bool LiveQuickSave(std::string* outputPath);
  // A save of batch saving: to `path` (null: the view's own file, with the extension
  // that carries the measurements and the replace question when that file exists),
  // with the 32 format bytes of `format` (null: the view's). True when the picture or
  // its measurements were written; a declined replace keeps the view's flags.
  bool SaveForBatch(const std::string* path, const uint8_t* format);
  // The database record the picture came from or was stored as (empty: none).
  const QString& DbRecordKey() const { return dbRecordKey_; }
  void SetDbRecordKeyValue(const QString& key) { dbRecordKey_ = key; }
  // The colour composite's marks: the view shows a composite's output, and the output
  // is to be refreshed.
  bool CompositeOutput() const { return compositeOutput_; }
  void SetCompositeOutput(bool on) { compositeOutput_ = on; }
  bool CompositeRefresh() const { return compositeRefresh_; }
  void SetCompositeRefresh(bool on) { compositeRefresh_ = on; }
  // The name the user gave a picture without a file; the quick save uses it.
  bool UserNamed() const { return userNamed_; }
  void SetUserName(const QString& name) {
    path_ = name;
    userNamed_ = true;
    UpdateTitle();
  }
  // The picture's centre third (left, top, right, bottom).
  const std::array<float, 4>& DefaultArea() const { return defaultArea_; }

  // Counting's segmentation of the picture: its start and its splits are undo steps.
  void BeginSegmentation();
  void EndSegmentation();
  int64_t Segmentation() const { return segmentation_; }
  // The object ids the count result list has selected, as the labels last showed them.
  std::vector<int32_t>& SegmentSelection() { return segmentSelection_; }

  // The reticle of a live camera view: its kind (0 none) and where it is (-1: unset).
  void SetCrossCircle(int mode, ViewPoint position) {
    crossCircleMode_ = mode;
    crossCirclePos_ = position;
  }

  // The selection's shown flag (the mouse draws and clears it).
  void ShowSelection(bool shown);
  // An event of the view's layer container: a new current layer (8) or changed
  // objects (6).
  void OnMeasurementEvent(int event);

  // The panes follow the view that becomes active.
  void OnActivateView();
  void UpdateHistogramPane(bool refresh);
  bool HasContent() const;
  // The zoom box follows the active view when it draws at a zoom of its own: a picture,
  // a camera, or a canvas without a picture.
  virtual bool ShowsZoom() const { return HasContent(); }

  // Geometry.
  RECT GetImageRect() const;
  ViewPoint ScrollPosition() const;
  void UpdateImageLayout(int flags);
  void DropImageCaches();
  void UpdateScrollSteps();
  const ScaledCache& Cache() const { return cache_; }

  // Zoom.
  ZoomRatio Zoom() const { return zoom_; }
  void SetZoom(int numerator, int denominator);
  void FitZoom(int mode);
  void SetZoomPercent(int percent);
  // Pinch: `distance` spread in pixels on a screen `screenHeight` high; false
  // when the step rounds to 0.
  bool GestureZoom(int distance, int screenHeight);

  // The live zoom (live views): picture : view units, clamped; `fit` centres
  // the picture and keeps the scroll position as it is.
  void SetLiveZoom(int picture, int view, bool fit);
  // The live picture fitted into the main window.
  void FitLiveZoom();
  // Scroll sizes, the default area, the rulers' origin after a geometry change.
  void UpdateLiveLayout();
  // Drops what a new shown size invalidates: the selection and the drawing device.
  void ResetLiveViewState();
  // The live zoom this view last set (picture, view); 0:0 when none, so the
  // next layout fits the picture anew.
  LiveZoom SavedLiveZoom() const { return savedLiveZoom_; }
  void ClearSavedLiveZoom() { savedLiveZoom_ = {0, 0}; }

  // Pans with the pointer from `start` until the left button is released.
  void StartPanning(QPoint start);
  void ScrollByDelta(ViewPoint delta);
  void ScrollBy(ViewPoint delta) override { ScrollByDelta(delta); }
  virtual void OnScrolled(bool forced);
  void SetModified(bool on);

  // Painting overlays and counters.
  OverlayState& Overlays() { return overlays_; }
  const DrawTiming& Timing() const { return timing_; }
  virtual bool NeedsBufferedPaint() const;
  virtual bool DrawsPicture() const { return true; }
  // Kept for the stitching and focus-stacking views; this program draws with QPainter only.
  virtual bool InitDirectX() { return false; }
  virtual void FiniDirectX(bool /*deep*/) {}

  // Live areas and reticles.
  LiveAreaSet& LiveAreas() { return liveAreas_; }
  const LiveAreaSet& LiveAreas() const { return liveAreas_; }
  // The centre area of the grey read-out (the default area), as the mouse drags it.
  std::array<float, 4>& CentreArea() { return defaultArea_; }
  int CrossCircleMode() const { return crossCircleMode_; }
  ViewPoint CrossCirclePosition() const { return crossCirclePos_; }
  // The camera the view's areas go to (the live-areas hook; none without it).
  LiveAreaCamera AreaCamera() const;

  // Mouse interaction.
  ViewMouse& Mouse() { return *mouse_; }
  const ViewMouse& Mouse() const { return *mouse_; }
  ViewServices& Services() const { return services(); }
  void SetMouseMode(int mode) { mouseMode_ = mode; }
  void SetFlag(uint32_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
  // The picture for the segmentation's split strokes drawn into it.
  Dib& MutablePicture() { return picture_; }
  SerFile* Ser() const { return ser_.get(); }
  // Mouse modes and tools.
  void SelectTool(int toolType);
  void OnTrackTool();
  void OnPipette();
  void OnImageSelect();
  void OnSelectAll();
  void OnSelectNone();
  void OnScaleBar();

  // Grids (scope_view_grid.cpp): the mode and lines, the Grids commands, the
  // rulers' markers and the guide lines dragged out of them.
  const std::vector<GridLine>& GridLines() const { return gridLines_; }
  void SetGridMode(int mode);
  // New lines (a preset's, the Divide dialog's); `save` stores them as the last grid.
  void SetGridLines(std::vector<GridLine> lines, bool save);
  void RemoveAllGrids();
  void ApplyGridPreset(const std::vector<GridLine>& lines);
  GridCommandState GridCommandStates(size_t presetCount) const;
  // "Merge to Image" (31686): whether it can run, and running it (true when the
  // picture changed).
  bool CanMergeGrid() const;
  bool MergeGridIntoPicture();
  // Screen coordinates of the lines' markers (x of vertical lines, y of horizontal).
  std::vector<int> GridMarkersOnScreen(bool vertical) const;
  int GridMarkerLineIndex(int marker, bool vertical) const;
  void BeginGuideLine(int screen, bool vertical);
  void MoveGuideLine(int oldScreen, int newScreen, bool vertical);
  void EndGuideLine(int screen, int lineIndex, bool vertical);
  bool GuideLineActive() const { return guide_.active; }
  // The calibration dialog (31002; the nosepiece dialogs calibrate an objective with
  // index >= 0): false when one is open or the user declined.
  bool OpenCalibrateDlg(int objectiveIndex = -1, const QString& objectiveName = {});
  CCalibrateDlg* CalibrationDialog() const;
  // Cleared while a modal dialog of the view runs: the view's tool windows then stay
  // when other views close theirs.
  void SetInteraction(bool on) { interaction_ = on; }
  bool Interaction() const { return interaction_; }
  // Closes the view's tool windows: the calibration dialog (with its line) unless it
  // keeps itself open, the guide-pulse dialog unless it does, and the counting windows.
  void CloseToolDialogs();

  // Layers and measurements (scope_view_layers.cpp). The picture with its layers burnt
  // in, as a new 24-bit picture: the view's picture, or a live view's fresh grab.
  // Without `options` the export options are asked ("ExportOptions" "ShowDlg", while
  // the layers hold objects). Empty when cancelled, without a picture or on failure.
  // `captured` tells a captured picture (a grab is one); `info` is the capture record.
  Dib RenderWithMeasurements(double* resolution, const OverlayOptions* options, CaptureInfo* info, bool* captured);
  // The picture with the manual counting marks burnt in, after their export options.
  Dib RenderManualCountExport(bool* captured, CaptureInfo* info);
  // "Merge to Image" (31108): the rendered picture in a new image window; the view
  // itself is not changed. False when nothing was opened.
  bool MergeToImage();

 signals:
  // Message 1226 to the frame: the zoom changed (or was set again).
  void ZoomChanged(int numerator, int denominator);
  // Message 1224 to the frame: the picture origin in client coordinates.
  void RulerOffsetChanged(int x, int y);
  void TitleChanged();
  // Mouse interaction: message 1225, the pointer's screen point over the picture (-1, -1 off it).
  void PointerOnPicture(int x, int y);

 protected:
  // Tells the zoom box this view's zoom (the live zoom for camera views).
  void ShowZoomInCombo();
  // A view that shows no picture yet names its window itself; every later title
  // update (the modified mark) keeps the name.
  void SetPictureName(const QString& name) {
    name_ = name;
    UpdateTitle();
  }
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // Mouse interaction.
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  // The main window's cancel-mode message (1144).
  bool event(QEvent* event) override;

 private:
  ViewServices& services() const;
  int ClientWidth() const;
  int ClientHeight() const;
  DisplayedSize Displayed() const;
  void SetScrollSizes(int width, int height);
  void SetDefaultScrollSteps(int width, int height);
  void NotifyOrigin();
  uint32_t Ticks() const;
  void PaintPicture(QPainter& painter);
  void PaintLive(QPainter& painter, HVgrab engine);
  bool OpenThroughRastio(const QString& path);
  void FailOpen(const QString& text);
  void StartHistory(const QString& title);
  void SetDefaultArea();
  void FitZoomFor(int width, int height);
  // Grids.
  struct GridPlace {
    ZoomRatio zoom;
    ViewPoint pictureSize;
    ViewPoint offset;  // a live view's region of interest offset
  };
  GridPlace GridPlacement() const;
  void PaintGrid(QPainter& painter);
  void GridChanged();
  void PaintCalibration(QPainter& painter);

  unsigned kind_;
  QWidget* frame_;
  ViewServices* services_;
  int gridMode_ = 0;
  std::vector<GridLine> gridLines_;
  struct GuideDrag {
    bool active = false;
    bool vertical = false;
    int position = 0;  // client coordinate plus scroll position
  } guide_;
  bool interaction_ = true;
  QObject* calibrationDialog_ = nullptr;  // the open calibration dialog (a child window)
  int mouseMode_ = 0;
  int tftCompress_ = 1;
  int tftRatio_ = 100;
  ImageInfo info_{};
  uint32_t flags_ = 0;
  QString path_;
  QString name_;
  uint32_t imageNumber_ = 0;
  bool hasFile_ = false;
  bool userNamed_ = false;
  bool compositeOutput_ = false;
  bool compositeRefresh_ = false;
  QString dbRecordKey_;
  bool isUrl_ = false;
  bool captured_ = false;
  std::array<float, 4> defaultArea_{};
  int64_t segmentation_ = 0;
  std::vector<int32_t> segmentSelection_;
  int crossCircleMode_ = 0;
  ViewPoint crossCirclePos_{-1, -1};
  Dib picture_;
  std::unique_ptr<SerFile> ser_;
  bool scaledCacheEnabled_ = true;
  ScaledCache cache_;
  ZoomRatio zoom_;
  LiveZoom savedLiveZoom_{0, 0};
  double resolution_ = 0;
  Origin cropOrigin_;
  std::atomic<int32_t> liveDye_{-1};
  QString calibrationName_;
  ViewPoint scrollOrigin_;
  SideKeyTracker sideKeys_;
  OverlayState overlays_;
  DrawTiming timing_;
  TouchGestures touch_;
  CScrollTracker panTracker_{this};
  // Live areas and reticles.
  LiveAreaSet liveAreas_;
  // Mouse interaction (after the services it reads).
  ViewMouse* mouse_ = new ViewMouse(*this);
};

// Whether the capture engine of a live view's frame can grab a picture now.
bool LiveEngineCanGrab(const CScopeView& view);

// Closes the tool windows of every open view whose interaction flag is set; called
// before a view opens the calibration dialog or the grey read-out.
void CloseViewToolDialogs();

}  // namespace kestrix
