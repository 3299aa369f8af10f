#pragma once
// The filter sheet of an image view: tabbed pages of filter settings over the view's
// picture. Apply and OK run the filter of the page that is shown on the picture in
// place and record one undo step through the processing hooks; the sheet's own Undo
// button takes back only the steps it recorded. Every setting is kept in the
// image-processing settings, so the sheet reopens on the last page with the last values.
//
// Adding a page: derive from CFilterPage, implement the contract below, and fill the
// page's slot in `kPageSlots` (filter_sheet.cpp) with its maker. The slot's index is
// the tab index, the value of "CurrentPage" and the page's `Index()`; a slot without a
// maker adds no tab, and a stored "CurrentPage" naming it opens on the first page.
#include <QDialog>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CNumEdit;
class CNumSpinCtrl;
class ImageSettings;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kestrix {
class Dib;
}

// ---- The settings store ----
// One row per stored value of the sheet, in the sub-keys of the image-processing
// settings.
enum class FilterValue {
  kPasses, kStrength, kCurrentPage, kFirstOpen,
  kEnhanceFilter, kEnhanceSize, kWindowSize, kMedianRank, kEqualizeKind, kEqualizeLocal,
  kEdgeFilter, kEdgeSize,
  kMorFilter, kMorElement, kMorSize, kThreshold,
  kKernelKind, kKernelOperation, kConvoluteStruct, kMorphologicalStruct,
};

struct FilterSettingRow {
  FilterValue value;
  const char* subKey;
  const char* name;
  int pageDefault;   // what a page shows when the value is missing
  int minimum;       // the clamp at load; minimum > maximum: none
  int maximum;
  int applyDefault;  // what the sample and Apply use when the value is missing
};
std::span<const FilterSettingRow> FilterSettingRows();

// What a page loads: the page default for a missing value (one of another kind
// counts as missing), else the value clamped.
int LoadFilterSetting(const ImageSettings& settings, FilterValue value);
// What the sample and Apply use: the apply default for a missing value, else the
// value within the row's clamp, so no stored number reaches a filter unchecked.
int StoredFilterSetting(const ImageSettings& settings, FilterValue value);
void SaveFilterSetting(ImageSettings& settings, FilterValue value, int number);

// The typed text of a whole number into `*field` through the dialog's range check:
// out of [minimum, maximum] shows "ids_intminmax" and keeps the field; a text that is
// no whole number (an empty edit, a fraction) is outside every range.
bool TakeIntText(QWidget* dialog, const QString& text, int* field, int minimum, int maximum);

class CFilterSheet;

// ---- The page contract ----
// A page edits the settings of one family of filters. The sheet calls, in its
// lifecycle: LoadSettings once when it builds the page; OnSetActive when the page is
// shown; OnKillActive when it is left (false keeps it shown); OnApply on every page
// shown so far at Apply and at OK; TakeAndSave when the sheet closes.
class CFilterPage : public QWidget {
  Q_OBJECT
 public:
  struct Identity {
    int index;             // tab index and "CurrentPage" value
    int templateId;
    const char* templateName;  // the dialog text table
    const char* titleKey;      // the tab title
    const char* stepKey;       // the undo step's name
  };

  static constexpr QSize kPageSize{556, 250};

  CFilterPage(CFilterSheet& sheet, const Identity& identity);

  QSize sizeHint() const override { return kPageSize; }
  const Identity& Id() const { return identity_; }
  int Index() const { return identity_.index; }

  // Reads the page's bound values with the page defaults and clamps.
  virtual void LoadSettings();
  // Writes all of the page's bound values (its sub-key and the shared passes and
  // strength).
  virtual void SaveSettings();
  // Shows, hides and enables the controls for the current filter choice.
  virtual void UpdateControls() = 0;
  // The controls into the fields; false when a range check failed (that field keeps
  // its value, the others are taken).
  virtual bool TakeControls() = 0;
  // The fields into the controls.
  virtual void ShowFields() = 0;
  // Runs the page's filter on `picture` with the values Apply uses; the toolkit's
  // answer (non-zero: changed).
  virtual int RunFilter(kestrix::Dib& picture) = 0;

  virtual void OnSetActive();
  virtual bool OnKillActive();
  // Only the shown page applies; true in every case (a filter that did nothing never
  // keeps the sheet open).
  virtual bool OnApply();
  void TakeAndSave();

  // Any command of the page: Apply is offered again.
  void SetModified();

  // An edit with its label and spin arrows, the units of every page's numbers.
  struct EditRow {
    int labelId;
    const char* label;
    int editId;
    int spinId;
    int minimum;
    int maximum;
  };
  struct EditControls {
    const EditRow* row = nullptr;
    QLabel* label = nullptr;
    CNumEdit* edit = nullptr;
    CNumSpinCtrl* spin = nullptr;
    void SetVisible(bool visible) const;
    void SetEnabled(bool enabled) const;
  };
  struct ButtonRow {
    int id;
    const char* text;
  };

 protected:
  CFilterSheet& Sheet() { return sheet_; }
  ImageSettings& Settings();
  const ImageSettings& Settings() const;

  // Ties a field to its stored value for LoadSettings and SaveSettings.
  void Bind(FilterValue value, int* field) { bindings_.push_back({value, field}); }

  // The row's controls at `at` (the label's top-left corner) on this page.
  EditControls MakeEditRow(const EditRow& row, QPoint at);
  // The edit's number into `*field` when it is a whole number within the row's range;
  // otherwise "ids_intminmax" with the range, the field kept, false.
  bool TakeInt(const EditControls& controls, int* field);
  static void ShowInt(const EditControls& controls, int value);

  // An exclusive set of option buttons laid out in `columns` columns of `cell`
  // rectangles from `first`; button ids are the positions 0..n-1 in the group.
  QButtonGroup* MakeOptionButtons(std::span<const ButtonRow> rows, QRect first, int columns);
  // A check of button `position` (none outside the group).
  static void CheckPosition(QButtonGroup* group, int position);

 private:
  struct Binding {
    FilterValue value;
    int* field;
  };
  CFilterSheet& sheet_;
  Identity identity_;
  std::vector<Binding> bindings_;
};

// ---- The sheet ----
class CFilterSheet : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCommandId = 30905;
  static constexpr int kUndoId = 8192;
  static constexpr int kPageCount = 4;
  using Redraw = std::function<void(void* view)>;

  // `picture` is the view's own picture, filtered in place; `redraw` runs with `view`
  // after every change of it; `startPage` is the page shown first (an index without
  // a page opens on the first).
  CFilterSheet(ImageSettings& settings, kestrix::Dib& picture, Redraw redraw, void* view, int startPage,
               QWidget* parent = nullptr);
  ~CFilterSheet() override;

  // At most one sheet is open: it and the number of undo steps it has recorded and
  // not taken back.
  static CFilterSheet* Current();
  static int AppliedSteps();

  kestrix::Dib& Picture() { return picture_; }
  void* View() const { return view_; }
  ImageSettings& Settings() { return settings_; }
  void RunRedraw();

  // The index of the page shown; kept here too, so only that page applies even when
  // the settings cannot be stored.
  int ActiveIndex() const { return active_; }
  CFilterPage* Page(int index) const;
  QTabWidget* Tabs() const { return tabs_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* UndoButton() const { return undo_; }

  // Runs the shown page's filter on the picture: 1 when the picture changed. A
  // picture of neither 8 nor 24 bits is offered a conversion instead (no undo step).
  int ApplyFilterOfActivePage();
  // A page recorded a step.
  void StepRecorded();
  // The Undo button: the newest step this sheet recorded is taken back.
  void OnUndo();
  // The Apply button: every page shown so far is asked; Apply greys until a page
  // command offers it again.
  void OnApplyNow();
  void EnableApply() const;

  void accept() override;
  void done(int result) override;

 private:
  void OnTabChanged(int index);

  ImageSettings& settings_;
  kestrix::Dib& picture_;
  Redraw redraw_;
  void* view_;
  std::array<CFilterPage*, kPageCount> pages_{};  // owned by the tab widget
  std::array<bool, kPageCount> shown_{};          // the pages that have been active
  int active_ = 0;
  bool switching_ = false;
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* undo_ = nullptr;
};

// Runs the sheet modally over `owner` for the view's command: the start page is the
// stored "CurrentPage" (`startPage` when none is stored). True for OK; `applied` is 1
// when steps the sheet recorded are left in the history, else 0.
bool RunFilterSheet(ImageSettings& settings, void* view, QWidget* owner, kestrix::Dib& slot,
                    const CFilterSheet::Redraw& redraw, int startPage, int& applied);
