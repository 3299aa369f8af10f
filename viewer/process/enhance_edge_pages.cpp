/*
 * Builds the enhancement and the edge page of the filter sheet and runs the chosen filter on a
 * picture. On both pages the control values live in f_: TakeControls reads the controls into it,
 * ShowFields writes it back to them, and UpdateControls fits the visible controls to the chosen
 * filter. Each field is bound to a stored setting, and RunFilter reads those stored settings
 * instead of f_, so a choice affects the picture only once it is saved. Filters, sizes and kinds
 * are kept as button positions, which makes the order of the tables part of the stored data.
 */
#include "enhance_edge_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "imaging/dib_filters.h"
#include "xlate_qt.h"

using kestrix::Dib;

namespace {

// The sample pages' numbers: a column beside the filter buttons, under the sample.
constexpr QPoint kFirstEditRow{380, 140};
constexpr int kEditRowStep = 26;
QPoint EditRowAt(int line) { return kFirstEditRow + QPoint(0, line * kEditRowStep); }

// The position in this table is the filter number that is stored and given to DibEnhance.
// Inserting or reordering entries would change the meaning of saved settings and of the position
// constants here and in the class.
constexpr CFilterPage::ButtonRow kEnhanceFilters[] = {
    {1497, "Low Pass"}, {1500, "High Pass"}, {1517, "Gauss"},  {1519, "High Gauss"}, {1042, "Equalization"},
    {1400, "Sharpness"}, {1402, "Flatten"},  {1404, "Median"}, {1521, "Rank"},
};
// Positions in kEnhanceFilters, to be kept in step with it.
constexpr int kHighGauss = 3, kMedian = 7, kRank = 8;

// The position is the stored edge filter number and also the row in kEdgeControls, so the two
// tables must keep the same order and length.
constexpr CFilterPage::ButtonRow kEdgeFilters[] = {
    {1406, "Sobel"},    {1524, "Roberts"},    {1531, "Sculpt"},  {1525, "Laplace"},
    {1526, "Variance"}, {1040, "Horizontal"}, {1049, "Vertical"},
};
constexpr CFilterPage::ButtonRow kEdgeSizes[] = {{1527, "3 x 3"}, {1056, "5 x 5"}, {1062, "7 x 7"}};

// What the edge page shows for each filter: the size buttons, the passes and strength.
struct EdgeControls {
  bool sizes;
  // One flag is enough because the edge page shows or hides both rows together.
  bool passesAndStrength;
};
// One row per entry of kEdgeFilters. Row 4, Variance, for example, shows the sizes but neither
// passes nor strength.
constexpr EdgeControls kEdgeControls[] = {
    {false, false}, {false, false}, {false, true}, {true, true}, {true, false}, {true, true}, {true, true},
};

// A rectangle from Windows-style edges (right and bottom exclusive).
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

// ---- CEnhancePage ----

CEnhancePage::CEnhancePage(CFilterSheet& sheet, const Identity& identity) : CSamplePage(sheet, identity) {
  static constexpr EditRow kStrength{1530, "Strength:", 1419, 1420, 1, 10};
  static constexpr EditRow kPasses{1296, "Passes:", 1417, 1278, 1, 10};
  static constexpr EditRow kWindow{1303, "Window:", 1422, 1290, 1, 256};
  static constexpr EditRow kRank{1310, "Rank:", 1424, 1315, 1, 100};
  auto* filterGroup = new QGroupBox(QStringLiteral("Filter"), this);
  filterGroup->setGeometry(8, 4, 356, 94);
  filters_ = MakeOptionButtons(kEnhanceFilters, QRect(16, 22, 112, 22), 3);
  optionGroup_ = new QGroupBox(QStringLiteral("Option"), this);
  optionGroup_->setObjectName(QString::number(kOptionGroupId));
  optionGroup_->setGeometry(8, 104, 356, 110);
  // The option and filter buttons are children of the page, not of the group boxes. Both boxes are
  // therefore put at the bottom of the stacking order, where they cannot cover the buttons or take
  // their clicks.
  optionGroup_->lower();
  filterGroup->lower();
  strength_ = MakeEditRow(kStrength, EditRowAt(0));
  passes_ = MakeEditRow(kPasses, EditRowAt(1));
  window_ = MakeEditRow(kWindow, EditRowAt(2));
  rank_ = MakeEditRow(kRank, EditRowAt(3));
  for (const EditControls* c : {&strength_, &passes_, &window_, &rank_}) SaveOnLeaving(*c);
  connect(filters_, &QButtonGroup::idClicked, this, &CEnhancePage::FilterClicked);
  // Bind receives addresses inside f_, which stay valid as long as the page exists. Passes and
  // strength use the same two settings as on the edge page, so the pages share those numbers.
  Bind(FilterValue::kEqualizeLocal, &f_.local);
  Bind(FilterValue::kEqualizeKind, &f_.kind);
  Bind(FilterValue::kEnhanceSize, &f_.size);
  Bind(FilterValue::kPasses, &f_.passes);
  Bind(FilterValue::kStrength, &f_.strength);
  Bind(FilterValue::kEnhanceFilter, &f_.filter);
  Bind(FilterValue::kWindowSize, &f_.window);
  Bind(FilterValue::kMedianRank, &f_.rank);
}

// Each TakeInt stands before the &&, so a row that fails does not keep the later rows from being
// read; the result is true only if all four succeed. With no button checked, checkedId() is -1 and
// the old filter stays. Size, kind and local flag are missing here because OptionClicked puts them
// into f_ at the click.
bool CEnhancePage::TakeControls() {
  if (filters_->checkedId() >= 0) f_.filter = filters_->checkedId();
  bool taken = TakeInt(passes_, &f_.passes);
  taken = TakeInt(strength_, &f_.strength) && taken;
  taken = TakeInt(window_, &f_.window) && taken;
  return TakeInt(rank_, &f_.rank) && taken;
}

// The option choices are left to UpdateControls, which checks them while making their buttons.
void CEnhancePage::ShowFields() {
  CheckPosition(filters_, f_.filter);
  ShowInt(passes_, f_.passes);
  ShowInt(strength_, f_.strength);
  ShowInt(window_, f_.window);
  ShowInt(rank_, f_.rank);
}

// Throws away the option buttons and makes new ones for the current filter, from f_. The old
// buttons are deleted at once, so pointers taken from Options() end here, and this must not run
// inside the click of one of those buttons.
void CEnhancePage::UpdateControls() {
  qDeleteAll(options_);
  options_.clear();
  delete optionButtons_;
  optionButtons_ = new QButtonGroup(this);
  const QRect g = optionGroup_->geometry();
  const auto option = [this](int id, const QString& text, QRect at, bool box) {
    QAbstractButton* b = box ? static_cast<QAbstractButton*>(new QCheckBox(text, this)) : new QRadioButton(text, this);
    b->setObjectName(QString::number(id));
    b->setGeometry(at);
    // A child made after its parent is on screen stays hidden until it is shown.
    b->show();
    // Ids become positions from 0, so 12290 is entered as 2. The check box stays out of the group:
    // the group is exclusive, and ticking the box would clear the chosen kind.
    if (!box) optionButtons_->addButton(b, id - kFirstOptionId);
    // clicked is used because setChecked() does not emit it, so restoring the choices below does
    // not count as a change by the user.
    connect(b, &QAbstractButton::clicked, this, [this] {
      SetModified();
      OptionClicked();
    });
    options_.append(b);
  };
  if (f_.filter == kEqualization) {
    strength_.SetVisible(false);
    passes_.SetVisible(false);
    const QRect h = filters_->button(kHighGauss)->geometry();
    // With the box at top 104 and 110 high, b is 18. The three kinds start at 122, 158 and 194,
    // each 18 high with a gap of 18, and the last ends at 212, inside the box.
    const int b = g.height() / 6;
    QRect at = Edges(h.left(), g.top() + b, h.left() + h.width(), g.top() + 2 * b);
    constexpr const char* kKinds[] = {"ids_linear", "ids_exp", "ids_log"};
    for (int i = 0; i < 3; ++i, at.translate(0, at.height() + b))
      option(kFirstOptionId + i, xlate_qstring(kKinds[i]), at, false);
    const QRect median = filters_->button(kMedian)->geometry();
    at = Edges(median.left() + 20, g.top() + b, median.left() + median.width() + 25, g.top() + 2 * b);
    option(kFirstOptionId + 3, xlate_qstring("ids_pdbestfit"), at, false);
    // The step is a third of the box plus one button height, 36 + 18, which puts the local box at
    // 176.
    at.translate(0, g.height() / 3 + at.height());
    // QRect's right edge is inclusive, hence the extra 1: the last column is 359, which leaves 4
    // pixels to the end of the box.
    at.setRight(g.left() + g.width() - 4 - 1);
    option(kFirstOptionId + 4, xlate_qstring("ids_pdequalize"), at, true);
    CheckPosition(optionButtons_, f_.kind);
    // The local box has to be the option made last, since both this method and OptionClicked find
    // it with back().
    options_.back()->setChecked(f_.local != 0);
    // The window row stays visible for every equalization but can be edited only while the local
    // box is ticked.
    window_.SetEnabled(f_.local != 0);
    window_.SetVisible(true);
    rank_.SetVisible(false);
    return;
  }
  window_.SetVisible(false);
  passes_.SetVisible(true);
  if (f_.filter == kMedian || f_.filter == kRank) strength_.SetVisible(false);
  rank_.SetVisible(f_.filter == kRank);
  if ((f_.filter >= 0 && f_.filter <= 3) || f_.filter == 5) strength_.SetVisible(true);
  const QRect l = filters_->button(0)->geometry();
  const int w = g.width() / 5;
  // The height left over by three buttons is split into four equal gaps. With buttons 22 high, e
  // is (110 - 66) / 4 = 11 and the tops are 115, 148 and 181.
  const int e = (g.height() - 3 * l.height()) / 4;
  constexpr const char* kSizes[] = {"3 x 3", "5 x 5", "7 x 7"};
  constexpr const char* kHighGaussSizes[] = {"5 x 5", "7 x 7", "9 x 9"};
  QRect at(w, g.top() + e, l.width(), l.height());
  // Only the texts differ for High Gauss. The stored choice is the position, so choice 1 reads 7 x
  // 7 there and 5 x 5 for the other filters.
  for (int i = 0; i < 3; ++i, at.translate(0, at.height() + e))
    option(kFirstOptionId + i, QString::fromLatin1((f_.filter == kHighGauss ? kHighGaussSizes : kSizes)[i]), at,
           false);
  CheckPosition(optionButtons_, f_.size);
}

void CEnhancePage::FilterClicked(int position) {
  // Flatten has nothing to compute: its click is kept by no setting and no repaint.
  if (position == kFlatten) return;
  SettingChanged(true);
}

void CEnhancePage::OptionClicked() {
  if (f_.filter == kEqualization) {
    // The first four options are the kinds in order, so the index of the checked one is the kind.
    for (int i = 0; i < 4; ++i)
      if (options_[i]->isChecked()) {
        f_.kind = i;
        break;
      }
    f_.local = options_.back()->isChecked() ? 1 : 0;
    // The row is switched here directly, in step with the box, without making the options anew.
    window_.SetEnabled(f_.local != 0);
  } else if (optionButtons_->checkedId() >= 0) {
    f_.size = optionButtons_->checkedId();
  }
  SettingChanged(false);
}

// Passes every setting whatever the filter is and leaves the choice to DibEnhance. All eight
// arguments are plain integers, so two in the wrong order would still compile.
int CEnhancePage::RunFilter(Dib& picture) {
  const ImageSettings& s = Settings();
  return kestrix::DibEnhance(picture, StoredFilterSetting(s, FilterValue::kEnhanceSize),
                             StoredFilterSetting(s, FilterValue::kPasses), StoredFilterSetting(s, FilterValue::kStrength),
                             StoredFilterSetting(s, FilterValue::kWindowSize),
                             StoredFilterSetting(s, FilterValue::kMedianRank),
                             StoredFilterSetting(s, FilterValue::kEnhanceFilter),
                             StoredFilterSetting(s, FilterValue::kEqualizeLocal),
                             StoredFilterSetting(s, FilterValue::kEqualizeKind));
}

// ---- CEdgePage ----

CEdgePage::CEdgePage(CFilterSheet& sheet, const Identity& identity) : CSamplePage(sheet, identity) {
  static constexpr EditRow kPasses{1296, "Passes:", 1287, 1278, 1, 10};
  static constexpr EditRow kStrength{1529, "Strength:", 1528, 1179, 1, 10};
  auto* filterGroup = new QGroupBox(QStringLiteral("Filter"), this);
  filterGroup->setGeometry(8, 4, 356, 118);
  auto* sizeGroup = new QGroupBox(QStringLiteral("Size"), this);
  sizeGroup->setGeometry(8, 128, 356, 52);
  filterGroup->lower();
  sizeGroup->lower();
  filters_ = MakeOptionButtons(kEdgeFilters, QRect(16, 22, 170, 22), 2);
  sizes_ = MakeOptionButtons(kEdgeSizes, QRect(16, 150, 112, 22), 3);
  passes_ = MakeEditRow(kPasses, EditRowAt(0));
  strength_ = MakeEditRow(kStrength, EditRowAt(1));
  SaveOnLeaving(passes_);
  SaveOnLeaving(strength_);
  // A filter click passes true and a size click false, the same split as between FilterClicked and
  // OptionClicked on the enhancement page.
  connect(filters_, &QButtonGroup::idClicked, this, [this] { SettingChanged(true); });
  connect(sizes_, &QButtonGroup::idClicked, this, [this] { SettingChanged(false); });
  Bind(FilterValue::kPasses, &f_.passes);
  Bind(FilterValue::kStrength, &f_.strength);
  Bind(FilterValue::kEdgeFilter, &f_.filter);
  Bind(FilterValue::kEdgeSize, &f_.size);
}

bool CEdgePage::TakeControls() {
  if (filters_->checkedId() >= 0) f_.filter = filters_->checkedId();
  if (sizes_->checkedId() >= 0) f_.size = sizes_->checkedId();
  // Read into a variable first, so that the strength is taken even when the passes fail.
  const bool taken = TakeInt(passes_, &f_.passes);
  return TakeInt(strength_, &f_.strength) && taken;
}

void CEdgePage::ShowFields() {
  CheckPosition(filters_, f_.filter);
  CheckPosition(sizes_, f_.size);
  ShowInt(passes_, f_.passes);
  ShowInt(strength_, f_.strength);
}

void CEdgePage::UpdateControls() {
  // The filter number can come from the stored settings. Outside 0..6 it would index past the
  // table, so the controls are then left as they are.
  if (f_.filter < 0 || f_.filter >= int(std::size(kEdgeControls))) return;
  const EdgeControls& shows = kEdgeControls[size_t(f_.filter)];
  for (QAbstractButton* b : sizes_->buttons()) b->setVisible(shows.sizes);
  passes_.SetVisible(shows.passesAndStrength);
  strength_.SetVisible(shows.passesAndStrength);
}

// Like the other page, this uses the saved settings, and the order of the integer arguments
// matters.
int CEdgePage::RunFilter(Dib& picture) {
  const ImageSettings& s = Settings();
  return kestrix::DibEdgeDetect(picture, StoredFilterSetting(s, FilterValue::kEdgeSize),
                                StoredFilterSetting(s, FilterValue::kPasses),
                                StoredFilterSetting(s, FilterValue::kStrength),
                                StoredFilterSetting(s, FilterValue::kEdgeFilter));
}
