/*
 * The page edits the morphology filter's settings in f_ and runs the filter from the stored ones.
 * ShowFields copies f_ into the buttons and edit rows, TakeControls copies them back, and the
 * constructor binds each field of f_ to its setting. A filter's number is its position in
 * kFilters, and UpdateControls uses the same number to pick which controls are visible. RunFilter
 * reads the stored settings, not f_, so an edit has to be stored before it can affect the picture.
 */
#include "morphology_page.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>

#include "imaging/dib_morphology.h"

using kestrix::Dib;

namespace {

// The order is part of the data: a button's position is the value kept in f_.filter. kControls
// follows the same order, and kFirstGreyOnly (6) must stay the position of "Gradient".
constexpr CFilterPage::ButtonRow kFilters[] = {
    {1085, "Erode"},    {1093, "Dilate"},   {1102, "Open"},     {1110, "Close"},    {1045, "Top hat"},
    {1052, "Well"},     {1058, "Gradient"}, {1116, "Distance"}, {1079, "Thinning"}, {1122, "Watershed"},
};
constexpr CFilterPage::ButtonRow kElements[] = {
    {1197, "2 x 2 Square"}, {1207, "3 x 1 Row"},    {1206, "1 x 3 Colomn"},   {1029, "3 x 3 Cross"},
    {1218, "5 x 5 Circle"}, {1224, "7 x 7 Circle"}, {1133, "11 x 11 Circle"},
};
constexpr CFilterPage::ButtonRow kSizes[] = {{1140, "3 x 3"}, {1150, "5 x 5"}, {1162, "7 x 7"}};

// Which controls each group of filters shows: the elements, the sizes, the passes,
// the threshold, the strength.
struct MorControls {
  bool elements, sizes, passes, threshold, strength;
};
// One row for each entry of kFilters, in the same order. Position 4, "Top hat", shows the sizes,
// passes and strength, while position 7, "Distance", shows the threshold alone.
constexpr MorControls kControls[] = {
    {true, false, true, false, false},  {true, false, true, false, false},  {true, false, true, false, false},
    {true, false, true, false, false},  {false, true, true, false, true},   {false, true, true, false, true},
    {false, true, true, false, false},  {false, false, false, true, false}, {false, false, false, true, false},
    {false, false, false, true, false},
};

void ShowButtons(QButtonGroup* group, bool visible) {
  for (QAbstractButton* b : group->buttons()) b->setVisible(visible);
}

}  // namespace

CMorPage::CMorPage(CFilterSheet& sheet, const Identity& identity) : CSamplePage(sheet, identity) {
  static constexpr EditRow kThreshold{1168, "Threshold:", 1258, 1252, 1, 100};
  static constexpr EditRow kPasses{1296, "Passes:", 1287, 1278, 1, 10};
  static constexpr EditRow kStrength{1529, "Strength:", 1528, 1179, 1, 10};
  auto* filterGroup = new QGroupBox(QStringLiteral("Filter"), this);
  filterGroup->setGeometry(8, 4, 356, 136);
  auto* structureGroup = new QGroupBox(QStringLiteral("Structure"), this);
  structureGroup->setGeometry(8, 144, 356, 80);
  // The option buttons are placed in page coordinates over the boxes, so the boxes go to the
  // bottom of the stacking order, where they can't cover them.
  filterGroup->lower();
  structureGroup->lower();
  filters_ = MakeOptionButtons(kFilters, QRect(16, 22, 170, 22), 2);
  // The element and size buttons share the structure box: one set shows at a time.
  elements_ = MakeOptionButtons(kElements, QRect(16, 164, 112, 18), 3);
  sizes_ = MakeOptionButtons(kSizes, QRect(16, 164, 112, 18), 3);
  threshold_ = MakeEditRow(kThreshold, {380, 140});
  passes_ = MakeEditRow(kPasses, {380, 166});
  strength_ = MakeEditRow(kStrength, {380, 192});
  for (const EditControls* c : {&threshold_, &passes_, &strength_}) SaveOnLeaving(*c);
  // idClicked comes from a click and not from checking a button in code, so ShowFields can fill
  // the groups without reporting a change.
  for (QButtonGroup* g : {filters_, elements_, sizes_})
    connect(g, &QButtonGroup::idClicked, this, [this] { SettingChanged(true); });
  Bind(FilterValue::kMorFilter, &f_.filter);
  Bind(FilterValue::kThreshold, &f_.threshold);
  Bind(FilterValue::kMorElement, &f_.element);
  Bind(FilterValue::kPasses, &f_.passes);
  Bind(FilterValue::kMorSize, &f_.size);
  Bind(FilterValue::kStrength, &f_.strength);
}

// A group with no checked button answers -1, and its field then keeps its value.
bool CMorPage::TakeControls() {
  if (filters_->checkedId() >= 0) f_.filter = filters_->checkedId();
  if (elements_->checkedId() >= 0) f_.element = elements_->checkedId();
  if (sizes_->checkedId() >= 0) f_.size = sizes_->checkedId();
  bool taken = TakeInt(threshold_, &f_.threshold);
  // TakeInt stands before "&& taken" so that it runs even when an earlier row failed. Every row is
  // read, and the answer is true only if all three were taken.
  taken = TakeInt(passes_, &f_.passes) && taken;
  return TakeInt(strength_, &f_.strength) && taken;
}

void CMorPage::ShowFields() {
  CheckPosition(filters_, f_.filter);
  CheckPosition(elements_, f_.element);
  CheckPosition(sizes_, f_.size);
  ShowInt(threshold_, f_.threshold);
  ShowInt(passes_, f_.passes);
  ShowInt(strength_, f_.strength);
}

void CMorPage::UpdateControls() {
  const Dib& picture = Sheet().Picture();
  const bool colour = !picture.empty() && picture.bitCount() == 24;
  // Positions 6 to 9 are disabled for a 24-bit picture; with an empty picture they stay enabled.
  for (int i = kFirstGreyOnly; i < int(std::size(kFilters)); ++i) filters_->button(i)->setEnabled(!colour);
  // A disabled filter can't remain the chosen one: with filter 8 and a 24-bit picture, the choice
  // falls back to 0, "Erode", and the controls are filled again to show it.
  if (colour && f_.filter >= kFirstGreyOnly && f_.filter < int(std::size(kFilters))) {
    f_.filter = 0;
    ShowFields();
  }
  // f_.filter indexes kControls below, so a number outside the table leaves the visible controls
  // as they were.
  if (f_.filter < 0 || f_.filter >= int(std::size(kControls))) return;
  const MorControls& shows = kControls[size_t(f_.filter)];
  ShowButtons(elements_, shows.elements);
  ShowButtons(sizes_, shows.sizes);
  passes_.SetVisible(shows.passes);
  threshold_.SetVisible(shows.threshold);
  strength_.SetVisible(shows.strength);
}

// An empty picture is answered with 0 before its bit count is read.
int CMorPage::RunFilter(Dib& picture) {
  if (picture.empty()) return 0;
  const ImageSettings& s = Settings();
  return kestrix::DibMorphology(picture, picture.bitCount(), StoredFilterSetting(s, FilterValue::kPasses),
                                StoredFilterSetting(s, FilterValue::kStrength),
                                StoredFilterSetting(s, FilterValue::kMorElement),
                                StoredFilterSetting(s, FilterValue::kMorSize),
                                StoredFilterSetting(s, FilterValue::kMorFilter),
                                StoredFilterSetting(s, FilterValue::kThreshold));
}

// Accepting the key ends its handling here, so Qt does not pass it on to the parent widget. Other
// keys take the base class's path.
void CMorPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return event->accept();
  CSamplePage::keyPressEvent(event);
}
