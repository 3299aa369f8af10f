#pragma once
// The preview dialogs of the processing library's denoising and enhancement filters:
// non-local means (CNlmDlg), BM3D (CBm3dDlg), bilateral (CBfDlg), histogram
// equalisation (CCLAHEDlg), unsharp mask (CUnsharpmaskDlg), local colour correction
// (CLLCDlg), edge-preserving smoothing (CEdgePreservingSmoothDlg) and detail
// enhancement (CDetailEnhanceDlg). One dialog class serves the family; each member is
// a row of one table. Every change of a parameter puts the view's current undo step
// back and filters the picture again; OK keeps the last result, Cancel puts the step
// back. The opener has refused the picture forms a filter does not take and records
// the undo step after OK. User-interface thread only.
#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "rastio/dib_layout.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace kestrix {
class Dib;
}

// The dialogs' templates, as the view's filter commands name them.
enum FilterTemplate : int {
  kNlmTemplate = 495,
  kBm3dTemplate = 1588,
  kBilateralTemplate = 1362,
  kClaheTemplate = 1364,
  kUnsharpMaskTemplate = 1365,
  kLocalColourTemplate = 1368,
  kEdgePreservingTemplate = 1367,
  kDetailEnhanceTemplate = 1366,
};

// The filter's arguments as the library takes them, in its order.
using FilterArguments = std::array<double, 4>;
// A library filter on the picture in place; negative: failed (E_OUTOFMEMORY: memory).
using FilterCall = std::function<int32_t(BITMAPINFOHEADER* picture, const FilterArguments& arguments)>;
// The slider positions, in the row's order.
using FilterSliderValues = std::array<int, 3>;

struct FilterSlider {
  int id = 0;
  int textId = 0;  // the value text beside it
  const char* label = "";
  int minimum = 0, maximum = 0, start = 0;
};

struct FilterDialogRow {
  int templateId;
  const char* caption;
  const char* key;  // the language table's dialog key
  std::array<FilterSlider, 3> sliders;
  int sliderCount;
  // The first preview comes 200 ms after the dialog shows (it is pending till then),
  // and a "Defaults" button puts the start positions back.
  bool delayedStart = false;
  // Strength 1 (the first slider) shows the unfiltered picture without a call.
  bool offAtOne = false;
  // Only a position that differs from the one applied last filters again.
  bool skipsUnchanged = false;
  // "Recursive" or "Normalized Convolution" (1 or 2), taken at the next application.
  bool filterChoice = false;
  FilterArguments (*arguments)(const FilterSliderValues& values, int choice);
  // The library's filter; tests put a recording call here.
  FilterCall call;
  const char* undoName;  // an xlate key, unless `literalUndoName`
  bool literalUndoName = false;
};

// The table, in menu order; its calls may be swapped (tests).
std::span<FilterDialogRow> FilterDialogRows();
// The row of a template id; null when none.
FilterDialogRow* FindFilterDialog(int templateId);

class CFilterPreviewDlg : public QDialog {
  Q_OBJECT
 public:
  using Refresh = std::function<void(void* view)>;
  static constexpr int kDefaultsId = 1092;
  static constexpr int kRecursiveId = 1197;
  static constexpr int kNormalizedId = 1207;
  static constexpr int kStartDelayMs = 200;

  // A dialog with a delayed start begins with its first preview pending (the opener's
  // part); the others filter the picture here.
  CFilterPreviewDlg(const FilterDialogRow& row, kestrix::Dib& slot, Refresh refresh, void* view,
                    QWidget* parent = nullptr);
  ~CFilterPreviewDlg() override;

  QSlider* Slider(int index) const { return sliders_[size_t(index)]; }
  QLabel* ValueText(int index) const { return texts_[size_t(index)]; }
  QPushButton* DefaultsButton() const { return defaults_; }
  bool Pending() const { return pending_; }
  // The start timer's tick: the first preview once its 200 ms on the clock have
  // passed, else the timer waits for the rest.
  void RunDueTimer();

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  FilterSliderValues Values() const;
  // Filters the picture as it is with the current positions; false when it failed.
  bool Apply();
  void Restore();
  // A slider let go, or moved without its thumb held.
  void Released();
  void Defaults();
  void ShowValues();

  const FilterDialogRow& row_;
  kestrix::Dib& slot_;
  Refresh refresh_;
  void* view_;
  // Whether the positions are those filtered last, and successfully (rows that skip
  // an unchanged position).
  bool Unchanged() const;

  bool pending_ = false;
  bool shown_ = false;
  bool armed_ = false;  // the start timer runs
  uint64_t dueNs_ = 0;  // when it is due, on the clock
  FilterSliderValues applied_{};  // the positions filtered last
  bool appliedOk_ = false;
  std::vector<QSlider*> sliders_;
  std::vector<QLabel*> texts_;
  QPushButton* defaults_ = nullptr;
  QRadioButton* recursive_ = nullptr;
  QTimer* timer_ = nullptr;
};
