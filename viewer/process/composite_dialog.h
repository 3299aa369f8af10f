#pragma once
// The colour composite: channels (fluorescence pictures of one scene) tinted, shifted
// and tone-adjusted, added with saturation into one colour picture that the main frame
// shows in an image window. One program-wide instance composes open pictures (image
// mode), another the channels captured one after the other from a running camera (live
// mode). Each instance lives for the program's run; opening and closing make and end
// only its window's session (ResetState at each opening).
//
// Image mode holds its own copies of the source pictures, taken at opening: a source
// window that closes or changes afterwards changes nothing here.
//
// Threads and locks (live mode): the user-interface thread (this dialog), the render
// worker and the capture engine's frame thread meet in the live worker
// (composite_worker.h), which owns the scene and its one mutex. Every change of a
// channel, of the channel vector or of the global values, and every read of them off
// the user-interface thread, holds that mutex; the worker renders holding it and posts
// to the dialog without waiting for it; the main frame copies the composite under it
// (the record's lock). Nothing here takes another lock while holding it. The dialog
// reads the scene without the lock only on the user-interface thread, for the values
// only this thread writes (the channels); the worker's own writes (the global values
// of a best fit) are read under the lock.
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "composite_channel_list.h"
#include "composite_live.h"
#include "composite_presets.h"
#include "composite_render.h"
#include "dye_list.h"
#include "foundation/list_ctrl_ex.h"
#include "shell/result_events.h"
#include "view/view_services.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSlider;
class QToolButton;
class ProfileStore;

namespace kestrix::composite {

class CompositeWorker;

class CDialogColorComposite;

// One source picture offered to the image composite: the view's hand-over record (its
// view held busy while the composite uses it, its path, picture and pixel scale).
using CompositeSource = kestrix::CompositeChannel;

// Message 2024, the worker's note to its dialog: wParam 1 the global values changed
// (a best fit), 0 a render finished.
inline constexpr int kCompositeRenderDoneMessage = 2024;

// The repeat interval of the arrow buttons: 10000 / (10 s + 25) ms for the keyboard
// repeat speed s (0..31), 250 ms when the speed is unknown.
int ArrowRepeatIntervalMs(std::optional<int> keyboardSpeed);
// The keyboard repeat speed (0..31) from the system's repeat rate; none when unknown.
std::optional<int> SystemKeyboardSpeed();

// The "Item" and "Preset" menu buttons: the menu of their resource id, adapted by the
// dialog and translated, whose chosen command goes to the dialog's handler.
class CMFCMenuButtonComposite : public QPushButton {
  Q_OBJECT
 public:
  CMFCMenuButtonComposite(int menuId, CDialogColorComposite* dialog, QWidget* parent);
  int MenuId() const { return menuId_; }
  // Builds the adapted menu, shows it and answers the chosen command (0: none); tests
  // answer with `choose` in place of the menu's run.
  int OnShowMenu();
  std::function<int(QMenu& menu)> choose;

 private:
  int menuId_;
  CDialogColorComposite* dialog_;
};

// What the program gives the dialogs.
struct CompositeDialogServices {
  // Message 1146 to the main frame: the record and the action (kComposite...).
  std::function<void(std::shared_ptr<CompositeRecord> record, int64_t action)> notify;
  // "ColorComposite" "expo" and the presets; null: defaults, nothing kept.
  ProfileStore* profile = nullptr;
};

class CDialogColorComposite : public QDialog, public IListCtrlEx, public IChannelListOwner {
  Q_OBJECT
 public:
  // Controls and their ids.
  enum : int {
    kSources = 1178, kSourceImages = 1101, kAdd = 1175, kItem = 1181, kDye = 1255, kPreset = 1092,
    kScopeAll = 1195, kScopeSelected = 1200, kUp = 1346, kLeft = 1225, kRight = 1213, kDown = 1350, kZero = 1205,
    kBrightness = 1232, kContrast = 1240, kGamma = 1242, kBestFit = 1247, kReset = 1251, kOffsetXText = 1228,
    kOffsetYText = 1230, kBrightnessText = 1237, kContrastText = 1245, kGammaText = 1308,
  };
  // Menus and their commands.
  enum : int {
    kLiveItemMenu = 1711, kImageItemMenu = 1724, kPresetMenu = 474,
    kCmdDeleteItem = 31665, kCmdDeleteImage = 31664, kCmdDeleteAllItems = 31667, kCmdDeleteAllImages = 31666,
    kCmdExport = 31675, kCmdDelete = 31676, kCmdResetAll = 31677,
  };
  static constexpr int kImageTemplate = 1075, kLiveTemplate = 1710;

  CDialogColorComposite(bool live, CompositeDialogServices services, QWidget* parent = nullptr);
  ~CDialogColorComposite() override;

  // Opens the image instance over the sources (up to the first without picture);
  // false when it is already open or no window could be made. The caller centres and
  // shows it.
  bool CreateWithImages(QWidget* parent, const std::vector<CompositeSource>& sources);
  // Opens the live instance over a running video window's source, of the live size;
  // `exposureControl` when the source reports and takes exposure and gain (and the
  // services offer both). False when it is already open or the composite cannot be
  // made. The main frame (`notifyWindow`) owns the window.
  bool StartLive(QWidget* liveFrame, bool exposureControl, int32_t width, int32_t height, QWidget* notifyWindow,
                 CompositeLiveServices services);
  // The video window whose source feeds the live instance (null: closed).
  QWidget* LiveFrame() const { return liveFrame_; }
  // Whether the instance is open (has its window).
  bool HasWindow() const { return open_; }
  // Ends the opening: the window goes (OK, Cancel, the close box, the program's
  // closing, a live frame going).
  void CloseWindow();
  // The sources' views are held busy while open; released and held again around the
  // program's closing, which must be able to close them.
  void HoldSourceViews(bool hold);

  bool Live() const { return live_; }
  const CompositeScene& Scene() const { return scene_; }
  const std::shared_ptr<CompositeRecord>& Record() const { return record_; }
  int SampleBits() const { return scene_.sampleBits; }
  int AdjustScope() const { return adjustScope_; }
  bool ExposureControl() const { return exposureControl_; }
  bool ApplyExposure() const { return applyExposure_; }
  int32_t LiveColour() const { return scene_.liveColour.load(); }
  // The lock of the live scene (null in image mode and before the first live opening).
  std::mutex* LiveLock() const { return liveLock_.get(); }
  int SourceIndex() const { return sourceIndex_; }
  const DyeNameMap& DyeNames() const { return dyeNames_; }

  // Controls, by id; the list and the menu buttons.
  QWidget* Control(int id) const;
  CCompositeChannelList* List() const { return list_; }
  CMFCMenuButtonComposite* ItemButton() const { return itemButton_; }
  QToolButton* Arrow(int id) const;

  // The commands, as the controls run them.
  void OnAdd();
  void OnDye();
  void OnSourceImages();
  void OnItemCommand(int command);
  void OnOffset(int id);
  void OnSliderMoved(int id);
  void OnBestFit();
  void OnReset();
  // Fills the item menu (enabled entries by the state) and the preset menu.
  void PrepareItemMenu(QMenu& menu);
  void PreparePresetMenu(QMenu& menu);
  // The preset menu's commands: the exposure option, Save..., Management..., a preset.
  void OnPresetMenu(int command);
  void LoadPreset(size_t index);
  const std::vector<CompositePreset>& Presets() const { return presets_; }
  CMFCMenuButtonComposite* PresetButton() const { return presetButton_; }

  // IChannelListOwner
  bool LiveMode() const override { return live_; }
  const CompositeChannel* ChannelOfRow(int row) const override;
  void ToggleChannelEnabled(int row) override;
  // IListCtrlEx
  QString GetListTooltipText(int item) override;

  // The channel of the selected row, or none.
  std::optional<size_t> GetSelectedChannel() const;
  // The exposure text of the tips (the live services' formatter when there is one).
  std::function<QString(uint32_t)> exposureText;

 signals:
  void opened();
  void closed();

 protected:
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  void ResetState(QWidget* notifyWindow);
  void OnInitDialog();
  void OnDestroy();
  void FillChannelLists();
  void UpdateControls();
  void ReadControls();
  void RequestRender();
  void Notify(int64_t action);
  void RedrawList();
  // The lock of the live scene; an empty lock in image mode.
  std::unique_lock<std::mutex> Hold();
  // The tone values the sliders and buttons act on: the selected channel's
  // (Selected) or the global ones (All); null when Selected has no selection.
  ToneValues* ToneTarget();
  int32_t* OffsetTarget(bool x);
  void LiveItemCommand(int command);
  void Capture();
  void SelectNextCapture();
  void LiveDye();
  void ImageModeDelete();
  void ImageModeReset();
  void Export();
  void OnRenderDone(int64_t wparam);
  void ReleaseSourceViews();

  const bool live_;
  CompositeDialogServices services_;
  bool open_ = false;
  bool refreshing_ = false;  // the controls are being set from the members

  CompositeScene scene_;
  std::shared_ptr<CompositeRecord> record_;
  int adjustScope_ = 1;  // 0 All, 1 Selected
  int sourceIndex_ = 0;
  int sliderPos_[3] = {50, 50, 50};
  bool exposureControl_ = false;
  bool applyExposure_ = true;
  // Live mode: the lock made at the first live opening and kept for the run (the
  // main frame's record points at it), the worker of an opening, and its source.
  std::unique_ptr<std::mutex> liveLock_;
  std::unique_ptr<CompositeWorker> worker_;
  CompositeLiveServices liveServices_;
  QPointer<QWidget> liveFrame_;
  DyeNameMap dyeNames_;
  std::vector<CompositePreset> presets_;
  // The views of the sources, held busy while open.
  std::vector<QPointer<QWidget>> sourceViews_;
  bool holdingViews_ = false;

  QComboBox* sources_ = nullptr;
  CCompositeChannelList* list_ = nullptr;
  CMFCMenuButtonComposite* itemButton_ = nullptr;
  CMFCMenuButtonComposite* presetButton_ = nullptr;
  QSlider* sliders_[3] = {};
  QLineEdit* valueTexts_[3] = {};
  QLineEdit* offsetTexts_[2] = {};
};

// Ends the openings of every composite dialog (the main frame's closing, a live video
// window going before its capture engine).
void CloseCompositeWindows();

}  // namespace kestrix::composite
