/*
 * Turns clicked colours into a list of cubes and shows the class they make after every pick. Both
 * constructors end in Build, which reads the tolerances and creates the controls; OnInitDialog
 * fills these in and sets ready last, so that filling them does not count as typing. A pick or a
 * loaded preset changes cubes, and MakeSegmParam wraps them for the preview. The automatic dialog
 * is told through Owner() when picking starts and ends and which sample window applies, each time
 * after a test for null.
 */
#include "count_colorcube_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "count_auto_dialog.h"
#include "count_method_presets.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "up_down_control.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr char kColorCubeSection[] = "CountColorCubeDlg";
constexpr const char* kToleranceKeys[3] = {"tr%1", "tg%1", "tb%1"};
constexpr int kToleranceEdits[3] = {1039, 1041, 1050};
constexpr int kToleranceSpins[3] = {1149, 1167, 1448};
constexpr const char* kToleranceLabels[3] = {"R:", "G:", "B:"};

// Red on a 24-bit picture gives "tr24", so each bit count keeps its own three tolerances.
QString ToleranceKey(int channel, int bits) { return QString::fromLatin1(kToleranceKeys[channel]).arg(bits); }

// A colour dropper, with a plus sign (include) or a minus sign (exclude) at its foot,
// drawn at each size the buttons may ask for.
QIcon DropperIcon(bool plus) {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below are laid out on a 16 x 16 grid; for the 48-pixel picture they are drawn at
    // three times that size.
    p.scale(size / 16.0, size / 16.0);
    QPainterPath body;
    body.moveTo(2, 14);
    body.lineTo(3, 11);
    body.lineTo(9, 5);
    body.lineTo(11, 7);
    body.lineTo(5, 13);
    body.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 0.8));
    p.setBrush(QColor(170, 210, 240));
    p.drawPath(body);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QRectF(9.5, 1.5, 5, 5));
    const QColor sign = plus ? QColor(0, 140, 0) : QColor(200, 0, 0);
    p.setPen(QPen(sign, 1.6));
    p.drawLine(QPointF(9.5, 12.5), QPointF(15, 12.5));
    if (plus) p.drawLine(QPointF(12.25, 9.75), QPointF(12.25, 15.25));
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

const QIcon& SharedDropperIcon(bool plus) {
  // Made on first use and not at program start, because a QPixmap needs a running QGuiApplication.
  static const QIcon include = DropperIcon(true), exclude = DropperIcon(false);
  return plus ? include : exclude;
}

}  // namespace

// The scale is 1 for 24 bits, 4 for 30 and 256 for 48, which gives 10, 40 and 2560.
int DefaultColorCubeTolerance(int bitCount) { return 10 * ChannelScale(bitCount); }

ColorCube CubeAround(const std::array<uint32_t, 3>& colour, const std::array<int32_t, 3>& tolerance, int maximum,
                     bool exclude) {
  int32_t bounds[6];
  for (int k = 0; k < 3; ++k) {
    // Worked out in 64 bits with sign, because 5 - 10 would wrap in uint32_t. Colour (5, 128, 250)
    // with tolerance 10 and maximum 255 gives 0..15, 118..138 and 240..255.
    const int64_t c = colour[size_t(k)], t = tolerance[size_t(k)];
    bounds[2 * k] = int32_t(std::clamp<int64_t>(c - t, 0, maximum));
    bounds[2 * k + 1] = int32_t(std::clamp<int64_t>(c + t, 0, maximum));
  }
  return {{bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]}, exclude ? 1 : 0};
}

CCountColorCubeDlg::CCountColorCubeDlg(CCountAutoDlg* owner)
    : CCountMethodDlg(owner, -1, QString(), 0x0000FF, {}) {
  const NewClassDefaults defaults = ReadNewClassDefaults(Profile());
  classColor = defaults.color;
  options = defaults.options;
  Build();
}

// The cubes are copied, so picking changes this dialog's list and leaves the view's class alone
// until OK.
CCountColorCubeDlg::CCountColorCubeDlg(CCountAutoDlg* owner, int32_t classIndex_, const QString& category_,
                                       uint32_t classColor_, const CountOptions& options_,
                                       const std::vector<ColorCube>& cubes_)
    : CCountMethodDlg(owner, classIndex_, category_, classColor_, options_), cubes(cubes_) {
  Build();
}

// Called while the object is still a CCountColorCubeDlg: in a base destructor a virtual call would
// no longer reach the overrides of this class.
CCountColorCubeDlg::~CCountColorCubeDlg() { Finish(); }

void CCountColorCubeDlg::Build() {
  setObjectName(QStringLiteral("1302"));
  setWindowTitle(QStringLiteral("Color"));
  const int bits = Bits();
  maximum_ = ChannelMaximum(bits);
  // Stored tolerances are kept per bit count and held within the channel range.
  const ProfileStore* profile = Profile();
  for (int k = 0; k < 3; ++k) {
    const int fallback = DefaultColorCubeTolerance(bits);
    const int stored =
        profile ? profile->GetProfileInt(kColorCubeSection, ToleranceKey(k, bits).toStdString(), fallback) : fallback;
    // On a 24-bit picture a stored 300 becomes 255 and a stored -4 becomes 0.
    tolerance[size_t(k)] = std::clamp(stored, 0, maximum_);
  }

  auto* categoryLabel = new QLabel(QStringLiteral("Category:"), this);
  categoryLabel->setObjectName(QStringLiteral("static_category"));
  categoryLabel->setBuddy(CategoryEdit());
  auto mode = [this](int id) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::number(id));
    b->setCheckable(true);
    b->setAutoRaise(false);
    return b;
  };
  include_ = mode(1092);
  exclude_ = mode(1101);
  // A click on the button that is already down would switch it off; SetMode sets both buttons
  // again. It does so with setChecked, which sends no clicked signal, so the two do not call each
  // other in a loop.
  connect(include_, &QToolButton::clicked, this, [this] { SetMode(false); });
  connect(exclude_, &QToolButton::clicked, this, [this] { SetMode(true); });
  sample_ = new QComboBox(this);
  sample_->setObjectName(QStringLiteral("1143"));
  sample_->addItems({QStringLiteral("1*1"), QStringLiteral("3*3"), QStringLiteral("5*5")});
  // The activated signal comes from the user's choice and not from setCurrentIndex, so showing the
  // stored entry in OnInitDialog writes nothing back.
  connect(sample_, &QComboBox::activated, this, [this](int index) {
    if (ProfileStore* profile = Profile()) profile->WriteProfileInt(kColorCubeSection, "average", index);
    if (CCountAutoDlg* owner = Owner()) owner->SetSampleWindow(index);
  });
  readout_ = new QLabel(QStringLiteral("RGB:"), this);
  readout_->setObjectName(QStringLiteral("1449"));

  auto* group = new QGroupBox(QStringLiteral("Tolerance"), this);
  group->setObjectName(QStringLiteral("static_tolerance"));
  auto* grid = new QGridLayout(group);
  for (int k = 0; k < 3; ++k) {
    fields_[size_t(k)] = MakeNumberField(this, kToleranceEdits[k], kToleranceSpins[k]);
    auto* label = new QLabel(QString::fromLatin1(kToleranceLabels[k]), group);
    label->setObjectName(QStringLiteral("static_t%1").arg(k));
    label->setBuddy(fields_[size_t(k)].edit);
    grid->addWidget(label, 0, 3 * k);
    grid->addWidget(fields_[size_t(k)].edit, 0, 3 * k + 1);
    grid->addWidget(fields_[size_t(k)].spin, 0, 3 * k + 2);
    // textChanged also comes when the dialog writes the text itself, which is why
    // OnToleranceEdited looks at ready first.
    connect(fields_[size_t(k)].edit, &QLineEdit::textChanged, this, [this, k] { OnToleranceEdited(k); });
  }

  auto* top = new QHBoxLayout;
  top->addWidget(categoryLabel);
  top->addWidget(CategoryEdit(), 1);
  auto* picking = new QHBoxLayout;
  picking->addWidget(include_);
  picking->addWidget(exclude_);
  picking->addWidget(sample_);
  picking->addWidget(readout_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OptionsButton());
  buttons->addWidget(PresetButton());
  buttons->addStretch(1);
  buttons->addWidget(OkButton());
  // Looked up by its object name, so the button has to exist before Build runs.
  buttons->addWidget(findChild<QPushButton*>(QStringLiteral("2")));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(picking);
  layout->addWidget(group);
  layout->addLayout(buttons);
}

void CCountColorCubeDlg::OnInitDialog() {
  xlate_dialog(this, "IDD_COUNT_COLORCUBE");
  LoadColorCubePresets(Profile(), presets);
  // The menu is filled when prepare runs, from the presets of that moment, so a preset saved later
  // shows up without further work.
  PresetButton()->prepare = [this](QMenu& menu) { FillCountPresetMenu(menu, ColorCubePresetMenu(presets, Bits())); };
  CCountAutoDlg* owner = Owner();
  if (owner) {
    // Starts from a clean state: picking off and the readout without a colour. SetMode turns
    // picking on once the controls are filled.
    owner->SetColourPicking(false);
    owner->ShowPixelColor(-1, -1, -1);
  }
  const int small = style()->pixelMetric(QStyle::PM_SmallIconSize);
  for (auto [button, plus] : {std::pair{include_, true}, std::pair{exclude_, false}}) {
    button->setIcon(SharedDropperIcon(plus));
    button->setIconSize(QSize(small, small));
  }
  // The spins reach the channel maximum and the edits take its digits, so every value
  // the dialog shows (2560 on a 48-bit picture) can be typed and stepped.
  for (NumberField& f : fields_) f.SetMaximum(maximum_);
  const ProfileStore* profile = Profile();
  const int average = std::clamp(profile ? profile->GetProfileInt(kColorCubeSection, "average", 1) : 1, 0, 2);
  sample_->setCurrentIndex(average);
  if (owner) owner->SetSampleWindow(average);
  SetMode(false);
  // Has to come before RenderPreview, which leaves OK enabled for a class that already has cubes.
  // The other way round such a class would open with OK disabled.
  OkButton()->setEnabled(false);
  // Follows SetMaximum above for a reason: a QLineEdit cuts its text to the maximum length, so
  // 2560 needs the larger limit first.
  RenderPreview();
  ready = true;
}

void CCountColorCubeDlg::SetMode(bool excluding) {
  include_->setChecked(!excluding);
  exclude_->setChecked(excluding);
  // Picking is on in both modes; the mode only decides which kind of cube the next click adds.
  if (CCountAutoDlg* owner = Owner()) owner->SetColourPicking(true);
}

void CCountColorCubeDlg::RenderPreview() {
  // Also puts the number back into a field that was left empty. When ready is set, a changed text
  // runs OnToleranceEdited, which reads the same value back.
  for (int k = 0; k < 3; ++k) fields_[size_t(k)].edit->setText(QString::number(tolerance[size_t(k)]));
  SetCategoryText(category);
  RenderCubes();
}

void CCountColorCubeDlg::RenderCubes() { RenderClass(MakeSegmParam()); }

SegmParam CCountColorCubeDlg::MakeSegmParam() const {
  SegmParam p;
  p.enable = 1;
  p.method = MethodColorCube;
  // The range stays at zero; a colour-cube class is described by its cubes alone.
  p.cubes = cubes;
  return p;
}

void CCountColorCubeDlg::PickColor(const std::array<uint32_t, 3>& colour) {
  // The tolerances and the mode are read at the click. Cubes picked earlier keep the bounds and
  // the mode they were made with.
  cubes.push_back(CubeAround(colour, tolerance, maximum_, !include_->isChecked()));
  RenderCubes();
  OkButton()->setEnabled(true);
}

void CCountColorCubeDlg::OnToleranceEdited(int channel) {
  if (!ready) return;
  QLineEdit* edit = fields_[size_t(channel)].edit;
  if (const std::optional<int32_t> v = ParseUnsignedText(edit->text())) {
    // Used as typed: it acts on the next pick.
    tolerance[size_t(channel)] = *v;
    return;
  }
  // Reached for text that is no unsigned number, an empty field included. The tolerance keeps its
  // last good value, and the focus goes back to the field.
  edit->setFocus();
  PopupCleanupView* flag = UpdatesFlag();
  if (flag) flag->SetPopupCleanup(false);
  // Sets the view's flag again when the function is left, which is after the message box has
  // closed.
  const ReenableViewUpdatesGuard again(&flag);
  ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Error);
}

// Without a cube the class would take no pixel, so a new name alone does not enable OK.
void CCountColorCubeDlg::OnCategoryChanged() { OkButton()->setEnabled(!cubes.empty()); }

// The preview stays as it was until the next pick.
void CCountColorCubeDlg::OnOptionsTaken() { OkButton()->setEnabled(!cubes.empty()); }

void CCountColorCubeDlg::SaveAsPreset() {
  if (!BeginPresetSave(presets.size())) return;
  SaveMethodPreset<CountColorCubeSave>(this, UpdatesFlag(), Profile(), kColorCubePresetStorage, presets, category,
                                       [this](const QString& name) {
                                         // The bit count goes with the cubes because their bounds
                                         // are in the channel range of this picture; the preset
                                         // menu is built with the bit count as well.
                                         return CountColorCubeSave{name, category, Bits(), classColor, options, cubes};
                                       });
}

void CCountColorCubeDlg::ManagePresets() { ManageColorCubePresets(this, UpdatesFlag(), Profile(), presets); }

// The tolerances are not part of a preset.
void CCountColorCubeDlg::LoadPreset(size_t index) {
  if (const CountColorCubeSave* p = TakePreset(presets, index)) {
    // The preset's cubes replace the picked ones and are not added to them.
    cubes = p->vec;
    RenderPreview();
  }
}

void CCountColorCubeDlg::ShowPixelColor(int c0, int c1, int c2) {
  readout_->setText(c0 < 0 ? QStringLiteral("RGB:")
                           : QString::asprintf("RGB: %u, %u, %u", unsigned(c0), unsigned(c1), unsigned(c2)));
}

void CCountColorCubeDlg::OnOK() {
  if (ProfileStore* profile = Profile()) {
    const int bits = Bits();
    // Written as typed, without a clamp: 999 on a 24-bit picture is stored as 999 and becomes 255
    // when the next dialog reads it. Cancel does not come through here, so it stores no
    // tolerances.
    for (int k = 0; k < 3; ++k)
      profile->WriteProfileInt(kColorCubeSection, ToleranceKey(k, bits).toStdString(), tolerance[size_t(k)]);
  }
  AcceptCategory();
}

void CCountColorCubeDlg::OnDestroyWindow() {
  if (CCountAutoDlg* owner = Owner()) {
    // From here on clicks into the picture no longer go to this dialog, and the readout is
    // emptied.
    owner->SetColourPicking(false);
    owner->ShowPixelColor(-1, -1, -1);
  }
}

void CCountColorCubeDlg::ReportClosed(CCountAutoDlg& owner) { owner.OnColorCubeDialogClosed(accepted); }

}  // namespace kestrix
