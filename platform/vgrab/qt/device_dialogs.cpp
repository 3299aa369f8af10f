// The device's controls and its stream format.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <memory>

#include "camera_control.h"
#include "dialog_parts.h"
#include "engine.h"
#include "engine_families.h"
#include "vgrab_qt.h"
#include "xlate_qt.h"

namespace vgrab::qt {
namespace {

// The interfaces' properties a dialog offers, with the control id of their label.
struct InterfaceRow {
  int32_t property;
  int label;
};
// The rows' order is the order in the dialog. The power-line row is the one whose values may be
// shown by name.
constexpr InterfaceRow kProcAmpLabels[] = {
    {kProcAmpBrightness, 1100}, {kProcAmpContrast, 1101},    {kProcAmpHue, 1102},
    {kProcAmpSaturation, 1103}, {kProcAmpSharpness, 1104},   {kProcAmpGamma, 1105},
    {kProcAmpWhiteBalance, 1107}, {kProcAmpBacklight, 1108}, {kProcAmpGain, 1109},
    {kProcAmpPowerLine, 1113},
};
constexpr InterfaceRow kCameraLabels[] = {
    {kCameraPan, 1200}, {kCameraTilt, 1201}, {kCameraZoom, 1203}, {kCameraExposure, 1204}, {kCameraFocus, 1206},
};
// The power-line filter is a choice of modes, not a level.
constexpr const char* kPowerLineKeys[] = {"ids_vgrab_powerline_off", "ids_vgrab_powerline_50",
                                         "ids_vgrab_powerline_60", "ids_vgrab_powerline_auto"};

// Holds the reference InterfaceOf returns and releases it on every way out of a function. It is
// built in place and must not be copied, as two copies would release the same reference twice.
struct InterfaceRef {
  IControlInterface* p = nullptr;
  ~InterfaceRef() {
    if (p != nullptr) p->Release();
  }
};

// Any route other than kVideoProcAmp gets the camera-control interface, so callers pass only those
// two. The result may be null, and whoever calls owns the reference.
IControlInterface* InterfaceOf(HVgrab h, DeviceControl::Via via) {
  const win::GUID& iid = via == DeviceControl::Via::kVideoProcAmp ? kIID_IAMVideoProcAmp : kIID_IAMCameraControl;
  return static_cast<IControlInterface*>(vgrab_get_interface(h, &iid));
}

// Without a translated text the control id itself is shown, so a row never lacks a label.
QString TemplateText(int control) {
  const char* text = xlate_dialog_text("IDD_VGRAB_CONTROLS", QByteArray::number(control).constData());
  return text != nullptr ? QString::fromUtf8(text) : QString::number(control);
}

void AppendInterfaceControls(HVgrab h, DeviceControl::Via via, const InterfaceRow* rows, size_t count,
                             std::vector<DeviceControl>& out) {
  InterfaceRef ref{InterfaceOf(h, via)};
  if (ref.p == nullptr) return;
  for (size_t i = 0; i < count; ++i) {
    DeviceControl c;
    c.via = via;
    c.property = rows[i].property;
    int32_t caps = 0, flags = 0;
    // A property whose range or value cannot be read gets no row, so the dialog lists only what
    // this device answers for. Only negative results are failures.
    if (ref.p->GetRange(c.property, &c.minimum, &c.maximum, &c.step, &c.def, &caps) < 0) continue;
    if (c.minimum > c.maximum || ref.p->Get(c.property, &c.value, &flags) < 0) continue;
    c.label = TemplateText(rows[i].label);
    // A step of at least 1 keeps the slider movable when the device reports 0.
    c.step = std::max(c.step, 1);
    c.can_auto = (caps & kControlAuto) != 0;
    c.automatic = (flags & kControlAuto) != 0;
    if (c.minimum == 0 && c.maximum == 1) c.widget = DeviceControl::Widget::kCheck;
    // The values index kPowerLineKeys when the list is filled, so the range has to stay within 0
    // to 3; any wider range keeps the slider. The interface is compared too, because a property
    // number has meaning only within its own interface. Coming after the check-box test, this wins
    // for a filter with the range 0 to 1.
    if (c.property == kProcAmpPowerLine && via == DeviceControl::Via::kVideoProcAmp && c.minimum >= 0 &&
        c.maximum < int32_t(std::size(kPowerLineKeys)))
      c.widget = DeviceControl::Widget::kList;
    out.push_back(c);
  }
}

// The V4L2 controls the interfaces do not offer.
void AppendV4l2Controls(HVgrab h, std::vector<DeviceControl>& out) {
  const std::shared_ptr<ControlAccess> access = h->source().Controls();
  if (access == nullptr) return;
  for (const ControlInfo& info : access->List()) {
    // These already have a row from the interfaces and would otherwise appear twice.
    if (MappedByInterfaces(info.id)) continue;
    DeviceControl c;
    c.via = DeviceControl::Via::kV4l2;
    c.property = int32_t(info.id);
    // A control whose value cannot be read is left out, as there would be nothing to show as its
    // present state.
    if (access->Read(info.id, &c.value) < 0) continue;
    c.label = QString::fromStdString(info.name);
    c.minimum = info.minimum, c.maximum = info.maximum, c.step = info.step, c.def = info.def;
    c.read_only = info.read_only;
    switch (info.kind) {
      case ControlInfo::Kind::kBoolean: c.widget = DeviceControl::Widget::kCheck; break;
      case ControlInfo::Kind::kMenu:
        c.widget = DeviceControl::Widget::kList;
        // Menu values need not be consecutive, so each is kept with its name and the dialog finds
        // entries by value, not by position.
        for (const auto& [value, name] : info.menu) c.items.emplace_back(value, QString::fromStdString(name));
        break;
      case ControlInfo::Kind::kInteger: break;
    }
    out.push_back(std::move(c));
  }
}

// Whatever is neither kFbs nor kHis counts as kSam, so this must only be asked about the three
// family routes.
Family FamilyOf(DeviceControl::Via via) {
  return via == DeviceControl::Via::kFbs ? Family::kFbs : via == DeviceControl::Via::kHis ? Family::kHis : Family::kSam;
}

void AppendFamilyControls(HVgrab h, DeviceControl::Via via, std::vector<DeviceControl>& out) {
  Source& source = h->source();
  for (const FamilyProperty& row : FamilyProperties(FamilyOf(via))) {
    DeviceControl c;
    c.via = via;
    c.property = row.id;
    c.label = QString::fromUtf8(row.name);
    if (!c.label.isEmpty()) c.label[0] = c.label[0].toUpper();
    int32_t minimum = 0, maximum = 0, def = 0;
    // The device decides which rows appear: a refused range or value, or a range turned upside
    // down, drops the property. On a device outside the family this can leave the list empty,
    // which ListDeviceControls relies on.
    if (source.PropertyRange(FamilyOf(via), row.id, &minimum, &maximum, &def) < 0 || minimum > maximum) continue;
    if (source.GetProperty(FamilyOf(via), row.id, &c.value) < 0) continue;
    c.minimum = minimum, c.maximum = maximum, c.def = def;
    // A few modes read better as a list than as a slider.
    if (minimum == 0 && maximum == 1) c.widget = DeviceControl::Widget::kCheck;
    else if (minimum == 0 && maximum <= 3) c.widget = DeviceControl::Widget::kList;
    out.push_back(c);
  }
}

}  // namespace

// The interfaces' properties come first, then either the V4L2 controls or the family's properties,
// never both. A null handle gives an empty list.
std::vector<DeviceControl> ListDeviceControls(HVgrab h) {
  std::vector<DeviceControl> out;
  if (h == nullptr) return out;
  AppendInterfaceControls(h, DeviceControl::Via::kVideoProcAmp, kProcAmpLabels, std::size(kProcAmpLabels), out);
  AppendInterfaceControls(h, DeviceControl::Via::kCameraControl, kCameraLabels, std::size(kCameraLabels), out);
  // A family's device shows the family's properties; the V4L2 controls that carry
  // them would show each a second time.
  std::vector<DeviceControl> family;
  // Collected apart from `out`, because whether any family property exists decides if the V4L2
  // controls are added before them.
  for (const auto via : {DeviceControl::Via::kFbs, DeviceControl::Via::kHis, DeviceControl::Via::kSam})
    AppendFamilyControls(h, via, family);
  if (family.empty()) AppendV4l2Controls(h, out);
  out.insert(out.end(), family.begin(), family.end());
  return out;
}

// Sends a value by the route the control was read from. A negative result is a failure; a route
// the device lacks answers kENotImpl. The automatic flag matters only for the two interfaces, the
// other routes write the plain value.
int32_t WriteDeviceControl(HVgrab h, const DeviceControl& control, int32_t value, bool automatic) {
  if (h == nullptr) return kEInvalidArg;
  switch (control.via) {
    case DeviceControl::Via::kVideoProcAmp:
    case DeviceControl::Via::kCameraControl: {
      InterfaceRef ref{InterfaceOf(h, control.via)};
      if (ref.p == nullptr) return kENotImpl;
      // Automatic is asked for only where the range said it is possible; otherwise the value is
      // written as manual.
      return ref.p->Set(control.property, value, automatic && control.can_auto ? kControlAuto : kControlManual);
    }
    case DeviceControl::Via::kV4l2: {
      const std::shared_ptr<ControlAccess> access = h->source().Controls();
      return access != nullptr ? access->Write(uint32_t(control.property), value) : kENotImpl;
    }
    default: return h->source().PutProperty(FamilyOf(control.via), control.property, value);
  }
}

DeviceControlsDlg::DeviceControlsDlg(HVgrab h, QWidget* parent) : QDialog(parent), h_(h) {
  // controls_, editors_ and autos_ run in parallel, one entry for each grid row. The handlers keep
  // the index and not a reference, so the three lists must keep their order and length while the
  // dialog is open.
  controls_ = ListDeviceControls(h);
  auto* grid = new QGridLayout;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const DeviceControl& c = controls_[i];
    const int row = int(i);
    grid->addWidget(new QLabel(c.label, this), row, 0);
    QWidget* editor = nullptr;
    switch (c.widget) {
      case DeviceControl::Widget::kCheck: {
        auto* box = new QCheckBox(this);
        // Set before the signal is connected, here and in the other editors, so opening the dialog
        // writes nothing to the device.
        box->setChecked(c.value != 0);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { Apply(i, on ? 1 : 0); });
        editor = box;
        break;
      }
      case DeviceControl::Widget::kList: {
        auto* list = new QComboBox(this);
        // Of the interfaces' properties only the power-line filter is made a list, so the route is
        // enough to tell it here.
        const bool power_line = c.via == DeviceControl::Via::kVideoProcAmp;
        if (!c.items.empty()) {
          for (const auto& [value, name] : c.items) list->addItem(name, value);
        } else {
          // Each entry carries its value as item data. For a range of 1 to 3 the first entry is at
          // index 0 but stands for 1, so the handler reads the data and not the index.
          for (int32_t v = c.minimum; v <= c.maximum; ++v)
            list->addItem(power_line ? xlate_qstring(kPowerLineKeys[v]) : QString::number(v), v);
        }
        list->setCurrentIndex(list->findData(c.value));
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, i, list](int index) { Apply(i, list->itemData(index).toInt()); });
        editor = list;
        break;
      }
      case DeviceControl::Widget::kSlider: {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(c.minimum, c.maximum);
        slider->setSingleStep(c.step);
        // A tenth of the range, but never less than one step: 0 to 255 moves by 25, and 0 to 5
        // with step 1 moves by 1.
        slider->setPageStep(std::max(c.step, (c.maximum - c.minimum) / 10));
        slider->setValue(c.value);
        slider->setMinimumWidth(200);
        auto* shown = new QLabel(QString::number(c.value), this);
        // Room for the widest number expected, so the columns do not shift as the digits change.
        shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QStringLiteral("-00000000")));
        grid->addWidget(shown, row, 2);
        // Each change of the slider is written at once, so the picture can be judged while it is
        // dragged.
        connect(slider, &QSlider::valueChanged, this, [this, i, shown](int v) {
          shown->setText(QString::number(v));
          Apply(i, v);
        });
        editor = slider;
        break;
      }
    }
    // A property the device fixes (its range is one value, or it only reads) is shown, not edited.
    const bool editable = c.minimum < c.maximum && !c.read_only;
    editor->setEnabled(editable);
    grid->addWidget(editor, row, 1);
    editors_.push_back(editor);
    QCheckBox* automatic = nullptr;
    if (c.can_auto) {
      // Only controls that can run automatically get this box, in the fourth column; the others
      // leave that cell empty.
      automatic = new QCheckBox(this);
      automatic->setObjectName(QStringLiteral("1002"));
      automatic->setChecked(c.automatic);
      // While the device sets the value itself the editor is locked. `editable` still counts, so
      // switching automatic off does not open a fixed property.
      editor->setEnabled(!c.automatic && editable);
      connect(automatic, &QCheckBox::toggled, this, [this, i, editor, editable](bool on) {
        editor->setEnabled(!on && editable);
        // Must come before Apply, which takes the flag from controls_. Switching to manual thus
        // sends the last value the dialog holds together with the manual flag.
        controls_[i].automatic = on;
        Apply(i, controls_[i].value);
      });
      grid->addWidget(automatic, row, 3);
    }
    // Null for a control without an automatic mode, so the index still matches the other two
    // lists.
    autos_.push_back(automatic);
  }
  auto* layout = new QVBoxLayout(this);
  if (controls_.empty()) {
    auto* none = new QLabel(this);
    none->setObjectName(QStringLiteral("1003"));
    layout->addWidget(none);
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(this);
  auto* defaults = buttons->addButton(QStringLiteral("Defaults"), QDialogButtonBox::ResetRole);
  defaults->setObjectName(QStringLiteral("1001"));
  defaults->setEnabled(!controls_.empty());
  auto* close = buttons->addButton(QDialogButtonBox::Close);
  close->setObjectName(QStringLiteral("1"));
  connect(defaults, &QPushButton::clicked, this, &DeviceControlsDlg::RestoreDefaults);
  // Close reports rejection, but the changes are already on the device and there is nothing to
  // cancel, so the dialog ends as accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
  layout->addWidget(buttons);
  // Comes last, when the child widgets and their numeric object names exist.
  xlate_dialog(this, "IDD_VGRAB_CONTROLS");
}

// The stored value follows only when the device took the write, so a refused one is not sent again
// when the automatic box is toggled.
void DeviceControlsDlg::Apply(size_t index, int32_t value) {
  DeviceControl& c = controls_[index];
  if (WriteDeviceControl(h_, c, value, c.automatic) >= 0) c.value = value;
}

// Works through the editors: setting one raises its change signal, and that calls Apply. An editor
// already at its default raises none and causes no write.
void DeviceControlsDlg::RestoreDefaults() {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].read_only) continue;
    // A default outside the range is drawn to its nearer end: -1 in a range of 0 to 10 becomes 0.
    const int32_t def = std::clamp(controls_[i].def, controls_[i].minimum, controls_[i].maximum);
    if (auto* slider = qobject_cast<QSlider*>(editors_[i])) slider->setValue(def);
    else if (auto* box = qobject_cast<QCheckBox*>(editors_[i])) box->setChecked(def != 0);
    else if (auto* list = qobject_cast<QComboBox*>(editors_[i])) list->setCurrentIndex(list->findData(def));
  }
}

namespace {

// Turns a frame interval in units of 100 ns into frames a second: 1e7 / 333333 gives 30.0. An
// interval of zero or less has no rate and gives a dash, which also avoids dividing by zero.
QString RateText(int32_t interval_100ns) {
  return interval_100ns > 0 ? QString::number(1e7 / interval_100ns, 'f', 1) : QStringLiteral("-");
}

}  // namespace

StreamFormatDlg::StreamFormatDlg(HVgrab h, QWidget* parent)
    : QDialog(parent), h_(h), formats_(new QComboBox(this)), sizes_(new QComboBox(this)), rate_(new QLabel(this)) {
  VgrabCapability* list = nullptr;
  int32_t count = 0;
  if (h != nullptr && vgrab_get_capability(h, &list, &count) >= 0 && list != nullptr) {
    // The engine allocated the list, so it is copied and handed straight back to the engine's own
    // release call. A negative count is taken as none.
    caps_.assign(list, list + std::max(count, 0));
    vgrab_free_capability(list);
  }
  int32_t width = 0, height = 0;
  if (h != nullptr) vgrab_video_size(h, &width, &height);
  for (const VgrabCapability& c : caps_) {
    // Capabilities name a format once for each size; findData lets each format into the list only
    // the first time.
    if (formats_->findData(c.fourcc) < 0) formats_->addItem(FourccText(c.fourcc), c.fourcc);
  }
  auto* grid = new QGridLayout;
  const int labels[] = {1010, 1011, 1012};
  // In the order of the label ids above, since the loop pairs them by index.
  QWidget* fields[] = {formats_, sizes_, rate_};
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(ControlLabel(this, labels[i]), i, 0);
    grid->addWidget(fields[i], i, 1);
  }
  QDialogButtonBox* buttons = OkCancel(this);
  // Without capabilities there is nothing to choose and only Cancel is left.
  buttons->button(QDialogButtonBox::Ok)->setEnabled(!caps_.empty());
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // Connected before a start format is chosen, so a change of format refills the sizes from the
  // outset.
  connect(formats_, &QComboBox::currentIndexChanged, this, [this] { FillSizes(); });
  connect(sizes_, &QComboBox::currentIndexChanged, this, [this](int index) {
    const int cap = sizes_->itemData(index).toInt();
    if (cap < 0 || size_t(cap) >= caps_.size()) return rate_->clear();
    const VgrabCapability& c = caps_[size_t(cap)];
    // The longest interval is the lowest rate, so it is written first: intervals of 2000000 and
    // 333333 read "5.0 - 30.0". Equal intervals give a single number.
    rate_->setText(c.max_interval_100ns > c.min_interval_100ns
                       ? RateText(c.max_interval_100ns) + QStringLiteral(" - ") + RateText(c.min_interval_100ns)
                       : RateText(c.min_interval_100ns));
  });
  // Start on the format and size running now.
  int current = 0;
  for (size_t i = 0; i < caps_.size(); ++i) {
    if (caps_[i].width == width && caps_[i].height == height) {
      current = formats_->findData(caps_[i].fourcc);
      break;
    }
  }
  formats_->setCurrentIndex(current);
  // Kept so that accept can tell whether the user changed the format.
  initial_fourcc_ = formats_->currentData().toUInt();
  // Called outright because choosing the index that is already current raises no signal: with the
  // first format the list would stay empty. A second filling does no harm, as the list is cleared
  // first.
  FillSizes();
  for (int i = 0; i < sizes_->count(); ++i) {
    // The rows hold only one format's sizes, so a row's number is not its place in caps_; the item
    // data leads back to it.
    const VgrabCapability& c = caps_[size_t(sizes_->itemData(i).toInt())];
    if (c.width == width && c.height == height) sizes_->setCurrentIndex(i);
  }
  xlate_dialog(this, "IDD_VGRAB_FORMAT");
}

// Lists the sizes of the chosen format. Each item carries its index in caps_, which the rate
// display and accept use to find the whole capability again.
void StreamFormatDlg::FillSizes() {
  const uint32_t fourcc = formats_->currentData().toUInt();
  sizes_->clear();
  for (size_t i = 0; i < caps_.size(); ++i) {
    if (caps_[i].fourcc == fourcc)
      sizes_->addItem(QStringLiteral("%1 x %2").arg(caps_[i].width).arg(caps_[i].height), int(i));
  }
}

// The codec goes first and only if it changed, since the size is meant for the new format; if the
// codec is refused, the size is not sent. The size is packed with the height in the upper 16 bits:
// 1920 x 1080 becomes 1080 * 65536 + 1920 = 70780800.
void StreamFormatDlg::accept() {
  const int cap = sizes_->currentData().toInt();
  if (caps_.empty() || cap < 0 || size_t(cap) >= caps_.size()) return QDialog::reject();
  const VgrabCapability& c = caps_[size_t(cap)];
  // Sources with one format have no codec to choose.
  if (c.fourcc != initial_fourcc_) result_ = vgrab_put_codec(h_, c.fourcc);
  // The size goes as the packed form the resolution menus send, which names the size
  // whatever the position in the new format's list.
  if (result_ >= 0) result_ = vgrab_put_esize(h_, c.height * 65536 + c.width, 0);
  // The dialog closes as accepted even when the device refused; the outcome is left in result_.
  QDialog::accept();
}

}  // namespace vgrab::qt
