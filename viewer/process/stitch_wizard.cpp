/*
 * Runs the panorama stitching wizard: an optional page for picking images, then a page of combo
 * boxes and a page of sliders. Two tables describe the option controls, and the pages loop over
 * them to create, fill, reset and save. Each option page keeps its settings in a values array,
 * loaded from the profile on construction and refreshed from the controls, then written back, when
 * the user leaves the page by Next, Back or Finish. The sheet decides which buttons are enabled
 * from the current page's answer and turns the arrays into StitchOptions by position.
 */
#include "stitch_wizard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/profile_store.h"
#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr const char* kStitchSection = "Stitch";
// Every page takes the image page's size, so the wizard keeps its size from page to
// page (the controls are placed by hand, so the pages give no size of their own).
constexpr int kPageWidth = 420, kPageHeight = 210;

// Callers pass unscaled coordinates; scaling them beforehand would apply the screen factor twice.
void PlaceControl(QWidget* w, int x, int y, int width, int height) {
  w->setGeometry(ScaleX(x), ScaleY(y), ScaleX(width), ScaleY(height));
}

QPushButton* AddPageButton(QWidget* page, int id, const char* text, int x, int y, int width) {
  auto* button = new QPushButton(QString::fromLatin1(text), page);
  button->setObjectName(QString::number(id));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
  // this one instead of the wizard's own button.
  button->setAutoDefault(false);
  PlaceControl(button, x, y, width, 23);
  return button;
}

// A combo box of the first option page: its profile key, its default and its texts,
// whose index is the value.
struct ComboRow {
  int id;
  const char* key;
  const char* label;
  int fallback;
  // Loops must stop at count: the entries of items after it are null. The array's size of 7 is
  // that of the longest list, the projection types.
  int count;
  const char* items[7];
};
// The row order is also the order of CStitchOption1Page::values, which Options() reads by fixed
// index. Moving a row without changing Options() would hand, say, the seam finder's value to the
// exposure setting.
constexpr ComboRow kComboRows[] = {
    {.id = CStitchOption1Page::kDirection,
     .key = "Direction",
     .label = "Panorama Straighten:",
     .fallback = 0,
     .count = 3,
     .items = {"ids_horz", "ids_vert", "ids_none"}},
    {.id = CStitchOption1Page::kWraptype,
     .key = "Wraptype",
     .label = "Projection Type:",
     .fallback = 1,
     .count = 7,
     .items = {"ids_stitchplane", "ids_stitchcylindrical", "ids_stitchspherical",
               "ids_stitchfisheye", "ids_stitchstereographic", "ids_stitchmercator",
               "ids_stitchtransversemercator"}},
    {.id = CStitchOption1Page::kSeamFinder,
     .key = "SeamFinder",
     .label = "Seam Finder:",
     .fallback = 2,
     .count = 4,
     .items = {"ids_none", "ids_stitchseamfindervoronoi", "ids_stitchseamfindergraphcutcolor",
               "ids_stitchseamfindergraphcutcolorgrad"}},
    {.id = CStitchOption1Page::kExposure,
     .key = "ExposureCompensation",
     .label = "Exposure Compensation:",
     .fallback = 2,
     .count = 3,
     .items = {"ids_none", "ids_stitchecgain", "ids_stitchecbg"}},
    {.id = CStitchOption1Page::kBundleAdjust,
     .key = "BundleAdjust",
     .label = "Bundle Adjust:",
     .fallback = 0,
     .count = 2,
     .items = {"ids_stitchbaray", "ids_stitchbareproj"}},
};

// A slider of the second option page, 0 or 1 to 100 percent, with its value text.
struct SliderRow {
  int id;
  // Object name of the label that shows the slider's number; ValueText() finds the label through
  // it.
  int value_text;
  const char* key;
  const char* label;
  int fallback;
  int minimum;
};
// As with the combo rows, the position of a row fixes its index in values and so its field in
// Options().
constexpr SliderRow kSliderRows[] = {
    {.id = CStitchOption2Page::kMatchConf,
     .value_text = 1141,
     .key = "matchconf",
     .label = "Match Confidence:",
     .fallback = 65,
     .minimum = 1},
    {.id = CStitchOption2Page::kConfThresh,
     .value_text = 1177,
     .key = "confthresh",
     .label = "Panorama Confidence:",
     .fallback = 100,
     .minimum = 1},
    {.id = CStitchOption2Page::kMatchStrength,
     .value_text = 1182,
     .key = "matchstrength",
     .label = "Match Strength:",
     .fallback = 25,
     .minimum = 0},
    {.id = CStitchOption2Page::kBlendStrength,
     .value_text = 1145,
     .key = "blendstrength",
     .label = "Blend Strength:",
     .fallback = 5,
     .minimum = 0},
};
constexpr int kSliderMaximum = 100;

// The loops index values by table row, so a table longer than its array would read and write past
// the end.
static_assert(std::size(kComboRows) == std::tuple_size_v<decltype(CStitchOption1Page::values)>);
static_assert(std::size(kSliderRows) == std::tuple_size_v<decltype(CStitchOption2Page::values)>);

}  // namespace

// ---- images ----

CStitchImagePage::CStitchImagePage(CStitchPropertySheet& sheet, std::vector<ImageListEntry> entries)
    : StitchWizardPage(&sheet), sheet_(sheet) {
  setObjectName(QString::number(kTemplate));
  setTitle(xlate_qstring("ids_stitch"));
  setMinimumSize(ScaleX(kPageWidth), ScaleY(kPageHeight));
  picker_ = AddPickingControls(this, kAvailableSelectedPicking);
  picker_->SetSameSize(false);
  // A change in the selection makes the wizard ask isComplete() again, and the sheet then
  // reapplies WizardButtons().
  picker_->changed = [this] { emit completeChanged(); };
  xlate_dialog(this, "IDD_STITCHIMAGE");
  setTitle(xlate_qstring("ids_stitch"));
  // Dropping entries shifts the rest: if the second of three has no picture, the third becomes the
  // second here. Positions in the picker are therefore not positions in the caller's list.
  std::erase_if(entries,
                [](const ImageListEntry& e) { return e.picture == nullptr || e.name.isEmpty(); });
  for (ImageListEntry& e : entries) e.name = ImageListName(e.name);
  picker_->SetEntries(std::move(entries));
}

bool CStitchImagePage::isComplete() const {
  return picker_->Selected().size() >= 2;
}

// Finish is never offered here, and with fewer than two images Next is off as well.
int CStitchImagePage::WizardButtons() const {
  return isComplete() ? kWizardNext : 0;
}

bool CStitchImagePage::validatePage() {
  return isComplete();
}

int CStitchImagePage::nextId() const {
  return CStitchOption1Page::kTemplate;
}

// ---- options 1 ----

CStitchOption1Page::CStitchOption1Page(CStitchPropertySheet& sheet, int mode)
    : StitchWizardPage(&sheet), mode(mode), sheet_(sheet) {
  setObjectName(QString::number(kTemplate));
  setTitle(xlate_qstring("ids_stitch"));
  setMinimumSize(ScaleX(kPageWidth), ScaleY(kPageHeight));
  int y = 8;
  for (size_t i = 0; i < std::size(kComboRows); ++i) {
    const ComboRow& row = kComboRows[i];
    // A stored number outside the list is pulled to its nearest end: 9 for the projection type
    // becomes 6, and -4 becomes 0. The values are usable from here on, even if the page is never
    // shown.
    values[i] = std::clamp(sheet.profile().GetProfileInt(kStitchSection, row.key, row.fallback), 0,
                           row.count - 1);
    PlaceControl(new QLabel(QString::fromLatin1(row.label), this), 8, y + 3, 150, 16);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(row.id));
    PlaceControl(combo, 160, y, 200, 22);
    y += 30;
  }
  // After five rows y is 158, so the button spans 162 to 185 and fits the page height of 210.
  connect(AddPageButton(this, kDefaults, "Defaults", 8, y + 4, 75), &QPushButton::clicked, this,
          &CStitchOption1Page::OnDefaults);
  xlate_dialog(this, "IDD_STITCHOPTION1");
  setTitle(xlate_qstring("ids_stitch"));
}

// Gives null for an id without a combo box. The callers use the result unchecked, which holds
// because the constructor creates a box for each table row.
QComboBox* CStitchOption1Page::Combo(int id) const {
  return findChild<QComboBox*>(QString::number(id));
}

// The boxes must already have their items, since an index set on an empty combo box selects
// nothing.
void CStitchOption1Page::Show() {
  for (size_t i = 0; i < std::size(kComboRows); ++i)
    Combo(kComboRows[i].id)->setCurrentIndex(values[i]);
}

void CStitchOption1Page::initializePage() {
  // The wizard initializes a page again each time it is entered by Next. Filling it once is
  // enough, because the controls keep the user's choices in between.
  if (shown_) return;
  shown_ = true;
  for (const ComboRow& row : kComboRows) {
    QComboBox* combo = Combo(row.id);
    combo->clear();
    for (int i = 0; i < row.count; ++i) combo->addItem(xlate_qstring(row.items[i]));
  }
  Show();
}

// Changes the page only; the profile keeps its old settings until Leave() runs.
void CStitchOption1Page::OnDefaults() {
  for (size_t i = 0; i < std::size(kComboRows); ++i) values[i] = kComboRows[i].fallback;
  Show();
}

void CStitchOption1Page::Leave() {
  for (size_t i = 0; i < std::size(kComboRows); ++i) {
    const ComboRow& row = kComboRows[i];
    // A combo box without a selection reports -1, which is stored as 0.
    values[i] = std::clamp(Combo(row.id)->currentIndex(), 0, row.count - 1);
    sheet_.profile().WriteProfileInt(kStitchSection, row.key, values[i]);
  }
}

// Called by the wizard on Next and Finish, so moving forward saves the page.
bool CStitchOption1Page::validatePage() {
  Leave();
  return true;
}

// Called on Back, and also while a cancel unwinds the visited pages, when nothing may be saved.
void CStitchOption1Page::cleanupPage() {
  if (!sheet_.Cancelling()) Leave();
}

int CStitchOption1Page::nextId() const {
  return CStitchOption2Page::kTemplate;
}

// ---- options 2 ----

CStitchOption2Page::CStitchOption2Page(CStitchPropertySheet& sheet, CStitchOption1Page* options1)
    : StitchWizardPage(&sheet), options1(options1), sheet_(sheet) {
  setObjectName(QString::number(kTemplate));
  setTitle(xlate_qstring("ids_stitch"));
  setMinimumSize(ScaleX(kPageWidth), ScaleY(kPageHeight));
  int y = 8;
  for (size_t i = 0; i < std::size(kSliderRows); ++i) {
    const SliderRow& row = kSliderRows[i];
    // The lower limit differs by row: a stored 0 becomes 1 for the match confidence but stays 0
    // for the blend strength. 250 becomes 100 for either.
    values[i] = std::clamp(sheet.profile().GetProfileInt(kStitchSection, row.key, row.fallback),
                           row.minimum, kSliderMaximum);
    PlaceControl(new QLabel(QString::fromLatin1(row.label), this), 8, y, 140, 16);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QString::number(row.id));
    PlaceControl(slider, 150, y, 160, 20);
    auto* value = new QLabel(this);
    value->setObjectName(QString::number(row.value_text));
    PlaceControl(value, 316, y, 40, 16);
    connect(slider, &QSlider::valueChanged, value,
            [value](int v) { value->setText(QString::number(v)); });
    y += 30;
  }
  connect(AddPageButton(this, kDefaults, "Defaults", 8, y + 4, 75), &QPushButton::clicked, this,
          &CStitchOption2Page::OnDefaults);
  xlate_dialog(this, "IDD_STITCHOPTION2");
  setTitle(xlate_qstring("ids_stitch"));
}

QSlider* CStitchOption2Page::Slider(int id) const {
  return findChild<QSlider*>(QString::number(id));
}

// Takes the slider's id, not the label's, and gives null for an id that is not in the table.
QLabel* CStitchOption2Page::ValueText(int slider) const {
  for (const SliderRow& row : kSliderRows)
    if (row.id == slider) return findChild<QLabel*>(QString::number(row.value_text));
  return nullptr;
}

void CStitchOption2Page::Show() {
  for (size_t i = 0; i < std::size(kSliderRows); ++i) {
    Slider(kSliderRows[i].id)->setValue(values[i]);
    // Set directly because a slider signals only real changes: a stored 0 on a slider already at 0
    // would leave the label blank.
    ValueText(kSliderRows[i].id)->setText(QString::number(values[i]));
  }
}

void CStitchOption2Page::initializePage() {
  if (shown_) return;
  shown_ = true;
  // The range comes before the values. A new slider ends at 99, so a value of 100 would otherwise
  // be cut to 99.
  for (const SliderRow& row : kSliderRows) Slider(row.id)->setRange(row.minimum, kSliderMaximum);
  Show();
}

void CStitchOption2Page::OnDefaults() {
  for (size_t i = 0; i < std::size(kSliderRows); ++i) values[i] = kSliderRows[i].fallback;
  Show();
}

void CStitchOption2Page::Leave() {
  for (size_t i = 0; i < std::size(kSliderRows); ++i) {
    // Needs no clamp, as the slider's range already keeps the value within the row's limits.
    values[i] = Slider(kSliderRows[i].id)->value();
    sheet_.profile().WriteProfileInt(kStitchSection, kSliderRows[i].key, values[i]);
  }
}

bool CStitchOption2Page::validatePage() {
  Leave();
  return true;
}

void CStitchOption2Page::cleanupPage() {
  if (!sheet_.Cancelling()) Leave();
}

// ---- sheet ----

CStitchPropertySheet::CStitchPropertySheet(ProfileStore& profile, QWidget* parent)
    : QWizard(parent), profile_(profile) {
  // Without an image page images_ stays null, and Build() starts the wizard at the first option
  // page.
  Build(1);
}

CStitchPropertySheet::CStitchPropertySheet(ProfileStore& profile,
                                           std::vector<ImageListEntry> entries, QWidget* parent)
    : QWizard(parent), profile_(profile) {
  // Must precede Build(), which looks at images_ to choose the start page and to connect the
  // selection changes.
  images_ = new CStitchImagePage(*this, std::move(entries));
  setPage(CStitchImagePage::kTemplate, images_);
  Build(0);
}

void CStitchPropertySheet::Build(int options1_mode) {
  setWindowTitle(xlate_qstring("ids_stitch"));
  setWizardStyle(QWizard::ClassicStyle);
  // Back stays visible on the start page and Finish on the earlier ones; SetWizardButtons() only
  // enables or disables them.
  setOption(QWizard::NoBackButtonOnStartPage, false);
  setOption(QWizard::HaveFinishButtonOnEarlyPages, true);
  options1_ = new CStitchOption1Page(*this, options1_mode);
  setPage(CStitchOption1Page::kTemplate, options1_);
  options2_ = new CStitchOption2Page(*this, options1_);
  setPage(CStitchOption2Page::kTemplate, options2_);
  setStartId(images_ ? CStitchImagePage::kTemplate : CStitchOption1Page::kTemplate);
  // The wizard sets its own button states when the page changes or reports itself
  // complete; the page's word is applied after it, so the page has the last say.
  connect(this, &QWizard::currentIdChanged, this, &CStitchPropertySheet::ApplyPageButtons);
  // Qt calls slots in the order they were connected, so this has to follow the setPage() call that
  // hooks the page up to the wizard.
  if (images_)
    connect(images_, &QWizardPage::completeChanged, this, &CStitchPropertySheet::ApplyPageButtons);
}

void CStitchPropertySheet::SetWizardButtons(int buttons) {
  button(QWizard::BackButton)->setEnabled((buttons & kWizardBack) != 0);
  button(QWizard::NextButton)->setEnabled((buttons & kWizardNext) != 0);
  button(QWizard::FinishButton)->setEnabled((buttons & kWizardFinish) != 0);
}

void CStitchPropertySheet::ApplyPageButtons() {
  // The cast gives null when there is no current page, and the buttons are then left alone.
  if (const auto* page = qobject_cast<const StitchWizardPage*>(currentPage()))
    SetWizardButtons(page->WizardButtons());
}

// A cancel makes the wizard clean up every page it passed; that is no leaving.
void CStitchPropertySheet::done(int result) {
  cancelling_ = result == QDialog::Rejected;
  QWizard::done(result);
  // Cleared again so that Back saves its page if the same sheet is run once more.
  cancelling_ = false;
}

int CStitchPropertySheet::DoModal() {
  return exec() == QDialog::Accepted ? kStitchWizardFinish : kStitchWizardCancel;
}

// Reads the arrays, not the controls, so it reflects the last time each page was left. With the
// fallbacks, {0, 1, 2, 2, 0} gives direction 0, warp type 1, seam finder 2, exposure 2 and bundle
// adjustment 0. The slider values stay whole percentages, such as 65.
StitchOptions CStitchPropertySheet::Options() const {
  const std::array<int, 5>& one = options1_->values;
  const std::array<int, 4>& two = options2_->values;
  StitchOptions o;
  o.direction = one[0];
  o.warp_type = one[1];
  o.feature = options1_->feature;
  o.seam_finder = one[2];
  o.exposure_compensation = one[3];
  o.bundle_adjustment = one[4];
  o.match_confidence = two[0];
  o.confidence_threshold = two[1];
  o.match_strength = two[2];
  o.blend_strength = two[3];
  return o;
}

std::optional<StitchChoice> RunStitchSheet(QWidget* owner, ProfileStore& profile,
                                           const std::vector<ImageListEntry>& offered) {
  // The sheet gets its own copy of the list, because the image page removes and renames entries
  // while offered must stay as the caller knows it.
  CStitchPropertySheet sheet(profile, offered, owner);
  if (sheet.DoModal() != kStitchWizardFinish) return std::nullopt;
  const std::vector<ImageListEntry>& picked = sheet.ImagePage()->Picker()->Selected();
  if (picked.size() < 2) return std::nullopt;
  // The picked entries are translated back to positions in the caller's list.
  return StitchChoice{PickedIndices(offered, picked), sheet.Options()};
}

}  // namespace kestrix
