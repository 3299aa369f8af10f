/*
 * Loads and saves the filter settings and runs the tabbed sheet whose pages edit them. A table of
 * rows names and limits the stored values; pages bind their fields to rows, so the base page can
 * move values without knowing their meaning. The sheet builds its pages from the slot table,
 * tracks the active one and passes tab changes, Apply, OK and closing on to them. To apply, the
 * page takes its controls, asks the sheet to filter the picture and reports a recorded undo step
 * back. The open sheet and its step count are file-level variables, so one sheet at a time is
 * assumed.
 */
#include "filter_sheet.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <climits>

#include "adjust_dialogs.h"
#include "enhance_edge_pages.h"
#include "image_settings.h"
#include "imaging/dib.h"
#include "kernel_page.h"
#include "message_box_sink.h"
#include "morphology_page.h"
#include "num_edit.h"
#include "num_spin_ctrl.h"
#include "processing_hooks.h"
#include "range_check.h"
#include "xlate.h"
#include "xlate_qt.h"

using kestrix::Dib;

namespace {

// A row without a clamp at load.
constexpr int kFree = 1, kAnyValue = 0;

// The two defaults may differ: with nothing stored, WindowSize loads as 128 on its page but
// filters with 56, and Strength loads as 1 but filters with 10. Once a page has saved its fields,
// both reads return the same number. kFree and kAnyValue form the inverted range 1 > 0, which
// stands for no limit.
constexpr FilterSettingRow kSettingRows[] = {
    {FilterValue::kPasses, "Share_Data", "Passes", 1, 1, 10, 1},
    {FilterValue::kStrength, "Share_Data", "Strength", 1, 1, 10, 10},
    {FilterValue::kCurrentPage, "Share_Data", "CurrentPage", 0, kFree, kAnyValue, 0},
    // Missing until the kernel files were written once.
    {FilterValue::kFirstOpen, "Share_Data", "FirstOpen", 1, kFree, kAnyValue, 1},
    {FilterValue::kEnhanceFilter, "Enhance_Page", "FilterType", 0, kFree, kAnyValue, 0},
    {FilterValue::kEnhanceSize, "Enhance_Page", "StructType", 0, 0, 2, 0},
    {FilterValue::kWindowSize, "Enhance_Page", "WindowSize", 128, 1, 256, 56},
    {FilterValue::kMedianRank, "Enhance_Page", "MedianRank", 50, 1, 100, 50},
    {FilterValue::kEqualizeKind, "Enhance_Page", "LocalEqualizeSelection", 0, 0, 3, 0},
    {FilterValue::kEqualizeLocal, "Enhance_Page", "LocalEqualizeOrNot", 0, kFree, kAnyValue, 0},
    {FilterValue::kEdgeFilter, "Edge_Page", "FilterType", 0, kFree, kAnyValue, 0},
    {FilterValue::kEdgeSize, "Edge_Page", "StructType", 0, kFree, kAnyValue, 0},
    {FilterValue::kMorFilter, "Morphological_Page", "FilterType", 0, kFree, kAnyValue, 0},
    {FilterValue::kMorElement, "Morphological_Page", "StructTypeOne", 0, kFree, kAnyValue, 0},
    {FilterValue::kMorSize, "Morphological_Page", "StructTypeTwo", 0, kFree, kAnyValue, 0},
    {FilterValue::kThreshold, "Morphological_Page", "Threshold", 50, 1, 100, 50},
    {FilterValue::kKernelKind, "Kernel_Page", "FilterType", 0, kFree, kAnyValue, 0},
    {FilterValue::kKernelOperation, "Kernel_Page", "KerFilterType", 0, kFree, kAnyValue, 0},
    {FilterValue::kConvoluteStruct, "Kernel_Page", "ConvoluteStruct", 0, kFree, kAnyValue, 0},
    {FilterValue::kMorphologicalStruct, "Kernel_Page", "MorphologicalStruct", 0, kFree, kAnyValue, 0},
};

// Row() uses the enum's number as the table index, so a row out of order would silently read and
// write another setting. The check turns that into a build error.
constexpr bool RowsInEnumOrder() {
  for (size_t i = 0; i < std::size(kSettingRows); ++i)
    if (size_t(kSettingRows[i].value) != i) return false;
  return true;
}
static_assert(RowsInEnumOrder(), "one row per FilterValue, in its order");

// Reads clamp the defaults as well, so a default outside its range would quietly turn into one of
// the limits. Rows with an inverted range have no limits to check and are skipped.
constexpr bool DefaultsWithinClamps() {
  for (const FilterSettingRow& r : kSettingRows)
    if (r.minimum <= r.maximum && (r.pageDefault < r.minimum || r.pageDefault > r.maximum ||
                                   r.applyDefault < r.minimum || r.applyDefault > r.maximum))
      return false;
  return true;
}
static_assert(DefaultsWithinClamps(), "a default is a value a page may hold");

const FilterSettingRow& Row(FilterValue value) { return kSettingRows[size_t(value)]; }

// std::clamp requires minimum <= maximum, so the inverted pair must be caught first. A stored
// MedianRank of 250 comes back as 100, while a CurrentPage of 250 comes back unchanged.
int Clamped(const FilterSettingRow& row, int number) {
  return row.minimum > row.maximum ? number : std::clamp(number, row.minimum, row.maximum);
}

using PageMaker = CFilterPage* (*)(CFilterSheet&, const CFilterPage::Identity&);

// Gives each page class a plain function pointer, which lets the slot table be constexpr. The tab
// widget takes ownership of the page when the sheet adds it as a tab.
template <class Page>
CFilterPage* Make(CFilterSheet& sheet, const CFilterPage::Identity& identity) {
  return new Page(sheet, identity);
}

struct PageSlot {
  CFilterPage::Identity identity;
  PageMaker make;  // null: no page in this slot yet
};

// The pages in tab order; the slot's position is the page's index.
constexpr PageSlot kPageSlots[CFilterSheet::kPageCount] = {
    {{0, CEnhancePage::kTemplateId, "IDD_ENHANCE", "ids_filterenhance", "ids_pdenhancement"}, Make<CEnhancePage>},
    {{1, CEdgePage::kTemplateId, "IDD_EDGE", "ids_filteredge", "ids_pdedge"}, Make<CEdgePage>},
    {{2, CMorPage::kTemplateId, "IDD_MORPAGE", "ids_filtermorp", "ids_pdmorphologic"}, Make<CMorPage>},
    {{3, CKerPage::kTemplateId, "IDD_KERPAGE", "ids_filterkern", "ids_pdkernel"}, Make<CKerPage>},
};

// These back the static accessors of the sheet. Building a second sheet while one is open would
// take over the pointer and zero the first one's count.
CFilterSheet* currentSheet = nullptr;
int appliedSteps = 0;

}  // namespace

std::span<const FilterSettingRow> FilterSettingRows() { return kSettingRows; }

// Both defaults lie within their row's clamp, so clamping a read value also serves
// a missing one.
int LoadFilterSetting(const ImageSettings& settings, FilterValue value) {
  const FilterSettingRow& row = Row(value);
  return Clamped(row, settings.ReadInt(row.subKey, row.name, row.pageDefault));
}

int StoredFilterSetting(const ImageSettings& settings, FilterValue value) {
  const FilterSettingRow& row = Row(value);
  return Clamped(row, settings.ReadInt(row.subKey, row.name, row.applyDefault));
}

// The number is written as given; limits are applied when it is read back.
void SaveFilterSetting(ImageSettings& settings, FilterValue value, int number) {
  const FilterSettingRow& row = Row(value);
  settings.WriteInt(row.subKey, row.name, number);
}

// ---- CFilterPage ----

CFilterPage::CFilterPage(CFilterSheet& sheet, const Identity& identity) : sheet_(sheet), identity_(identity) {
  setObjectName(QString::number(identity.templateId));
  // The controls sit where the formulas of the pages put them, as on a template.
  setMinimumSize(kPageSize);
}

ImageSettings& CFilterPage::Settings() { return sheet_.Settings(); }
const ImageSettings& CFilterPage::Settings() const { return sheet_.Settings(); }

// The bindings are raw pointers into the page, so a bound field must live as long as the page
// does. A value that was not bound is neither loaded nor saved here.
void CFilterPage::LoadSettings() {
  for (const Binding& b : bindings_) *b.field = LoadFilterSetting(Settings(), b.value);
}

void CFilterPage::SaveSettings() {
  for (const Binding& b : bindings_) SaveFilterSetting(Settings(), b.value, *b.field);
}

void CFilterPage::OnSetActive() {
  SaveFilterSetting(Settings(), FilterValue::kCurrentPage, Index());
  UpdateControls();
  ShowFields();
}

// Saves even when a range check failed: the rejected field still holds its previous value, and the
// accepted ones are kept. The result only decides whether the sheet may leave this page.
bool CFilterPage::OnKillActive() {
  const bool taken = TakeControls();
  SaveSettings();
  return taken;
}

// The result of the range check is dropped on purpose of this call: it runs while the sheet
// closes, and a bad entry cannot hold it open.
void CFilterPage::TakeAndSave() {
  TakeControls();
  SaveSettings();
}

bool CFilterPage::OnApply() {
  // Each page shown so far is asked; only the page the sheet shows runs its filter,
  // whether or not the settings could keep its index.
  if (sheet_.ActiveIndex() != Index()) return true;
  TakeControls();
  // The answer is 1 only when the filter changed the picture. An empty picture, a depth conversion
  // or a filter that returned 0 therefore adds nothing to the undo history.
  if (sheet_.ApplyFilterOfActivePage() == 1) {
    const auto& push = kestrix::TheProcessingHooks().pushUndoStep;
    // Only a recorded step is counted: Undo must never take back a step from before.
    if (push && push(sheet_.View(), xlate_string(identity_.stepKey), sheet_.Picture())) sheet_.StepRecorded();
  }
  return true;
}

void CFilterPage::SetModified() { sheet_.EnableApply(); }

void CFilterPage::EditControls::SetVisible(bool visible) const {
  label->setVisible(visible);
  edit->setVisible(visible);
  spin->setVisible(visible);
}

void CFilterPage::EditControls::SetEnabled(bool enabled) const {
  label->setEnabled(enabled);
  edit->setEnabled(enabled);
  spin->setEnabled(enabled);
}

CFilterPage::EditControls CFilterPage::MakeEditRow(const EditRow& row, QPoint at) {
  EditControls c;
  // Only the row's address is kept, and TakeInt reads the range through it later, so the row must
  // outlive the controls.
  c.row = &row;
  c.label = new QLabel(QString::fromUtf8(row.label), this);
  c.label->setObjectName(QString::number(row.labelId));
  c.label->setGeometry(at.x(), at.y() + 3, 70, 18);
  c.edit = new CNumEdit(this);
  c.edit->setObjectName(QString::number(row.editId));
  // With at.x() = 10 the label starts at 10, the edit at 82 and the arrows at 126, exactly where
  // the 44-pixel edit ends.
  c.edit->setGeometry(at.x() + 72, at.y(), 44, 22);
  c.edit->SetRange(float(row.minimum), float(row.maximum));
  c.spin = new CNumSpinCtrl(this);
  c.spin->setObjectName(QString::number(row.spinId));
  c.spin->setGeometry(at.x() + 116, at.y(), 16, 22);
  c.spin->SetBuddy(c.edit);
  // textEdited reports typing but not setText, so filling the edit through ShowInt does not offer
  // Apply again.
  connect(c.edit, &QLineEdit::textEdited, this, &CFilterPage::SetModified);
  return c;
}

// An empty text or "2.5" fails the conversion and becomes INT_MIN. "5000000000" is limited to
// 2147483647 before the cast; a plain cast would wrap it to 705032704, which looks like an
// ordinary number.
bool TakeIntText(QWidget* dialog, const QString& text, int* field, int minimum, int maximum) {
  bool number = false;
  const qlonglong typed = text.trimmed().toLongLong(&number);
  // INT_MIN lies outside every range a dialog checks; so does anything past 32 bits.
  const int value = number ? int(std::clamp<qlonglong>(typed, INT_MIN, INT_MAX)) : INT_MIN;
  return kestrix::CheckIntRange(dialog, false, field, value, minimum, maximum);
}

bool CFilterPage::TakeInt(const EditControls& c, int* field) {
  return TakeIntText(this, c.edit->text(), field, c.row->minimum, c.row->maximum);
}

void CFilterPage::ShowInt(const EditControls& c, int value) { c.edit->setText(QString::number(value)); }

QButtonGroup* CFilterPage::MakeOptionButtons(std::span<const ButtonRow> rows, QRect first, int columns) {
  auto* group = new QButtonGroup(this);
  for (size_t i = 0; i < rows.size(); ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(rows[i].text), this);
    button->setObjectName(QString::number(rows[i].id));
    const int column = int(i) % columns, line = int(i) / columns;
    button->setGeometry(first.translated(column * first.width(), line * first.height()));
    group->addButton(button, int(i));
  }
  // idClicked comes from the user's clicks, not from setChecked, so CheckPosition leaves the Apply
  // button alone.
  connect(group, &QButtonGroup::idClicked, this, &CFilterPage::SetModified);
  return group;
}

void CFilterPage::CheckPosition(QButtonGroup* group, int position) {
  if (QAbstractButton* button = group->button(position)) {
    button->setChecked(true);
    return;
  }
  // No button stands for the value: none is checked.
  group->setExclusive(false);
  // An exclusive group does not let its checked button be unchecked, so exclusivity is off while
  // this loop runs and restored afterwards.
  for (QAbstractButton* b : group->buttons()) b->setChecked(false);
  group->setExclusive(true);
}

// ---- CFilterSheet ----

CFilterSheet::CFilterSheet(ImageSettings& settings, Dib& picture, Redraw redraw, void* view, int startPage,
                           QWidget* parent)
    : QDialog(parent), settings_(settings), picture_(picture), redraw_(std::move(redraw)), view_(view) {
  setObjectName(QString::number(kCommandId));
  setWindowTitle(xlate_qstring("ids_pdfilters"));
  currentSheet = this;
  // Starting from zero keeps this sheet's Undo away from steps that were in the history before it
  // opened.
  appliedSteps = 0;

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("12320"));
  for (const PageSlot& slot : kPageSlots) {
    if (!slot.make) continue;
    CFilterPage* page = slot.make(*this, slot.identity);
    // Called after construction, so the virtual call reaches a derived override and bindings made
    // in the constructor are in place.
    page->LoadSettings();
    pages_[size_t(slot.identity.index)] = page;
    tabs_->addTab(page, xlate_qstring(slot.identity.titleKey));
    xlate_dialog(page, slot.identity.templateName);
  }
  tabs_->adjustSize();
  const QSize tabSize = tabs_->sizeHint();
  constexpr int kMargin = 7, kButtonWidth = 75, kButtonHeight = 23, kGap = 6;
  tabs_->setGeometry(kMargin, kMargin, tabSize.width(), tabSize.height());
  // QRect's bottom() and right() name the last pixel inside, hence the + 1 here and in the next
  // line.
  const int buttonsTop = tabs_->geometry().bottom() + 1 + kGap;
  const int right = tabs_->geometry().right() + 1;
  const auto button = [&](const QString& text, int id, int fromRight) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    // Buttons are counted from the right edge: with right = 600, Apply starts at 525 and ends at
    // 600, Cancel starts at 444 and OK at 363.
    b->setGeometry(right - fromRight * (kButtonWidth + kGap) + kGap, buttonsTop, kButtonWidth, kButtonHeight);
    return b;
  };
  ok_ = button(QStringLiteral("OK"), 1, 3);
  cancel_ = button(QStringLiteral("Cancel"), 2, 2);
  apply_ = button(QStringLiteral("&Apply"), 12321, 1);
  ok_->setDefault(true);
  // The Undo button: OK's size and row, its left edge on the tab widget's.
  undo_ = new QPushButton(xlate_qstring("ids_pdundo"), this);
  undo_->setObjectName(QString::number(kUndoId));
  undo_->setGeometry(tabs_->geometry().left(), ok_->geometry().top(), ok_->width(), ok_->height());
  undo_->setEnabled(appliedSteps != 0);
  setFixedSize(right + kMargin, buttonsTop + kButtonHeight + kMargin);

  connect(ok_, &QPushButton::clicked, this, &CFilterSheet::accept);
  connect(cancel_, &QPushButton::clicked, this, &CFilterSheet::reject);
  connect(apply_, &QPushButton::clicked, this, &CFilterSheet::OnApplyNow);
  connect(undo_, &QPushButton::clicked, this, &CFilterSheet::OnUndo);

  // CurrentPage is loaded without a clamp, so any number can arrive here. -1, 4 or the index of an
  // empty slot falls back to 0, which means slot 0 must always have a page.
  if (startPage < 0 || startPage >= kPageCount || !pages_[size_t(startPage)]) startPage = 0;
  active_ = startPage;
  switching_ = true;
  tabs_->setCurrentWidget(pages_[size_t(active_)]);
  switching_ = false;
  // Only pages marked here take part in Apply, OK and the saving at close. On the others
  // OnSetActive has not yet filled the controls, so taking those could replace loaded values.
  shown_[size_t(active_)] = true;
  pages_[size_t(active_)]->OnSetActive();
  // Connected last, because adding tabs and selecting the start page also emit currentChanged, and
  // OnTabChanged would then treat them as the user leaving a page.
  connect(tabs_, &QTabWidget::currentChanged, this, &CFilterSheet::OnTabChanged);
}

CFilterSheet::~CFilterSheet() {
  appliedSteps = 0;
  if (currentSheet == this) currentSheet = nullptr;
}

CFilterSheet* CFilterSheet::Current() { return currentSheet; }
int CFilterSheet::AppliedSteps() { return appliedSteps; }

CFilterPage* CFilterSheet::Page(int index) const {
  return index >= 0 && index < kPageCount ? pages_[size_t(index)] : nullptr;
}

void CFilterSheet::RunRedraw() {
  if (redraw_) redraw_(view_);
  // The shown page's sample is a part of the picture too.
  if (QWidget* shown = tabs_->currentWidget()) shown->update();
}

// The signal arrives after the tab widget has switched, while active_ still names the page being
// left. That page is asked first; only if it agrees does active_ move on and the new page get
// OnSetActive.
void CFilterSheet::OnTabChanged(int tab) {
  if (switching_) return;
  auto* page = qobject_cast<CFilterPage*>(tabs_->widget(tab));
  if (!page) return;
  // A page whose values fail their range check stays shown.
  if (!pages_[size_t(active_)]->OnKillActive()) {
    // Switching back emits currentChanged again; the flag makes that nested call return at once
    // instead of asking the page a second time.
    switching_ = true;
    tabs_->setCurrentWidget(pages_[size_t(active_)]);
    switching_ = false;
    return;
  }
  // The page's own index is used rather than the tab number, since the two differ as soon as an
  // empty slot precedes the page.
  active_ = page->Index();
  shown_[size_t(active_)] = true;
  page->OnSetActive();
}

// Filters the picture in place and redraws only after a change. The conversion branch redraws too
// but still answers 0, which tells OnApply to record no step.
int CFilterSheet::ApplyFilterOfActivePage() {
  if (picture_.empty()) return 0;
  const int bits = picture_.bitCount();
  if (bits != 8 && bits != 24) {
    if (!AskYesNoBox(this, xlate_qstring("ids_pdconvertbit"), MessageIcon::Question)) return 0;
    CColorBitsDlg depth(bits, this);
    // The conversion is no step of its own; the user applies the filter next.
    if (depth.exec() == QDialog::Accepted && kestrix::DibConvertBitCount(picture_, depth.BitCount())) RunRedraw();
    return 0;
  }
  CFilterPage* page = Page(active_);
  if (!page || page->RunFilter(picture_) == 0) return 0;
  RunRedraw();
  return 1;
}

void CFilterSheet::StepRecorded() {
  ++appliedSteps;
  undo_->setEnabled(true);
}

// With two recorded steps, the first call leaves a count of 1 and the button enabled, the second
// leaves 0 and disables it. The zero check also covers direct calls, as this method is public.
void CFilterSheet::OnUndo() {
  if (appliedSteps == 0) return;
  if (const auto& drop = kestrix::TheProcessingHooks().dropLastUndoStep) drop(view_);
  --appliedSteps;
  undo_->setEnabled(appliedSteps != 0);
  RunRedraw();
}

void CFilterSheet::OnApplyNow() {
  for (CFilterPage* page : pages_)
    if (page && shown_[size_t(page->Index())]) page->OnApply();
  // Done after the loop, so a page that calls SetModified while applying does not leave the button
  // enabled.
  apply_->setEnabled(false);
}

void CFilterSheet::EnableApply() const { apply_->setEnabled(true); }

// The active page is checked and saved before any filter runs, so a rejected value keeps the sheet
// open with the picture untouched. QDialog::accept() then ends in done(), which takes and saves
// the shown pages once more.
void CFilterSheet::accept() {
  if (!pages_[size_t(active_)]->OnKillActive()) return;
  for (CFilterPage* page : pages_)
    if (page && shown_[size_t(page->Index())]) page->OnApply();
  QDialog::accept();
}

// QDialog routes both accept and reject through here, including Escape and the window's close
// button, which makes it the one place that covers every way of closing by the user.
void CFilterSheet::done(int result) {
  // The pages keep their values on Cancel too.
  for (CFilterPage* page : pages_)
    if (page && shown_[size_t(page->Index())]) page->TakeAndSave();
  QDialog::done(result);
}

bool RunFilterSheet(ImageSettings& settings, void* view, QWidget* owner, Dib& slot,
                    const CFilterSheet::Redraw& redraw, int startPage, int& applied) {
  // The stored index is passed on unchecked; the sheet's constructor replaces one that has no
  // page.
  const int page = settings.ReadInt("Share_Data", "CurrentPage", startPage);
  auto sheet = std::make_unique<CFilterSheet>(settings, slot, redraw, view, page, owner);
  const bool ok = sheet->exec() == QDialog::Accepted;
  // Read while the sheet still exists, because its destructor sets the count back to zero. Steps
  // can remain after Cancel too, so this is independent of the returned result.
  applied = CFilterSheet::AppliedSteps() != 0 ? 1 : 0;
  return ok;
}
