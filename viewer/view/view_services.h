#pragma once
// What an image view needs from parts of the program that come later: hooks
// grouped by owner. A hook left empty means that part is absent: nothing drawn,
// nothing counted, a save that cannot run answers failure.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "count/manual_count.h"
#include "imaging/capture_info.h"
#include "imaging/dib.h"
#include "imaging/edition.h"
#include "view/live_area_send.h"
#include "view/measurement_block.h"
#include "view/render_overlay.h"
#include "view/save_road.h"
#include "view/view_activation.h"
#include "view/view_geometry.h"
#include "vgrab/vgrab.h"

class ProfileStore;
class QMimeData;
class QPainter;
class QWidget;

namespace kestrix {

class CScopeView;

// ---- Mouse, mouse modes and the Edit commands ----
// The tool operation a mouse event runs.
enum class ToolMouseEvent { kLeftDown, kLeftUp, kMove, kRightDown, kRightUp };
// The layer operations of the Edit and selection commands.
enum class LayerOperation {
  kCut, kCopy, kPaste, kDelete, kSelectAll, kSelectNone, kTop, kBottom, kUp, kDown,
};
// A manual counting dialog: its classes with their marks in picture pixels.
struct ManualCount {
  bool eraseMode = false;
  int currentClass = -1;
  ManualCountList classes;
  std::function<void()> changed{};  // the dialog's list follows
};

// A picture file for the image database: its bytes, the record key the insert gives
// it and the file name.
struct DbInsertItem {
  std::vector<uint8_t> bytes;
  QString recordKey;
  QString fileName;
};

// How a URL's fetch ended: a failed transfer has been told to the user already (the
// transfer's own text); a cancelled one has not.
enum class UrlFetch { kFetched, kFailed, kCancelled };

// One channel of an image colour composite: the view (its frame is held busy while the
// composite uses it), its file path or, without a file, its title, its picture and its
// pixel scale.
struct CompositeChannel {
  CScopeView* view = nullptr;
  QString path;
  Dib* picture = nullptr;
  double pixelScale = 0;
};
// What the live colour composite of a live view starts with: the view's frame, whether
// the source gives one channel, the live size, the sample form and its zeroed result.
struct LiveCompositeSetup {
  QWidget* frame = nullptr;
  bool monoSource = true;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerSample = 8;
  int32_t bitCount = 24;
  Dib result;
};

struct ViewServices {
  Edition edition = Edition::kStandard;
  ProfileStore* profile = nullptr;  // the user's settings; null: defaults
  int debugLevel = 0;                     // 0..2, the timing lines
  int imageInterp = -1;                   // -1..4; 0 turns the scaled copy off
  int currentMouseMode = 0;               // the application's mouse mode
  std::function<uint32_t()> tickCount{};    // ms; empty: the platform clock

  // The list of open image views (image, SER, stitch and focus-stacking kinds).
  std::function<void(QWidget* view, int kind)> viewMade{};
  std::function<void(QWidget* view)> viewGone{};
  // Opening: the shell's URL test, the fetch of a URL's body, the zoom that fits a picture into
  // the main window, and the recent-file list.
  std::function<bool(const QString&)> isUrl{};
  std::function<UrlFetch(QWidget* parent, const std::string& url, std::vector<uint8_t>& body)> fetchUrl{};
  std::function<ZoomRatio(int width, int height)> fitZoom{};
  std::function<void(const QString& path)> fileRead{};
  // The open image views in the list's order (empty: none).
  std::function<std::vector<CScopeView*>()> openImageViews{};
  // "CtrlZoom": the wheel zooms only with Ctrl held.
  bool ctrlZoom = false;
  // Zoom one step of the zoom-step table in (+1) or out (-1); empty: no table yet.
  std::function<void(CScopeView*, int direction)> zoomStep{};
  // The main toolbar's zoom box.
  std::function<void(ZoomRatio)> showZoom{};
  // Whether the view's frame is the active tab of its group (empty: always).
  std::function<bool(const CScopeView*)> inActiveTab{};

  struct Measurement {  // the layer container
    // Each view of any kind gets its container when made and loses it when it goes.
    std::function<void(QWidget* view)> attach{};
    std::function<void(QWidget* view)> detach{};
    // The view became the active one: the panes show its container.
    std::function<void(CScopeView*)> activate{};
    std::function<int(const CScopeView*)> visibleObjects{};
    std::function<void(CScopeView*, QPainter&)> draw{};
    std::function<void(CScopeView*, double resolution)> setResolution{};
    std::function<bool(CScopeView*, const std::vector<uint8_t>& block)> loadBlock{};
    std::function<bool(const CScopeView*)> hasCurrentLayer{};
    // The view's picture changed: the statistics read the new one (none without a picture).
    std::function<void(CScopeView*)> pictureChanged{};
    // A crop at (dx, dy): every object moves by (-dx, -dy).
    std::function<void(CScopeView*, int dx, int dy)> offsetAll{};
    // The calibration's name the container keeps (a magnification entry's).
    std::function<void(CScopeView*, const QString& name)> setCalibrationName{};
    // The container's measurement image for an undo step, and an undo step's image
    // put back; empty: no container.
    std::function<std::vector<uint8_t>(const CScopeView*)> image{};
    std::function<bool(CScopeView*, const std::vector<uint8_t>& image)> restoreImage{};
  } measurement{};
  struct LayerMenu {  // the Layer menu and the measurement data commands
    std::function<int(const CScopeView*)> objectTotal{};  // objects in all layers
    // The layer dialogs over the main window, acting on the view's container (New on
    // the application's active one).
    std::function<void(CScopeView*)> newLayer{};
    std::function<void(CScopeView*)> removeLayer{};
    std::function<void(CScopeView*)> chooseCurrent{};
    std::function<void(CScopeView*)> showHide{};
    std::function<void(CScopeView*)> rename{};
    // A selected object already belongs to a combination; the selection is one
    // combination that may be dissolved; combining or dissolving it.
    std::function<bool(const CScopeView*)> selectionCombined{};
    std::function<bool(const CScopeView*)> canUncombine{};
    std::function<void(CScopeView*, bool combine)> combine{};
    // ".msm" files: the save dialog and file; a chosen file loaded (false: not loaded).
    std::function<void(CScopeView*)> exportFile{};
    std::function<bool(CScopeView*, const QString& path)> importFile{};
    // The custom measurement entries (the combination presets), the running one (-1:
    // none) and arming the measure-object tool with entry `index`.
    std::function<int()> customCount{};
    std::function<int()> customCurrent{};
    std::function<void(int index)> armCustom{};
    // Merge to Image's new image window for the rendered picture; false when none
    // could be made.
    std::function<bool(Dib picture, const CaptureInfo& info, bool captured, double resolution)> openPicture{};
    // The manual counting marks drawn at scale 1 with the export size and weight.
    std::function<void(CScopeView*, QPainter&, int sizePercent, int fontWeight)> drawCountMarks{};
  } layerMenu{};
  // Clears the application's pending image selection.
  std::function<void()> clearPendingSelection{};

  struct Counting {  // counting and segmentation
    std::function<int64_t(const Dib&)> segmentationInit{};  // 0: failed
    std::function<void(int64_t)> segmentationFini{};
    std::function<void(int64_t, const Dib&, int serial)> splitAdd{};
    // The count result pane follows the active still view (null: none).
    std::function<void(CScopeView*)> pointCountPane{};
    // The segmentation area follows the view's selection.
    std::function<void(CScopeView*)> updateSegmentationRoi{};
    // An automatic counting window is attached to the view.
    std::function<bool(const CScopeView*)> autoCountAttached{};
    // Closes the view's automatic and manual counting windows, when attached.
    std::function<void(CScopeView*)> closeWindows{};
    // A view goes: the count result pane lets go of it when it shows it (no source,
    // both result lists emptied, its list refilled).
    std::function<void(CScopeView*)> releaseCountPane{};
    // The view's segmentation result changed (a split, or the segmentation ended): the
    // count result pane reloads it when it shows the view.
    std::function<void(CScopeView*)> segmentationChanged{};
    // The object ids of the count result list's selected rows, in selection order.
    std::function<std::vector<int32_t>(const CScopeView*)> selectedObjectIds{};
    // The label colour (0x00BBGGRR) of the view's segmentation class; none: white.
    std::function<std::optional<uint32_t>(const CScopeView*, int classIndex)> classLabelColour{};
    // What the attached automatic counting window shows for colour picking; none
    // without the window.
    struct PickPanes {
      bool secondPane = false;  // the second tool pane exists
      bool firstPane = false;
      bool firstPaneOption = false;
      int currentClass = 0;  // the view's current class
    };
    std::function<std::optional<PickPanes>(const CScopeView*)> pickPanes{};
    // The counting windows made modeless over the view and attached to it (the manual
    // one with the view's manual classes); false when none could be made. Empty: the
    // command is off.
    std::function<bool(CScopeView*)> openManualCount{};
    std::function<bool(CScopeView*)> openAutoCount{};
    // The view became active: a manual counting window open on another view lets go
    // of that view's classes and takes this view's.
    std::function<void(CScopeView*)> moveManualCount{};
    // The view's segmentation ends (its picture changed or went; called first): its
    // class list is emptied and its automatic counting window closes, leaving the
    // picture as it is.
    std::function<void(CScopeView*)> segmentationEnded{};
    // The view became active: the other views' automatic counting windows redraw.
    std::function<void(CScopeView*)> refreshOtherCountDialogs{};
  } counting{};

  struct PictureDialogs {  // the adjustment, preview and choice dialogs of the picture commands
    // Runs the dialog of `templateId` modally on the view's picture slot: a preview
    // dialog changes the slot, calls `repaint` after each change, and on Cancel puts
    // the current undo step back (ProcessingHooks). `value` goes in and comes back:
    // the colour channel, the gamma in tenths, the bit count; the filter sheet takes
    // the page it opens on and gives 1 when one of its pages applied a filter, else 0.
    // True for OK. Empty: those commands are disabled.
    std::function<bool(int templateId, CScopeView*, Dib& slot, const std::function<void(CScopeView*)>& repaint,
                       int& value)>
        run{};
    // Whether `run` has the dialog of `templateId`; the commands of the others stay
    // disabled. Empty: `run` has them all.
    std::function<bool(int templateId)> has{};
  } pictureDialogs{};
  struct Composite {  // the colour-composite dialogs
    // Whether the live or the image composite dialog is open; empty: closed.
    std::function<bool()> liveOpen{};
    std::function<bool()> imageOpen{};
    // The image composite over the channels (each channel's frame already held busy;
    // the dialog lets each go with ReleaseCompositeChannel); false when it could not
    // open. Empty: there is no dialog, the hand-over fails.
    std::function<bool(const std::vector<CompositeChannel>& channels)> openImage{};
    // The live composite of a live view, made modeless and shown.
    std::function<void(CScopeView*, LiveCompositeSetup setup)> openLive{};
  } composite{};
  struct CameraLibrary {  // what the picture commands take from the camera library
    // White balance of a picture's rows over the inclusive rectangle (`bits` per
    // sample); 0 when corrected. Empty: the library is not there, the command is off.
    std::function<int32_t(void* rows, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t bits)>
        awbOnce{};
  } cameraLibrary{};

  struct Analysis {  // profile window and histogram pane
    std::function<void(const HistogramFeed&)> histogram{};
    std::function<void(CScopeView*)> pointProfileWindow{};
    // Whether the profile window exists, is visible and shows the view; its recompute.
    std::function<bool(const CScopeView*)> profileShows{};
    std::function<void()> updateProfile{};
    // A view goes: the profile window lets go of it when it shows it (its output file
    // closed when it is this view's, its graph cleared), else samples its own again.
    std::function<void(CScopeView*)> releaseProfile{};
    // The profile window: shown (made on first use, restored when minimised); whether
    // it exists and is visible; the view it shows; a new source (`live` for live
    // views). Empty `showProfile`: Profile is off.
    std::function<void()> showProfile{};
    std::function<bool()> profileVisible{};
    std::function<const CScopeView*()> profileSource{};
    std::function<void(CScopeView*, bool live)> setProfileSource{};
    // The modal 3D surface plot on a copy of the picture, and the histogram dialog on
    // the picture; empty: the command is off.
    std::function<void(CScopeView*, const Dib& copy)> surfacePlot{};
    std::function<void(CScopeView*, const Dib& picture)> histogramDialog{};
  } analysis{};

  struct Live {  // the live frame's capture source
    // The engine handle of the view's frame; null while no source is open.
    std::function<HVgrab(const CScopeView*)> engine{};
    // The bound sibling library's export by its short name ("get_Para"); empty, or
    // null for a name: that call is left out.
    std::function<void*(const char* name)> varnixEntry{};
    // Crop in a live window: the frame's still snap where the camera needs one, else
    // its capture of the selection.
    std::function<void(CScopeView*)> cropCapture{};
    // The video file a live frame plays (its capture source of the file kind); empty
    // for every other source.
    std::function<QString(const CScopeView*)> videoFilePath{};
    // Closes the view's guide-pulse dialog unless the dialog keeps itself open.
    std::function<void(CScopeView*)> closeGuidePulse{};
    // Command 31402: the view's guide-pulse dialog opens, or closes unless it shows a
    // message; whether the view's source is a camera with a guide port. Empty: off.
    std::function<void(CScopeView*)> toggleGuidePulse{};
    std::function<bool(const CScopeView*)> hasGuidePort{};
    // The live view's selection was drawn, resized or dropped.
    std::function<void(CScopeView*)> selectionChanged{};
  } live{};

  // Live areas and reticles.
  struct LiveAreas {
    // The camera a live view's areas go to; empty: none, nothing is sent.
    std::function<LiveAreaCamera(const CScopeView*)> camera{};
    // The frame's autofocus zone grid (columns, rows) as it read it from the camera.
    std::function<std::pair<int, int>(const CScopeView*)> afZoneGrid{};
    // The newest frame's focus value sum and luminance; false when it carries none.
    std::function<bool(const CScopeView*, uint64_t& focusSum, uint32_t& luminance)> newestFocus{};
    // The camera panel's autofocus feedback state (0 none).
    std::function<int()> afFeedback{};
    // "Settings" "GreyCalibration": bit 0 the sum, bit 1 the standard deviation.
    std::function<int()> greyCalibrationBits{};
    // The reticle colour (0x00BBGGRR): red unless the astronomy profile says otherwise.
    uint32_t reticleColour = 0x0000FF;
    // The region selection as the camera would take it (none when it is too small).
    std::function<std::optional<RECT>(const CScopeView*, const AreaRect& selection)> selectionToSensorRoi{};
  } liveAreas{};

  struct Browsing {  // the mirrors of live views, the folders pane and browse frame
    std::function<void(CScopeView*)> refreshMirrors{};
    // The folders pane selects `folder` (shown when hidden) and the browse frame is
    // shown or made; empty: "Browse Containing Folder" is off.
    std::function<void(CScopeView*, const QString& folder)> browseFolder{};
    // The comparison view that shows the view refreshes (its picture changed); false when
    // none does.
    std::function<bool(CScopeView*)> refreshComparison{};
    // Message 1927 to the main frame: shows a pane by its id.
    std::function<void(int pane)> showPane{};
  } browsing{};

  struct Saving {  // the view's save roads
    std::function<bool(CScopeView*)> saveDocument{};
    // The program's writers, dialogs and settings for Save, Save As and quick save;
    // empty: nothing can be saved.
    std::function<ViewSaveRoad(CScopeView*)> road{};
    // A live view's frame: whether it has a source and can capture now; its Save As
    // and quick save (a still snap when the camera needs one, else a grab), and the
    // quick save of a grab alone (the path written into `outputPath` when given).
    std::function<std::pair<bool, bool>(const CScopeView*)> liveCapture{};
    std::function<bool(CScopeView*)> liveSaveAs{};
    std::function<bool(CScopeView*)> liveQuickSaveCommand{};
    std::function<bool(CScopeView*, std::string* outputPath)> liveQuickSave{};
  } saving{};

  // ---- Mouse, mouse modes and the Edit commands ----
  // The pixel read-out's status-bar pane (179); empty: no pane.
  std::function<void(const QString&)> statusText{};
  struct Tools {  // the measurement tools; the current type is the program's
    std::function<int()> currentType{};
    std::function<void(int type)> setCurrentType{};
    // The previous measurement tool type (the last one above 1).
    std::function<void(int type)> setPreviousType{};
    // Clears the pending object and point of the current tool.
    std::function<void()> resetPending{};
    // An object is half drawn in some view.
    std::function<bool()> drawing{};
    // The current tool's mouse operations, given the client point.
    std::function<void(CScopeView*, ToolMouseEvent, uint32_t flags, ViewPoint client)> mouse{};
  } tools{};
  struct Layers {  // the view's layer container
    std::function<int(const CScopeView*)> count{};
    std::function<int(const CScopeView*)> currentIndex{};  // -1: none
    std::function<void(CScopeView*, int index)> setCurrent{};
    std::function<void(CScopeView*)> add{};
    std::function<void(CScopeView*)> flushLabels{};  // the pending label layout
    std::function<int(const CScopeView*)> selectedObjects{};
    std::function<int(const CScopeView*)> currentLayerObjects{};
    std::function<bool(const CScopeView*)> singleSelection{};
    std::function<bool(const CScopeView*)> pictureRectEmpty{};
    std::function<bool()> clipboardHasObjects{};  // the objects' private format
    std::function<void(CScopeView*, LayerOperation, bool shiftHeld)> run{};
    std::function<void(CScopeView*, ViewPoint picturePoint)> insertScaleBar{};
    // With a current layer and exactly one selected object: that object becomes the
    // focused one and its shape code and points are given; false otherwise.
    std::function<bool(CScopeView*, int& shape, std::vector<ViewPoint>& points)> focusedShape{};
  } layers{};
  struct MouseCounting {  // the counting dialogs and segmentation of a view
    std::function<bool(const CScopeView*)> colourPicking{};   // automatic counting picks colours
    std::function<bool(const CScopeView*)> autoSubDialog{};   // automatic counting has a sub-dialog open
    std::function<void(CScopeView*, int red, int green, int blue)> addColourSample{};
    std::function<void(CScopeView*, int red, int green, int blue)> showPixelColour{};  // -1s: cleared
    // The segmentation's colour at a picture point; -1s outside.
    std::function<std::array<int, 3>(const CScopeView*, ViewPoint picturePoint)> colourAt{};
    // The manual counting dialog open on this view; null: none.
    std::function<ManualCount*(const CScopeView*)> manual{};
    // Its marks over the picture; the painter's origin is the picture's corner.
    std::function<void(CScopeView*, QPainter&, ZoomRatio)> drawManualMarks{};
    // A split stroke's segment drawn into the picture, and the finished stroke.
    std::function<void(Dib&, ViewPoint from, ViewPoint to)> drawLine{};
    std::function<void(int64_t segmentation, Dib&, const std::vector<ViewPoint>&, int counter)> splitStroke{};
    std::function<void(CScopeView*)> renderSegmentation{};
  } mouseCounting{};
  struct Calibration {  // the calibration dialog of a view
    std::function<void(CScopeView*, double x1, double y1, double x2, double y2)> measuredLine{};
  } calibration{};
  struct LiveMouse {  // what the mouse and Copy ask of a live frame
    // The drag data of the live view (the shell's private format with the view's id
    // and the still flag); empty: the format is not there, live views drag nothing.
    std::function<QMimeData*(const CScopeView*, bool still)> dragData{};
    std::function<bool(const CScopeView*)> stillSnapPending{};
    std::function<bool(const CScopeView*)> recording{};  // time-lapse or batch recording
    std::function<bool(const CScopeView*)> capturing{};  // capturing or recording
    std::function<int32_t(const CScopeView*)> captureFormat{};
    // A fresh RGB24 grab at the live size; empty: Copy is off in live windows.
    std::function<Dib(CScopeView*)> grab{};
    // The sibling library's zone-grid and second device words, and the camera
    // panel's autofocus-group flag.
    std::function<std::array<uint32_t, 2>(const CScopeView*)> varnixZoneWords{};
    std::function<bool(const CScopeView*)> afGroupFlagSet{};
  } liveMouse{};
  struct Capture {  // what a live view's capture takes from the view
    // The view's layer container as the block makers read it; empty: no container.
    std::function<MeasurementContainerView(const CScopeView*)> container{};
    // The export options dialog for a picture height (shown when `show`, else its
    // stored values); none when cancelled. Empty: measurements are never burnt in.
    std::function<std::optional<OverlayOptions>(CScopeView*, int pictureHeight, bool show)> exportOptions{};
    // The view's layers drawn at scale 1 over a rendered picture.
    std::function<void(CScopeView*, QPainter&, const OverlayOptions&)> draw{};
    // The view's grid burnt into its captured picture ("CaptureWithGrid"); empty: none.
    std::function<bool(CScopeView*, Dib&)> mergeGrid{};
    // A temporary layer container holding only this resolution, serialised; empty: none.
    std::function<std::vector<uint8_t>(double resolution)> calibrationBlock{};
  } capture{};
  struct HandOn {  // handing the picture on to other programs and parts
    // "Settings" "External": the external program (empty: none).
    std::function<QString()> externalProgram{};
    // Starts a program with its arguments, no shell between; false when it could not.
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram{};
    // A live frame that needs a still for the external program asks for one (the
    // still is saved and handed on when it arrives); false: it takes a grab instead.
    std::function<bool(CScopeView*)> snapStillForExternal{};
    // The quick-save notice of a live frame.
    std::function<void(CScopeView*, const QString& path)> quickSaveNotice{};
    // This instance's own temporary folder (empty: none).
    std::function<QString()> instanceFolder{};
    // The image database: connected, and the insert of the items (true when stored;
    // each item then carries its record key). Empty: Insert is off.
    std::function<bool()> databaseConnected{};
    std::function<bool(std::vector<DbInsertItem>& items)> insertImages{};
    // Writes an edited picture back under its record key (true when stored; the
    // failure has been told). Empty: a database picture is saved as a file instead.
    std::function<bool(const DbInsertItem& item)> updateImage{};
    // The report engine: a report of the rendered pictures with the view's layer
    // statistics, from `templateName` (empty: its current template). Empty: the
    // report commands are off.
    std::function<void(CScopeView*, std::vector<Dib>& pictures, const QString& templateName)> generateReport{};
    // The same over several views, their pictures in the same order (the strip's).
    std::function<void(const std::vector<CScopeView*>& views, std::vector<Dib>& pictures,
                       const QString& templateName)> generateViewsReport{};
    // The per-user application-data folder's files matching a pattern, in its order.
    std::function<QStringList(const QString& pattern)> appDataFiles{};
  } handOn{};
  // Yes or No to a question (a text key); empty: No.
  std::function<bool(CScopeView*, const char* key)> askYesNo{};
};

// The program's hooks; tests and start-up install them.
ViewServices& TheViewServices();

}  // namespace kestrix
