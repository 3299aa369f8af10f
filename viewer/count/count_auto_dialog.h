#pragma once
// The automatic counting dialog: a modeless tool window of one image view that edits
// the view's ordered class list in place. Every change of the list posts the
// re-segmentation request (event 1172) to the dialog, and each request runs the whole
// list through the processing library once; the view then redraws its overlay and
// labels and the count result pane reloads. Classes are made and edited in the method
// dialogs, at most one open at a time.

#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "count_class.h"
#include "count_otsu_dialog.h"
#include "count_preset_records.h"
#include "pixwork/pixwork.h"
#include "settings_table.h"
#include "view/scope_view.h"
#include "view_update_guard.h"

class ProfileStore;
class QMenu;
class QPushButton;
struct BITMAPINFOHEADER;

namespace kestrix {

class CCountAutoListCtrl;
class CCountColorCubeDlg;
class CCountHistogramDlg;
class CCountPresetMenuButton;

inline constexpr QEvent::Type EventResegment = QEvent::Type(1172);
inline constexpr int kResegmentRename = 2;  // the request's word after a rename

// The Add menu's commands.
inline constexpr int kCmdAddRgbHistogram = 30255;
inline constexpr int kCmdAddHsvHistogram = 30254;
inline constexpr int kCmdAddColorCube = 30262;
inline constexpr int kCmdAddWatershed = 30256;
inline constexpr int kCmdAddOtsuDark = 30257;
inline constexpr int kCmdAddOtsuBright = 30258;

// The re-segmentation request; its word is 0, or kResegmentRename.
class ResegmentEvent : public QEvent {
 public:
  explicit ResegmentEvent(int word) : QEvent(EventResegment), word_(word) {}
  int Word() const { return word_; }

 private:
  int word_;
};

// The segmentation calls the dialog makes; pixwork's unless a test records them.
struct SegmentationCalls {
  int32_t (*pro)(void*, BITMAPINFOHEADER*, int32_t, const SegmClassParam*, const SegmClassLimits*) = pxop_segm_pro;
  int32_t (*del)(void*, BITMAPINFOHEADER*, int32_t) = pxop_segm_del;
  int32_t (*outimg)(void*, BITMAPINFOHEADER*) = pxop_segm_outimg;
};
SegmentationCalls& TheSegmentationCalls();

// What the counting windows take from the program.
struct CountAutoServices {
  ProfileStore* profile = nullptr;              // "CountOption" defaults of new classes
  const CountGlobalOptions* global = nullptr;   // the label options; null: defaults
  // The count result pane reloads its view's result; empty (astronomy edition): none.
  std::function<void()> reloadResultPane;
};
CountAutoServices& TheCountAutoServices();

// The class's records as the library takes them. The colour is scaled to the
// picture's sample range (x1 for 24 bits, x2^(bits/3 - 8) for deep pictures); a
// limit pair in force is put in order, one not in force is [0, largest float].
SegmClassParam BuildSegmClassParam(const CountClass& c);
SegmClassLimits BuildSegmLimits(const CountClass& c, int bitCount);
int ChannelScale(int bitCount);

// The image view's updates flag as the foundation's guards set it.
class ViewUpdatesFlag final : public PopupCleanupView {
 public:
  explicit ViewUpdatesFlag(CScopeView* view) : view_(view) {}
  void SetPopupCleanup(bool enabled) override;

 private:
  QPointer<CScopeView> view_;
};

class CCountAutoDlg : public QDialog {
  Q_OBJECT
 public:
  // Made by the view's Auto... command, with the view as parent and owner.
  explicit CCountAutoDlg(CScopeView* view);
  // Destroys an open method dialog first (it reports as cancelled) and lets go of
  // the view.
  ~CCountAutoDlg() override;

  // Translates, sizes the columns and lists the view's classes; no run. The first
  // show runs it.
  void OnInitDialog();

  CScopeView* View() const { return view_; }
  // The view's segmentation ends: the dialog no longer touches the view.
  void LetGoOfView();
  CountClassList& Classes() const;
  CCountAutoListCtrl* List() const { return list_; }
  CCountOtsuDlg* OtsuDialog() const { return otsu_; }
  CCountColorCubeDlg* ColorCubeDialog() const;
  CCountHistogramDlg* HistogramDialog() const;
  bool MethodDialogOpen() const;
  QMenu* AddMenu() const { return addMenu_; }
  QPushButton* Button(int id) const;
  PopupCleanupView* UpdatesFlag() { return &updates_; }

  // The one selected row; -1 unless exactly one row inside the list is selected.
  int SelectedClass() const;
  void UpdateButtons();

  // Add menu and buttons.
  void OnAddCommand(int command);
  void OnEditClass();
  void OnDeleteClass();
  // The Otsu dialog has gone: its class goes into the list (and a run is asked for),
  // or, cancelled, the last full run's output comes back.
  void OnOtsuDialogClosed(bool ok);
  void OnColorCubeDialogClosed(bool ok);
  void OnHistogramDialogClosed(bool ok);

  // What the view does with the mouse while a method dialog is open: with colour
  // picking on, a click into the picture goes to the colour-cube dialog; the sample
  // window (0: 1 x 1, 1: 3 x 3, 2: 5 x 5) is the one clicks are sampled over.
  bool ColourPicking() const { return colourPicking_; }
  void SetColourPicking(bool on) { colourPicking_ = on; }
  int SampleWindow() const { return sampleWindow_; }
  void SetSampleWindow(int index) { sampleWindow_ = index; }
  // The input's values at a picture point (y from the top) as the open method dialog
  // wants them: the histogram dialog's form over 3 x 3, else R, G, B over the sample
  // window; -1s outside the picture or without a segmentation.
  std::array<int, 3> SampleColour(ViewPoint pixel) const;
  // The value under the mouse (a negative c0: none) for the open method dialog's
  // read-out.
  void ShowPixelColor(int c0, int c1, int c2);

  // Asks for one run (posted, never merged).
  void PostResegment(int word = 0);
  // One run over all classes.
  void OnResegment();
  // The view's overlay, labels and the result pane after a change of the result.
  void RefreshView();

  void done(int result) override;

  // Presets of the whole class list, offered for pictures of the bit count they were
  // saved on; and the selected class's counting options.
  const std::vector<CountAutoSave>& Presets() const { return presets_; }
  CCountPresetMenuButton* PresetButton() const { return presetButton_; }
  void OnPresetMenu(int command);
  void SaveAsPreset();
  void ManagePresets();
  void OnClassOptions();
  int PictureBits() const;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OpenOtsuDialog(int32_t method, int32_t classIndex, const CountClass& start);
  void OpenColorMethodDialog(int32_t method, int32_t classIndex, const CountClass* start);
  void ShowMethodDialog(QDialog* dialog);
  // A method dialog has gone: with OK its class is appended (index -1) or replaces
  // the class at `classIndex`, and a run is asked for; otherwise the last full run's
  // output comes back.
  void TakeMethodResult(bool ok, int32_t classIndex, CountClass c);
  void DestroyMethodDialogs();
  void* Handle() const;

  QPointer<CScopeView> view_;
  ViewUpdatesFlag updates_;
  bool initialised_ = false;
  CCountAutoListCtrl* list_ = nullptr;
  QMenu* addMenu_ = nullptr;
  QPointer<CCountOtsuDlg> otsu_;
  QPointer<CCountColorCubeDlg> colorCube_;
  QPointer<CCountHistogramDlg> histogram_;
  bool colourPicking_ = false;
  int sampleWindow_ = 1;

  void MakePresetButton();
  std::vector<CountAutoSave> presets_;
  CCountPresetMenuButton* presetButton_ = nullptr;
};

// The view's automatic counting dialog; null when none is open.
CCountAutoDlg* AutoCountDialog(const CScopeView* view);

// Every other view's automatic counting dialog redraws its list.
void RefreshOtherCountDialogs(const CScopeView* view);

// The view hooks of the automatic counting window: made, found, closed, and closed
// with an empty class list when the view's segmentation ends.
void InstallCountAutoHooks(ViewServices& views, CountAutoServices services);

// The program's counting dialogs: the automatic counting window on every image view,
// reloading the program's count result pane (none in the astronomy edition), and the
// pane's global settings dialog over the program's record. After the pane is made.
void InstallCountDialogs(ViewServices& views, ProfileStore* profile, CountGlobalOptions& global);

}  // namespace kestrix
