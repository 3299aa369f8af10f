#pragma once
// The count result pane: the docked table of the active image view's segmentation
// (one row per object, per class with statistics, or per region with its share of
// the area) with a vertical toolbar of the counting commands. One pane for the
// program, in the main frame's dock; none in the astronomy edition.

#include <QTableWidget>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "count_class.h"
#include "count_exports.h"
#include "count_statistics.h"
#include "settings_table.h"
#include "toolbar_ex.h"

class ProfileStore;
class QDockWidget;

namespace kestrix {

class CScopeView;
struct ViewServices;

// Toolbar commands, in toolbar order.
inline constexpr int kCmdCountAuto = 31672;
inline constexpr int kCmdCountSplit = 30260;
inline constexpr int kCmdCountRoi = 31266;
inline constexpr int kCmdCountObjectView = 31264;
inline constexpr int kCmdCountCategoryView = 31265;
inline constexpr int kCmdCountExportSheet = 30209;
inline constexpr int kCmdCountExportCsv = 30230;
inline constexpr int kCmdCountSettings = 31670;
// Sent to the list: rebuild the rows.
inline constexpr int kCountFillListMessage = 1231;

// What the pane takes from the program. Empty functions do nothing (or answer no).
struct CountPaneServices {
  ProfileStore* profile = nullptr;
  CountGlobalOptions* global = nullptr;  // the program's one record; must be set
  bool astronomy = false;
  std::function<int()> decimals;      // the decimal-places setting, 0..6 (default 2)
  std::function<QChar()> separator;   // the user's decimal separator (default ".")
  std::function<bool()> mainWindowVisible;
  // The modal global settings dialog over `parent`: true on OK (record and profile
  // written).
  std::function<bool(QWidget* parent, CountGlobalOptions& options)> runGlobalSettings;
  // The CSV save dialog: the chosen path, empty when cancelled.
  std::function<QString(QWidget* parent)> askCsvPath;
  // Hands the workbook to the desktop (default QDesktopServices::openUrl).
  std::function<bool(const QUrl&)> openUrl;
  std::function<void()> showLastError;            // errno's error box
  std::function<void(uint32_t)> showSystemError;  // a Win32 code's error box
};

class CMFCListCtrlCountResult : public QTableWidget {
  Q_OBJECT
 public:
  CMFCListCtrlCountResult(CountPaneServices& services, bool* objectMode, QWidget* parent);

  // The view whose result is shown. Attaching another loads its result; none (and
  // the attached view going away) empties the table.
  CScopeView* AttachedView() const { return view_; }
  void Attach(CScopeView* view);
  void Release(const QWidget* view);

  void LoadSegmentationResult();
  void SortRows();
  void FillList();
  // A header click: the column ascending, or the other direction when it is current.
  void Sort(int column, bool ascending);
  void BuildColumns();
  void SaveColumnWidths();
  void RestoreColumnWidths(bool force);
  void SwitchView();

  CountTableView CurrentView() const;
  // The rows' item data of the selected rows, in selection order (negatives too).
  std::vector<int32_t> SelectedItemData() const;
  // The chosen view's display rows (object view: objects; category: classes) exist.
  bool HasExportRows() const;
  // What the table and the exports show, with the attached view's scale.
  CountTableInput TableInput() const;
  CountTextContext TextContext() const;
  int SortColumn() const { return current_.column; }
  bool SortAscending() const { return current_.ascending; }
  const std::vector<SegmObject>& ResultObjects() const { return result_; }
  const std::vector<SegmClassStats>& ClassStats() const { return stats_; }
  double TotalArea() const { return totalArea_; }
  // A scenario change: no sort column, and the object view's pair none and descending.
  void ResetSortAfterSceneChange();

 protected:
  bool event(QEvent* event) override;

 private:
  struct SortPair {
    int column = -1;
    bool ascending = true;
  };
  int ClientWidth() const;
  void SyncToView();

  CountPaneServices& services_;
  bool* objectMode_;
  CScopeView* view_ = nullptr;
  bool filling_ = false;
  bool applyingWidths_ = false;
  bool widthsApplied_ = false;
  int appliedWidth_ = -1;
  double totalArea_ = 0;
  std::vector<SegmObject> result_, display_;
  std::vector<SegmClassStats> stats_, displayClasses_;
  SortPair current_, objectPair_, categoryPair_;
};

class CCountPaneToolBar : public CMFCToolBarEx {
  Q_OBJECT
 public:
  explicit CCountPaneToolBar(QWidget* parent);
  QAction* Action(int command) const;

 private:
  std::map<int, QAction*> actions_;
};

class CCountResultPane : public QWidget {
  Q_OBJECT
 public:
  CCountResultPane(CountPaneServices services, QWidget* parent);

  CMFCListCtrlCountResult* List() const { return list_; }
  CCountPaneToolBar* ToolBar() const { return toolBar_; }
  CountPaneServices& Services() { return services_; }
  bool ObjectMode() const { return objectMode_; }

  // The command update pass: enabled and checked states from the attached view.
  void UpdateCommandStates();
  void OnCommand(int command);
  void AdjustLayout();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnGlobalSettings();

  CountPaneServices services_;
  bool objectMode_ = true;
  CCountPaneToolBar* toolBar_ = nullptr;
  CMFCListCtrlCountResult* list_ = nullptr;
};

// The view's count region: the ROI flag's rectangle (or the whole picture) handed to
// the segmentation; a changed region redraws the view and reloads the pane (when
// given). An empty rectangle switches the view to the image-select tool.
void UpdateSegmentationRoi(CScopeView& view, CMFCListCtrlCountResult* pane, const CountGlobalOptions& global);

// Puts the pane into `dock` (null in the astronomy edition: no pane) and sets the
// view hooks that reach it: attachment, release, the selected ids, the region of
// interest, the class label colours. Answers the pane or null.
CCountResultPane* InstallCountPane(QDockWidget* dock, CountPaneServices services, ViewServices& views);

// The program's pane as InstallCountPane made it; null before, in the astronomy
// edition and after it is gone. The counting windows reload it after every run.
CCountResultPane* TheCountResultPane();

// The exports of the shown table; nothing without a view or rows.
void ExportCountCsv(CCountResultPane& pane);
void ExportCountSpreadsheet(CCountResultPane& pane);

}  // namespace kestrix
