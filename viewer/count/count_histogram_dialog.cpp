/*
 * Edits a counting class given by a lower and an upper bound on each of three channels, with a
 * live preview in the view. The constructors settle the bounds and build the controls;
 * OnInitDialog() then translates the texts, fetches the picture's histogram and shows the stored
 * channel. Typed, stepped and dragged bounds all end in the arrays low and high, and from there
 * BoundsChanged() enables OK and RenderPreview() refreshes the edits and renders the class. The
 * graph's channel is the one record of which channel is selected, so the box, the edits and the
 * bound changes all go by it.
 */
#include "count_histogram_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "count_auto_dialog.h"
#include "count_method_presets.h"
#include "edit_with_return.h"
#include "pixwork/pixwork.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "up_down_control.h"
#include "view/scope_view.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr char kHistogramSection[] = "CountHistogramDlg";
// Both lists run in dialog channel order, because an entry's position in the box is used directly
// as the channel number and as the index into low and high.
constexpr const char* kRgbChannelKeys[3] = {"ids_blue", "ids_green", "ids_red"};
constexpr const char* kHsvChannelKeys[3] = {"ids_hue", "ids_sat", "ids_counthisv"};

int ReadInt(const ProfileStore* profile, const char* value, int fallback) {
  return profile ? profile->GetProfileInt(kHistogramSection, value, fallback) : fallback;
}

}  // namespace

// The base class gets placeholder values first, since Profile() can be called only once the base
// is constructed; colour and options are then replaced by the stored defaults. The upper bounds
// start fully open and stay so if no histogram can be had later.
CCountHistogramDlg::CCountHistogramDlg(CCountAutoDlg* owner, bool rgb)
    : CCountMethodDlg(owner, -1, QString(), 0x0000FF, {}), rgbMode(rgb), maxValue(ChannelMaximum(Bits())) {
  const NewClassDefaults defaults = ReadNewClassDefaults(Profile());
  classColor = defaults.color;
  options = defaults.options;
  high.fill(uint16_t(maxValue));
  Build();
}

CCountHistogramDlg::CCountHistogramDlg(CCountAutoDlg* owner, bool rgb, int32_t classIndex_,
                                       const std::array<uint16_t, 3>& low_, const std::array<uint16_t, 3>& high_,
                                       const QString& category_, uint32_t classColor_, const CountOptions& options_)
    : CCountMethodDlg(owner, classIndex_, category_, classColor_, options_),
      rgbMode(rgb),
      maxValue(ChannelMaximum(Bits())),
      low(low_),
      high(high_) {
  Build();
}

// Finish() is called here and not left to the base destructor, because virtual calls still reach
// this class's overrides, ReportClosed() among them, only while this destructor runs.
CCountHistogramDlg::~CCountHistogramDlg() { Finish(); }

void CCountHistogramDlg::Build() {
  setObjectName(QStringLiteral("488"));
  setWindowTitle(QStringLiteral("Histogram"));
  // The graph takes bits per channel: a 24-bit picture gives 8 and so 256 levels, a 48-bit one 16
  // and so 65536.
  graph_ = new CHistogramGraph(Bits() / 3, this, this);
  graph_->setObjectName(QStringLiteral("1060"));
  graph_->setMinimumSize(ScaleX(525), ScaleY(200));
  const ProfileStore* profile = Profile();
  graph_->channel = 2;
  graph_->curveShown = true;
  graph_->showAll = ReadInt(profile, "ShowAll", 1) != 0;
  // The stored value is the inverse of the flag: "Log" 1, also the default, means logarithmic, and
  // 0 means linear.
  graph_->linear = ReadInt(profile, "Log", 1) == 0;

  lower_ = MakeNumberField(this, 1226, 1229, new CMFCEditWithReturn(EventLowerBoundReturn, true, this));
  upper_ = MakeNumberField(this, 1214, 1220, new CMFCEditWithReturn(EventUpperBoundReturn, true, this));
  // A step of the arrows is applied as Return in its edit is.
  connect(lower_.spin, &camera::CUpDownCtrl::positionChanged, this, [this] { ApplyBoundEdit(false); });
  connect(upper_.spin, &camera::CUpDownCtrl::positionChanged, this, [this] { ApplyBoundEdit(true); });
  scaleBox_ = new QComboBox(this);
  scaleBox_->setObjectName(QStringLiteral("1147"));
  // The activated signal comes from a user's choice and not from setCurrentIndex(), so filling and
  // presetting the boxes in OnInitDialog() does not run these handlers.
  connect(scaleBox_, &QComboBox::activated, this, [this](int index) {
    graph_->linear = index == 0;
    graph_->update();
  });
  channelBox_ = new QComboBox(this);
  channelBox_->setObjectName(QStringLiteral("1106"));
  connect(channelBox_, &QComboBox::activated, this, [this](int index) {
    graph_->channel = uint8_t(std::clamp(index, 0, 2));
    // The channel is stored as soon as it is chosen, even if the dialog is cancelled later; the
    // scale and "Show All" wait for OnOK(). RGB and HSV use separate keys.
    if (ProfileStore* p = Profile()) p->WriteProfileInt(kHistogramSection, ChannelKey(), graph_->channel);
    RenderPreview();
    graph_->update();
  });
  showAllBox_ = new QCheckBox(QStringLiteral("Show All"), this);
  showAllBox_->setObjectName(QStringLiteral("1066"));
  connect(showAllBox_, &QCheckBox::clicked, this, [this](bool checked) {
    graph_->showAll = checked;
    graph_->update();
  });
  readout_ = new QLabel(QStringLiteral("RGB:"), this);
  readout_->setObjectName(QStringLiteral("1449"));
  auto* categoryLabel = new QLabel(QStringLiteral("Category:"), this);
  categoryLabel->setObjectName(QStringLiteral("static_category"));
  categoryLabel->setBuddy(CategoryEdit());
  auto label = [this](const char* id, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(QString::fromLatin1(id));
    return l;
  };

  auto* side = new QGridLayout;
  side->addWidget(label("static_channel", "Channel:"), 0, 0);
  side->addWidget(channelBox_, 0, 1, 1, 2);
  side->addWidget(label("static_scale", "Scale:"), 1, 0);
  side->addWidget(scaleBox_, 1, 1, 1, 2);
  side->addWidget(label("static_low", "Low:"), 2, 0);
  side->addWidget(lower_.edit, 2, 1);
  side->addWidget(lower_.spin, 2, 2);
  side->addWidget(label("static_high", "High:"), 3, 0);
  side->addWidget(upper_.edit, 3, 1);
  side->addWidget(upper_.spin, 3, 2);
  side->addWidget(showAllBox_, 4, 0, 1, 3);
  side->addWidget(readout_, 5, 0, 1, 3);
  side->setRowStretch(6, 1);
  auto* top = new QHBoxLayout;
  top->addWidget(graph_, 1);
  top->addLayout(side);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(categoryLabel);
  bottom->addWidget(CategoryEdit(), 1);
  bottom->addWidget(OptionsButton());
  bottom->addWidget(PresetButton());
  bottom->addWidget(OkButton());
  bottom->addWidget(findChild<QPushButton*>(QStringLiteral("2")));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(bottom);
}

void CCountHistogramDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_COUNT_HISTORGRAM");
  LoadHistogramPresets(Profile(), rgbMode, presets);
  // The lambda reads the preset list each time it is called, so presets saved or removed while the
  // dialog is open appear in the menu without further work.
  PresetButton()->prepare = [this](QMenu& menu) { FillCountPresetMenu(menu, HistogramPresetMenu(presets, Bits())); };
  lower_.SetMaximum(maxValue);
  upper_.SetMaximum(maxValue);
  for (const char* key : rgbMode ? kRgbChannelKeys : kHsvChannelKeys) channelBox_->addItem(xlate_qstring(key));
  scaleBox_->addItem(xlate_qstring("ids_linear"));
  scaleBox_->addItem(xlate_qstring("ids_log"));
  scaleBox_->setCurrentIndex(graph_->linear ? 0 : 1);

  // Block 0 (the graph's grey) stays empty; the library's channels fill blocks 1 to 3.
  const size_t bins = size_t(maxValue) + 1;
  // With 256 levels this is 1024 counters, and the library writes its 768 from offset 256 on. The
  // zeros also serve as the histogram when there is no view or no segmentation.
  std::vector<uint32_t> counts(4 * bins, 0);
  if (CScopeView* view = View()) {
    view->BeginSegmentation();
    if (void* handle = reinterpret_cast<void*>(intptr_t(view->Segmentation()))) {
      int32_t upperValues[3] = {0, 0, 0};
      const int32_t status = rgbMode ? pxop_segm_histogram_rgb(handle, counts.data() + bins, upperValues)
                                     : pxop_segm_histogram_hsv(handle, counts.data() + bins, upperValues);
      // Only a new class takes the picture's highest levels; an existing one keeps its own bounds.
      // The order is reversed on the way: highest levels of R 250, G 128, B 30 arrive as {250,
      // 128, 30} and give high = {30, 128, 250}.
      if (status == 0 && classIndex < 0) {
        high[2] = uint16_t(upperValues[0]);
        high[1] = uint16_t(upperValues[1]);
        high[0] = uint16_t(upperValues[2]);
      }
    }
  }
  graph_->interactive = true;
  const std::vector<float> values(counts.begin(), counts.end());
  graph_->SetHistogram(values.data());
  // A stored number outside the three channels is pulled in, 7 to 2 and -1 to 0, before it is used
  // as an index.
  const int channel = std::clamp(ReadInt(Profile(), ChannelKey(), 0), 0, 2);
  graph_->channel = uint8_t(channel);
  channelBox_->setCurrentIndex(channel);
  showAllBox_->setChecked(graph_->showAll);

  readout_->setText(rgbMode ? QStringLiteral("RGB: ") : QStringLiteral("HSV: "));
  // OK is disabled before the category is set, because setting the text enables it again through
  // OnCategoryChanged(). The other way round, the dialog would open with OK disabled.
  OkButton()->setEnabled(false);
  SetCategoryText(category);
  RenderPreview();
  graph_->update();
}

// The clamp keeps the result a valid index into low and high whatever channel number the graph
// holds.
int CCountHistogramDlg::Channel() const { return std::clamp(int(graph_->channel), 0, 2); }

void CCountHistogramDlg::RenderPreview() {
  const size_t c = size_t(Channel());
  const QString lowText = QString::number(low[c]), highText = QString::number(high[c]);
  // setText() moves the cursor to the end and drops the selection and undo history, so an edit
  // that already shows the right number is left alone.
  if (lower_.edit->text() != lowText) lower_.edit->setText(lowText);
  if (upper_.edit->text() != highText) upper_.edit->setText(highText);
  RenderClass(BuildSegmParam());
}

SegmParam CCountHistogramDlg::BuildSegmParam() const {
  SegmParam p;
  p.enable = 1;
  p.method = rgbMode ? MethodRgbHistogram : MethodHsvHistogram;
  // The pair of values, not std::minmax's pair of references to the two temporaries,
  // which are gone before the caller reads them.
  auto ordered = [this](size_t c) {
    const int32_t a = low[c], b = high[c];
    return std::pair<int32_t, int32_t>(std::min(a, b), std::max(a, b));
  };
  // In the HSV form the same fields carry value, saturation and hue: rmin and rmax hold the value,
  // bmin and bmax the hue. Bounds that have crossed, say low 200 and high 50, go out as 50 and 200
  // while the arrays keep them as they are.
  std::tie(p.range.rmin, p.range.rmax) = ordered(2);
  std::tie(p.range.gmin, p.range.gmax) = ordered(1);
  std::tie(p.range.bmin, p.range.bmax) = ordered(0);
  return p;
}

void CCountHistogramDlg::ApplyBoundEdit(bool upper) {
  const std::optional<int32_t> typed = ParseUnsignedText((upper ? upper_ : lower_).edit->text());
  if (!typed) return;
  // Clamping comes before narrowing to 16 bits; 70000 would otherwise wrap to 4464 and pass as a
  // valid level.
  const uint16_t v = uint16_t(std::clamp(*typed, 0, maxValue));
  const size_t c = size_t(Channel());
  const std::array<uint16_t, 3> oldLow = low, oldHigh = high;
  if (upper) {
    high[c] = v;
    // A bound that passes its partner swaps roles with it. With 200 to 255, an upper bound of 7
    // gives 7 to 200; with 0 to 200, a lower bound of 255 gives 200 to 255.
    if (v < low[c]) {
      high[c] = oldLow[c];
      low[c] = v;
    }
  } else {
    low[c] = v;
    if (high[c] < v) {
      low[c] = oldHigh[c];
      high[c] = v;
    }
  }
  // Return on an unchanged bound must not enable OK or render the class again.
  if (low == oldLow && high == oldHigh) return;
  BoundsChanged();
  graph_->update();
}

void CCountHistogramDlg::BoundsChanged() {
  OkButton()->setEnabled(true);
  RenderPreview();
}

// Fills the first three entries in dialog channel order and leaves the fourth as the caller had
// it; SetLevelRange() ignores the fourth in turn.
void CCountHistogramDlg::GetLevelRange(uint16_t lowOut[4], uint16_t highOut[4]) {
  std::copy(low.begin(), low.end(), lowOut);
  std::copy(high.begin(), high.end(), highOut);
}

void CCountHistogramDlg::SetLevelRange(const uint16_t lowIn[4], const uint16_t highIn[4]) {
  const std::array<uint16_t, 3> newLow{lowIn[0], lowIn[1], lowIn[2]}, newHigh{highIn[0], highIn[1], highIn[2]};
  // Bounds handed back without a change stop here, so they neither enable OK nor cause a
  // rendering.
  if (newLow == low && newHigh == high) return;
  low = newLow;
  high = newHigh;
  BoundsChanged();
}

void CCountHistogramDlg::ShowPixelValue(int c0, int c1, int c2) {
  const QString form = rgbMode ? QStringLiteral("RGB: ") : QStringLiteral("HSV: ");
  // The values are printed in the order they are passed, which for HSV is value, saturation, hue.
  // A negative first value leaves just the prefix.
  readout_->setText(c0 < 0 ? form : form + QString::asprintf("%u, %u, %u", unsigned(c0), unsigned(c1), unsigned(c2)));
}

void CCountHistogramDlg::OnCategoryChanged() { OkButton()->setEnabled(true); }

void CCountHistogramDlg::OnOptionsTaken() { BoundsChanged(); }

void CCountHistogramDlg::SaveAsPreset() {
  if (!BeginPresetSave(presets.size())) return;
  // The lambda builds the record once a name is known, from the bounds, colour and options the
  // dialog holds at that moment.
  SaveMethodPreset<CountHistogramSave>(
      this, UpdatesFlag(), Profile(), HistogramPresetStorage(rgbMode), presets, category, [this](const QString& name) {
        return CountHistogramSave{name, category, Bits(), classColor, low, high, options};
      });
}

void CCountHistogramDlg::ManagePresets() { ManageHistogramPresets(this, UpdatesFlag(), Profile(), rgbMode, presets); }

void CCountHistogramDlg::LoadPreset(size_t index) {
  // Without a preset for the index, the bounds, the texts and the preview stay as they are.
  const CountHistogramSave* p = TakePreset(presets, index);
  if (!p) return;
  low = p->low;
  high = p->high;
  SetCategoryText(category);
  RenderPreview();
  graph_->update();
}

bool CCountHistogramDlg::event(QEvent* event) {
  // Return in one of the bound edits arrives as a custom event, and its type tells which edit it
  // was. Returning true ends the handling here.
  if (event->type() == EventLowerBoundReturn || event->type() == EventUpperBoundReturn) {
    ApplyBoundEdit(event->type() == EventUpperBoundReturn);
    return true;
  }
  return CCountMethodDlg::event(event);
}

void CCountHistogramDlg::OnOK() {
  if (ProfileStore* profile = Profile()) {
    profile->WriteProfileInt(kHistogramSection, "ShowAll", graph_->showAll ? 1 : 0);
    profile->WriteProfileInt(kHistogramSection, "Log", graph_->linear ? 0 : 1);
  }
  AcceptCategory();
}

void CCountHistogramDlg::ReportClosed(CCountAutoDlg& owner) { owner.OnHistogramDialogClosed(accepted); }

}  // namespace kestrix
