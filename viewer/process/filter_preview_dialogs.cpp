/*
 * Each dialog previews one library filter by running it in place on the picture the view shows. A
 * slider change reaches Released, which has the view's undo step put back before Apply turns the
 * positions into library arguments; without that order each preview would filter the one before
 * it. Rows with a delayed start get their first preview from a timer armed in showEvent, the
 * others from the constructor. OK filters once more unless the row lets an unchanged result stand,
 * while Cancel restores and refreshes. A dialog refers to its row in the mutable table, so a call
 * swapped there is used by the next Apply.
 */
#include "filter_preview_dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "dialog_buttons.h"
#include "imaging/dib.h"
#include "pixwork/pixwork.h"
#include "processing_error.h"
#include "processing_hooks.h"
#include "win/clock.h"
#include "xlate_qt.h"

namespace {

using Values = FilterSliderValues;

// An even window grows by one; a window below 1 is 1.
int Odd(int window) { return window < 1 ? 1 : window | 1; }

// The one strength slider fills the first two arguments: positions 5, 8, 20 give {5, 5, 9, 21}.
FilterArguments NlmArguments(const Values& v, int) {
  return {double(v[0]), double(v[0]), double(Odd(v[1])), double(Odd(v[2]))};
}

// The block is the smallest power of two above the template, at least 2; the search
// window must exceed the block.
FilterArguments Bm3dArguments(const Values& v, int) {
  // A template that is itself a power of two moves on to the next one: 4 gives 8 and 16 gives 32,
  // while 7 gives 8 and 1 keeps the initial 2.
  int block = 2;
  while (block <= v[1]) block *= 2;
  // A search position equal to the block is raised too: with block 8, a search of 8 becomes 9 and
  // 16 stays 16.
  return {double(v[0]), double(block), double(v[2] > block ? v[2] : block + 1), 0};
}

// Safe to read for rows with fewer than three sliders, because Values() leaves the missing
// positions at 0.
FilterArguments Positions(const Values& v, int) { return {double(v[0]), double(v[1]), double(v[2]), 0}; }
// Strength 100 corrects least: the library's 1.
FilterArguments LocalColourArguments(const Values& v, int) { return {double(101 - v[0]), 0, 0, 0}; }
// The choice comes first and shifts the sliders by one place: the start positions give {1, 60, 40,
// 0}.
FilterArguments EdgePreservingArguments(const Values& v, int choice) {
  return {double(choice), double(v[0]), double(v[1]), 0};
}

// Nothing is lost in the truncation, since each argument function builds its doubles from ints.
int I(double v) { return int(v); }

// clang-format off
FilterDialogRow kRows[] = {
    {.templateId = kNlmTemplate, .caption = "Non Local Means", .key = "IDD_NLM",
     .sliders = {{{1421, 1141, "Strength:", 1, 20, 5}, {1425, 1182, "Template Window:", 1, 28, 7},
                  {1426, 1145, "Search Window:", 5, 84, 21}}},
     .sliderCount = 3, .delayedStart = true, .offAtOne = true, .arguments = NlmArguments,
     .call = [](BITMAPINFOHEADER* p, const FilterArguments& a) {
       return pxop_nlm(p, float(a[0]), float(a[1]), I(a[2]), I(a[3]));
     },
     .undoName = "ids_den"},
    {.templateId = kBm3dTemplate, .caption = "BM3D", .key = "IDD_NLM",
     .sliders = {{{1421, 1141, "Strength:", 1, 4, 1}, {1425, 1182, "Template Window:", 1, 16, 4},
                  {1426, 1145, "Search Window:", 4, 64, 16}}},
     .sliderCount = 3, .delayedStart = true, .offAtOne = true, .arguments = Bm3dArguments,
     .call = [](BITMAPINFOHEADER* p, const FilterArguments& a) { return pxop_bm3d(p, float(a[0]), I(a[1]), I(a[2])); },
     .undoName = "BM3D", .literalUndoName = true},
    {.templateId = kBilateralTemplate, .caption = "Bilateral Filter", .key = "IDD_BF",
     .sliders = {{{1421, 1141, "Value domain:", 1, 10, 5}, {1425, 1182, "Space domain:", 1, 100, 20}}},
     .sliderCount = 2, .arguments = Positions,
     .call = [](BITMAPINFOHEADER* p, const FilterArguments& a) { return pxop_bilateral(p, I(a[0]), I(a[1])); },
     .undoName = "ids_den"},
    {.templateId = kClaheTemplate, .caption = "Histogram Equalization", .key = "IDD_CLAHE",
     .sliders = {{{1421, 1141, "Strength:", 1, 200, 10}}},
     .sliderCount = 1, .arguments = Positions,
     .call = [](BITMAPINFOHEADER* p, const FilterArguments& a) { return pxop_clahe(p, I(a[0])); },
     .undoName = "ids_pdhistogram"},
    {.templateId = kUnsharpMaskTemplate, .caption = "Unsharp Mask", .key = "IDD_UNSHARPMASK",
     .sliders = {{{1421, 1141, "Radius:", 1, 5, 1}, {1425, 1182, "Threshold:", 1, 255, 5},
                  {1426, 1145, "Amount:", 1, 255, 1}}},
     .sliderCount = 3, .arguments = Positions,
     .call = [](BITMAPINFOHEADER* p, const FilterArguments& a) {
       return pxop_unsharp_mask(p, I(a[0]), I(a[1]), I(a[2]));
     },
     .undoName = "ids_sharpen"},
    {.templateId = kLocalColourTemplate, .caption = "Local Color Correction", .key = "IDD_LLC",
     .sliders = {{{1421, 1141, "Strength:", 1, 100, 50}}},
     .sliderCount = 1, .skipsUnchanged = true, .arguments = LocalColourArguments,
     .call = [](BITMAPINFOHEADER* p, const FilterArguments& a) { return pxop_llc(p, I(a[0])); },
     .undoName = "ids_llc"},
    {.templateId = kEdgePreservingTemplate, .caption = "Edge Preserving Smooth", .key = "IDD_EDGEPRESERVINGSMOOTH",
     .sliders = {{{1421, 1141, "Spatial Sigma:", 0, 200, 60}, {1425, 1182, "Range Sigma:", 0, 100, 40}}},
     .sliderCount = 2, .filterChoice = true, .arguments = EdgePreservingArguments,
     .call = [](BITMAPINFOHEADER* p, const FilterArguments& a) {
       // a[0] is the choice here, so the two sigmas are a[1] and a[2]; the detail enhancement row
       // reads its sigmas from a[0] and a[1].
       return pxop_edgepreservingsmooth(p, I(a[0]), I(a[1]), I(a[2]));
     },
     .undoName = "ids_smooth"},
    {.templateId = kDetailEnhanceTemplate, .caption = "Detail Enhance", .key = "IDD_DETAILENHANCE",
     .sliders = {{{1421, 1141, "Spatial Sigma:", 0, 200, 60}, {1425, 1182, "Range Sigma:", 0, 100, 40}}},
     .sliderCount = 2, .arguments = Positions,
     .call = [](BITMAPINFOHEADER* p, const FilterArguments& a) { return pxop_detailenhance(p, I(a[0]), I(a[1])); },
     .undoName = "ids_detailenhance"},
};
// clang-format on

// The wait cursor for the length of a filter call.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  // A copy would pop the application's cursor stack twice for one push.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

constexpr uint64_t kNsPerMs = 1'000'000;

}  // namespace

std::span<FilterDialogRow> FilterDialogRows() { return kRows; }

// The pointer leads into the static table: it stays valid while the program runs, and a write
// through it changes every dialog using that row.
FilterDialogRow* FindFilterDialog(int templateId) {
  for (FilterDialogRow& row : kRows)
    if (row.templateId == templateId) return &row;
  return nullptr;
}

// The row and the slot are held by reference and must outlive the dialog. Without a delayed start
// the filter runs in here, so the picture may be changed, or an error shown, before the dialog is
// visible.
CFilterPreviewDlg::CFilterPreviewDlg(const FilterDialogRow& row, kestrix::Dib& slot, Refresh refresh, void* view,
                                     QWidget* parent)
    : QDialog(parent), row_(row), slot_(slot), refresh_(std::move(refresh)), view_(view) {
  setObjectName(QString::number(row.templateId));
  setWindowTitle(QString::fromLatin1(row.caption));
  auto* layout = new QVBoxLayout(this);
  if (row.filterChoice) {
    auto* box = new QGroupBox(QStringLiteral("Filter"));
    auto* choices = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    recursive_ = new QRadioButton(QStringLiteral("Recursive"));
    recursive_->setObjectName(QString::number(kRecursiveId));
    recursive_->setChecked(true);
    auto* normalized = new QRadioButton(QStringLiteral("Normalized Convolution"));
    normalized->setObjectName(QString::number(kNormalizedId));
    // Neither button's signal is connected; Apply reads recursive_ when it runs.
    for (QRadioButton* b : {recursive_, normalized}) {
      group->addButton(b);
      choices->addWidget(b);
    }
    layout->addWidget(box);
  }
  auto* grid = new QGridLayout;
  for (int i = 0; i < row.sliderCount; ++i) {
    const FilterSlider& s = row.sliders[size_t(i)];
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString::number(s.id));
    // Range and start value are set before the signals are connected, so filling in the dialog
    // does not start a filter.
    slider->setRange(s.minimum, s.maximum);
    slider->setValue(s.start);
    auto* text = new QLabel;
    text->setObjectName(QString::number(s.textId));
    text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    grid->addWidget(new QLabel(QString::fromLatin1(s.label)), i, 0);
    grid->addWidget(slider, i, 1);
    grid->addWidget(text, i, 2);
    sliders_.push_back(slider);
    texts_.push_back(text);
    // A drag is taken when the thumb is let go; steps, page steps and groove clicks
    // move it with the thumb up and are taken at once.
    connect(slider, &QSlider::sliderReleased, this, &CFilterPreviewDlg::Released);
    // While the thumb is held nothing happens, so the number beside the slider also waits for the
    // release.
    connect(slider, &QSlider::valueChanged, this, [this, slider] {
      if (!slider->isSliderDown()) Released();
    });
  }
  layout->addLayout(grid);
  QDialogButtonBox* buttons = OkCancelButtons(this);
  if (row.delayedStart) {
    defaults_ = buttons->addButton(QStringLiteral("Defaults"), QDialogButtonBox::ResetRole);
    defaults_->setObjectName(QString::number(kDefaultsId));
    // Otherwise the button could become the default while it has the focus and take Enter away
    // from OK.
    defaults_->setAutoDefault(false);
    defaults_->setEnabled(false);
    connect(defaults_, &QPushButton::clicked, this, &CFilterPreviewDlg::Defaults);
  }
  layout->addWidget(buttons);
  xlate_dialog(this, row.key);
  ShowValues();
  if (row.delayedStart) {
    pending_ = true;
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &CFilterPreviewDlg::RunDueTimer);
  } else {
    Apply();
  }
}

CFilterPreviewDlg::~CFilterPreviewDlg() = default;

void CFilterPreviewDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once, on the first show.
  if (!timer_ || shown_) return;
  shown_ = true;
  armed_ = true;
  // The due time is kept on win's clock, apart from the QTimer, so that RunDueTimer can be called
  // directly and still judge whether it is time.
  dueNs_ = win::CurrentClock().SteadyNs() + kStartDelayMs * kNsPerMs;
  timer_->start(kStartDelayMs);
}

void CFilterPreviewDlg::RunDueTimer() {
  if (!armed_) return;
  const uint64_t now = win::CurrentClock().SteadyNs();
  if (now < dueNs_) {
    // Rounded up, so that the next tick does not fall just short of the due time: 1,500,000 ns
    // left gives 2 ms.
    timer_->start(int(std::max<uint64_t>(1, (dueNs_ - now + kNsPerMs - 1) / kNsPerMs)));
    return;
  }
  timer_->stop();
  armed_ = false;
  // A slider released before the due time has already filtered and cleared pending_. Filtering
  // here as well would run on the filtered picture, as this path does not restore first.
  if (pending_) Apply();
}

FilterSliderValues CFilterPreviewDlg::Values() const {
  FilterSliderValues values{};
  for (size_t i = 0; i < sliders_.size(); ++i) values[i] = sliders_[i]->value();
  return values;
}

// Works on the slot as it stands, so callers call Restore first; only the first preview may go
// without, as nothing has been filtered yet.
bool CFilterPreviewDlg::Apply() {
  pending_ = false;
  const FilterSliderValues values = Values();
  applied_ = values;
  appliedOk_ = true;
  // The picture is already unfiltered at this point, so a refresh is enough, and the position
  // counts as applied successfully.
  if (row_.offAtOne && values[0] == 1) {
    if (refresh_) refresh_(view_);
    return true;
  }
  // Rows without the radio buttons have a null recursive_ and get 1, which their argument
  // functions ignore.
  const int choice = recursive_ && !recursive_->isChecked() ? 2 : 1;
  int32_t status = 0;
  {
    // The inner block ends the wait cursor before the refresh and any error message.
    const WaitCursor wait;
    // An empty call is reported as E_FAIL, since invoking an empty std::function would throw.
    status = row_.call ? row_.call(&slot_.header(), row_.arguments(values, choice)) : int32_t(0x80004005u);
  }
  appliedOk_ = status >= 0;
  if (refresh_) refresh_(view_);
  if (status < 0) kestrix::ShowProcessingError(this, status);
  return appliedOk_;
}

// After a failed call this is false even at the same position, so a release or OK tries again.
bool CFilterPreviewDlg::Unchanged() const { return row_.skipsUnchanged && appliedOk_ && Values() == applied_; }

void CFilterPreviewDlg::Restore() {
  if (const auto& revert = kestrix::TheProcessingHooks().revertToCurrentUndoStep) revert(view_);
}

void CFilterPreviewDlg::ShowValues() {
  for (size_t i = 0; i < sliders_.size(); ++i) texts_[i]->setText(QString::number(sliders_[i]->value()));
}

void CFilterPreviewDlg::Released() {
  if (defaults_) defaults_->setEnabled(true);
  ShowValues();
  // Must come before Restore, which would throw away the result being kept.
  if (Unchanged()) return;
  Restore();
  Apply();
}

void CFilterPreviewDlg::Defaults() {
  defaults_->setEnabled(false);
  for (size_t i = 0; i < sliders_.size(); ++i) {
    // Unblocked, each setValue would reach Released, filtering once per slider and enabling the
    // button again. The labels are therefore updated by hand below.
    const QSignalBlocker quiet(sliders_[i]);
    sliders_[i]->setValue(row_.sliders[i].start);
  }
  ShowValues();
  Restore();
  Apply();
}

void CFilterPreviewDlg::accept() {
  // A final call that fails leaves the dialog open: its message is shown, and
  // Cancel still puts the unfiltered picture back.
  if (!Unchanged()) {
    Restore();
    // Also serves an OK given before the first preview is due: the filter runs now and pending_ is
    // cleared.
    if (!Apply()) return;
  }
  QDialog::accept();
}

void CFilterPreviewDlg::reject() {
  // A late timer tick must not filter the restored picture.
  pending_ = false;
  Restore();
  if (refresh_) refresh_(view_);
  QDialog::reject();
}
