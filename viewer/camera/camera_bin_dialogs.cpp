#include "camera_bin_dialogs.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <charconv>
#include <cstring>

#include "camera_pane.h"
#include "camera_panes.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace bin_group {

std::optional<std::pair<int, int>> ParseBinningValue(std::string_view text) {
  const char* const end = text.data() + text.size();
  int x = 0, y = 0;
  auto [afterX, xError] = std::from_chars(text.data(), end, x);
  if (xError != std::errc() || afterX == end || *afterX != 'x') return std::nullopt;
  auto [afterY, yError] = std::from_chars(afterX + 1, end, y);
  if (yError != std::errc() || afterY != end || x < 1 || y < 1) return std::nullopt;
  return std::pair{x, y};
}

DigitalBinning DecodeDigitalBinning(int32_t value) {
  const int factor = value & 0x0F;
  return {factor >= 1 && factor <= 8 ? factor : 1, (value & kAverage) != 0};
}

int32_t EncodeDigitalBinning(int factor, bool average) { return factor > 1 && average ? factor | kAverage : factor; }

}  // namespace bin_group

namespace bg = bin_group;

namespace bin_rows {

// Method names of the sensor and the keys that show them.
const char* MethodKey(const char* method) {
  if (std::strcmp(method, "Average") == 0) return "ids_avg";
  if (std::strcmp(method, "Add") == 0) return "ids_sk";
  return "ids_skip";
}

// More than a sensor lists; a camera answering every index ends here.
constexpr uint32_t kMostMethods = 16;

}  // namespace bin_rows

using namespace bin_rows;

CCameraBinDlg::CCameraBinDlg(const CameraPaneState* state, bool digital) : CCameraBaseDlg(state), digital_(digital) {
  AddAnchor(bg::kMethodList, kAnchorStretch);
  AddAnchor(bg::kFactorList, kAnchorStretch);
}

CameraCalls* CCameraBinDlg::Ostrel() const {
  return owner() != nullptr && kind() == kOstrelCamera && camera() != nullptr ? owner()->OstrelCalls() : nullptr;
}

QString CCameraBinDlg::Shown(const char* cameraText) const {
  return QString::fromUtf8(cameraText).replace(u'x', xlate_qstring("ids_mul"));
}

void CCameraBinDlg::PrepareControls() {
  auto* methods = Control<QComboBox>(*this, bg::kMethodList);
  auto* factors = Control<QComboBox>(*this, bg::kFactorList);
  if (digital_) {
    const QString sign = xlate_qstring("ids_mul");
    for (int i = 1; i <= 8; ++i) factors->addItem(QString::number(i) + sign + QString::number(i), i);
    factors->setCurrentIndex(0);
    methods->addItem(xlate_qstring("ids_sk"));
    methods->addItem(xlate_qstring("ids_avg"));
    methods->setCurrentIndex(0);
    connect(methods, &QComboBox::activated, this, [this] { OnDigitalSelect(); });
    connect(factors, &QComboBox::activated, this, [this] { OnDigitalSelect(); });
  } else {
    connect(methods, &QComboBox::activated, this, [this] { OnHardwareMethod(); });
    connect(factors, &QComboBox::activated, this, [this] { OnHardwareValue(); });
  }
}

void CCameraBinDlg::UpdateFromCamera() {
  auto* methods = Control<QComboBox>(*this, bg::kMethodList);
  auto* factors = Control<QComboBox>(*this, bg::kFactorList);
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) {
    methods->setEnabled(false);
    factors->setEnabled(false);
    return;
  }
  if (digital_) {
    int32_t value = 1;
    if (cam->get_Option(bg::kOptionBinning, &value) < 0) return;
    const bg::DigitalBinning binning = bg::DecodeDigitalBinning(value);
    methods->setCurrentIndex(binning.average ? 1 : 0);
    factors->setCurrentIndex(binning.factor - 1);
  } else {
    const int32_t count = cam->get_BinningNumber();
    if (count < 2) {
      methods->setEnabled(false);
      factors->setEnabled(false);
      return;
    }
    const char* current = nullptr;
    const char* currentMethod = nullptr;
    cam->get_Binning(&current, &currentMethod);
    const QSignalBlocker blockFactors(factors), blockMethods(methods);
    factors->clear();
    for (int32_t i = 0; i < count; ++i) {
      const char* text = nullptr;
      if (cam->get_BinningValue(uint32_t(i), &text) < 0 || text == nullptr) continue;
      factors->addItem(Shown(text), i);
      if (current != nullptr && std::strcmp(text, current) == 0) factors->setCurrentIndex(factors->count() - 1);
    }
    methods->clear();
    for (uint32_t i = 0; i < kMostMethods; ++i) {
      const char* name = nullptr;
      if (cam->get_BinningMethod(i, &name) < 0 || name == nullptr) break;
      methods->addItem(xlate_qstring(MethodKey(name)), QString::fromUtf8(name));
      if (currentMethod != nullptr && std::strcmp(name, currentMethod) == 0) methods->setCurrentIndex(int(i));
    }
  }
  methods->setEnabled(true);
  factors->setEnabled(true);
}

void CCameraBinDlg::OnDigitalSelect() {
  const auto* factors = Control<QComboBox>(*this, bg::kFactorList);
  const int entry = factors->currentIndex();
  if (Ostrel() == nullptr || entry < 0) return;
  const bool average = Control<QComboBox>(*this, bg::kMethodList)->currentIndex() == 1;
  // The live frame writes option 23 only when it changes, keeping its geometry.
  if (LiveFrameOps* live = owner()->CurrentLiveFrame())
    live->SetLiveBinning(bg::EncodeDigitalBinning(entry + 1, average), false);
}

void CCameraBinDlg::OnHardwareMethod() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr || cam->get_BinningNumber() < 2) return;
  const int entry = Control<QComboBox>(*this, bg::kMethodList)->currentIndex();
  const char* name = nullptr;
  // A method alone is taken while the camera runs.
  if (entry >= 0 && cam->get_BinningMethod(uint32_t(entry), &name) >= 0 && name != nullptr)
    cam->put_Binning(nullptr, name);
}

void CCameraBinDlg::OnHardwareValue() {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr || cam->get_BinningNumber() < 2) return;
  const QVariant index = Control<QComboBox>(*this, bg::kFactorList)->currentData();
  const char* text = nullptr;
  if (!index.isValid() || cam->get_BinningValue(index.toUInt(), &text) < 0 || text == nullptr) return;
  const std::optional<std::pair<int, int>> factors = bg::ParseBinningValue(text);
  const char* current = nullptr;
  const char* method = nullptr;
  cam->get_Binning(&current, &method);
  if (!factors || (current != nullptr && std::strcmp(current, text) == 0)) return;
  // A new value needs the stream stopped: the live frame has the engine do it.
  if (owner()->CurrentLiveFrame() != nullptr && owner()->Setup().postToLiveWindow)
    owner()->Setup().postToLiveWindow(bg::kHardwareBinningMessage, uint64_t(factors->first), factors->second);
}

void CCameraBinDlg::OnActivityChanged(bool, uint32_t bits) {
  if (Ostrel() == nullptr || (bits & bg::kWatchedActivity) == 0) return;
  auto* factors = Control<QComboBox>(*this, bg::kFactorList);
  // A sensor with one value keeps its lists disabled whatever runs.
  if (!digital_ && factors->count() < 2) return;
  factors->setEnabled(TheTriggerState().Mode() == 0 && (activity() & bg::kSizeLockingActivity) == 0);
}

void CCameraBinDlg::OnSettingsLoaded(bool) {
  CameraCalls* cam = Ostrel();
  if (cam == nullptr) return;
  auto* methods = Control<QComboBox>(*this, bg::kMethodList);
  auto* factors = Control<QComboBox>(*this, bg::kFactorList);
  const QSignalBlocker blockFactors(factors), blockMethods(methods);
  if (digital_) {
    int32_t value = 1;
    cam->get_Option(bg::kOptionBinning, &value);
    const bg::DigitalBinning binning = bg::DecodeDigitalBinning(value);
    methods->setCurrentIndex(binning.average ? 1 : 0);
    factors->setCurrentIndex(binning.factor - 1);
    // The preset's binning on the live view, forced: its geometry is the camera's now.
    if (LiveFrameOps* live = owner()->CurrentLiveFrame()) live->SetLiveBinning(binning.factor | (value & 0xF0), true);
    return;
  }
  if (cam->get_BinningNumber() < 2) return;
  const char* current = nullptr;
  const char* method = nullptr;
  cam->get_Binning(&current, &method);
  if (current != nullptr) factors->setCurrentIndex(factors->findText(Shown(current)));
  // The sensor orders its methods: the current one is found by its name.
  if (method != nullptr) methods->setCurrentIndex(methods->findData(QString::fromUtf8(method)));
}

void RegisterBinningDialogs(DialogRegistry& registry) {
  registry.Register("CCameraDigitalBinDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraDigitalBinDlg>(s); });
  registry.Register("CCameraHardwareBinDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraHardwareBinDlg>(s); });
}

}  // namespace kestrix::camera
