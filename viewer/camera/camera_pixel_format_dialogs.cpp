/*
 * Lets the user read and change the bit depth or pixel format of an Ostrel camera through one of
 * three dialogs, each bound to a format class. An update first asks Served() for the camera;
 * without one the controls are disabled, otherwise labels and selection are built from the model
 * flags and the camera's options. A user choice runs the other way: the option is written, then
 * the dependent dialogs get a posted event and the pane is asked to refill its capture formats.
 * The write has to come before the notices, because the dependants read the camera again when
 * told.
 */
#include "camera_pixel_format_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

#include "camera_pane.h"
#include "dialog_registry.h"
#include "dialog_template.h"
#include "pixel_formats.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace pixel_format_group {

// Replaces the first "%d" or "%u" with the digits: "%d Bits" and 12 give "12 Bits". A text without
// such a marker comes back unchanged.
QString BitsText(int bits) {
  // The table's text carries one number; it is not used as a format string.
  QString text = xlate_qstring("ids_bits");
  static const QRegularExpression number(QStringLiteral("%[du]"));
  const QRegularExpressionMatch match = number.match(text);
  if (match.hasMatch()) text.replace(match.capturedStart(), match.capturedLength(), QString::number(bits));
  return text;
}

// The order of the tests is the priority: a model with both the plain 12-bit and the packed flag
// is labelled as plain 12. The final 16 is also the answer when no high-depth flag is set, so the
// label alone does not prove that a high format exists.
QString HighDepthLabel(uint64_t flags, bool bitDepthGroup) {
  if (flags & 0x1000ull) return BitsText(10);
  if (flags & 0x80000000000000ull) return BitsText(11);
  if ((flags & 0x2000ull) || (bitDepthGroup && (flags & 0x200000000ull))) return BitsText(12);
  if (flags & 0x20000000000000ull) return BitsText(12) + u'(' + xlate_qstring("ids_packed") + u')';
  if (flags & 0x4000ull) return BitsText(14);
  return BitsText(16);
}

// Keeps the order of HighDepthLabel so that label and written format agree: flags 0x3000 give "10"
// there and format 1 here. They part when no flag matches, where the label falls back to 16 and
// this returns -1.
int HighRawFormat(uint64_t flags) {
  constexpr struct {
    uint64_t flag;
    int format;
  } kHighRaw[] = {{0x1000ull, 1}, {0x80000000000000ull, 13}, {0x2000ull, 2},
                  {0x20000000000000ull, 12}, {0x4000ull, 3}, {0x8000ull, 4}};
  for (const auto& row : kHighRaw)
    if (flags & row.flag) return row.format;
  return -1;
}

}  // namespace pixel_format_group

namespace pxf = pixel_format_group;

namespace pixel_format_rows {

constexpr mode_group::ModeRadio kBitDepthRadios[] = {{pxf::kLow, 0}, {pxf::kHigh, 1}};
constexpr mode_group::ModeRadio kThreeWayRadios[] = {{pxf::kLow, 0}, {pxf::kHigh, 1}, {pxf::kHdr, 2}};

// The groups whose ranges or states follow the pixel format.
constexpr const char* kFormatDependants[] = {"CCameraBlackLevelDlg", "CCameraAbbRgbDlg", "CCameraAbbMonoDlg",
                                             "CCameraFfcDlg",        "CCameraDfcDlg",    "CCameraFpncDlg"};
// Told after a pixel format change but not after a bit depth change.
constexpr const char* kConversionGainDependants[] = {"CCameraCGDlg", "CCameraCGHMLDlg"};

// The formats the full list offers by model flag, in the list's order; a text of
// null is the bits text of `bits`, `packed` adds "(Packed)".
struct ListedFormat {
  uint64_t flag;
  int format;
  int bits;
  bool packed;
  const char* name;
};
constexpr ListedFormat kListedFormats[] = {
    {0x80000000ull, 0, 8, false, nullptr},        {0x1000ull, 1, 10, false, nullptr},
    {0x80000000000000ull, 13, 11, false, nullptr}, {0x2000ull, 2, 12, false, nullptr},
    {0x20000000000000ull, 12, 12, true, nullptr},  {0x4000ull, 3, 14, false, nullptr},
    {0x8000ull, 4, 16, false, nullptr},           {0x40000000ull, 8, 0, false, "RGB888"},
    {0x8000000ull, 5, 0, false, "YUV411"},        {0x10000000ull, 6, 0, false, "VUYY"},
    {0x20000000ull, 7, 0, false, "YUV444"},
};

// The capture formats depend on which side of this limit a format lies, not on its exact depth.
bool DeeperThan8(int32_t format) { return PixelFormatDepth(format) > 8; }

}  // namespace pixel_format_rows

using namespace pixel_format_rows;

// ---- shared ----

CameraCalls* CCameraPixelFormatBaseDlg::Served() const {
  return formatClass() == class_ ? Ostrel() : nullptr;
}

// The 0 returned without a camera is also the number of the 8-bit raw format, so this is called
// here after Served() has answered.
int32_t CCameraPixelFormatBaseDlg::ReadFormat() const {
  int32_t format = 0;
  if (CameraCalls* cam = Ostrel()) cam->get_Option(pxf::kOptionPixelFormat, &format);
  return format;
}

void CCameraPixelFormatBaseDlg::PostToDependants(bool conversionGain) const {
  const auto post = [this](const char* className) {
    CCameraBaseDlg* dlg = owner()->Dialog(className);
    // Posting defers the handler until events are next processed, and Qt then owns and deletes the
    // event. Groups without a window are passed over.
    if (dlg != nullptr && dlg->HasWindow()) QCoreApplication::postEvent(dlg, new QEvent(pxf::kPixelFormatChangedEvent));
  };
  for (const char* name : kFormatDependants) post(name);
  // Message 1130 to the frame-rate group in use.
  if (state().caps.Precise) owner()->RefreshFrameRate();
  if (conversionGain)
    for (const char* name : kConversionGainDependants) post(name);
}

// Refills the capture formats on each call, since option 6 switches between 8 bits and the high
// depth.
void CCameraPixelFormatBaseDlg::NotifyBitDepth() const {
  if (owner() == nullptr) return;
  PostToDependants(false);
  owner()->RefillCaptureFormats(true);
}

void CCameraPixelFormatBaseDlg::NotifyPixelFormat(bool depthClassChanged) const {
  if (owner() == nullptr) return;
  PostToDependants(true);
  owner()->RefillCaptureFormats(depthClassChanged);
}

void CCameraPixelFormatBaseDlg::PutFormat(int32_t format) const {
  CameraCalls* cam = Served();
  if (cam == nullptr) return;
  // Read before the write, or the comparison below would set the new format against itself. Going
  // from format 12 (12 bits) to 3 (14 bits) stays above 8 and reports false; from 3 to 0 reports
  // true.
  const int32_t old = ReadFormat();
  // A refused format still notifies: the dependants then read unchanged values.
  cam->put_Option(pxf::kOptionPixelFormat, format);
  NotifyPixelFormat(DeeperThan8(format) != DeeperThan8(old));
}

// ---- bit depth ----

CCameraBitDepthDlg::CCameraBitDepthDlg(const CameraPaneState* state)
    : CCameraPixelFormatBaseDlg(state, kBitDepthRadios, 1) {}

// Gives provisional labels until a camera supplies the real high depth. With an empty translation
// the buttons keep the texts they have.
void CCameraBitDepthDlg::InitControls() {
  if (xlate_qstring("ids_bits").isEmpty()) return;
  Control<QAbstractButton>(*this, pxf::kLow)->setText(pxf::BitsText(8));
  Control<QAbstractButton>(*this, pxf::kHigh)->setText(pxf::BitsText(16));
}

void CCameraBitDepthDlg::UpdateFromCamera() {
  CameraCalls* cam = Served();
  EnableRadios(cam != nullptr);
  if (cam == nullptr) return;
  Control<QAbstractButton>(*this, pxf::kHigh)->setText(pxf::HighDepthLabel(modelInfo().flag, true));
  int32_t depth = 0;
  cam->get_Option(pxf::kOptionBitDepth, &depth);
  // Folds a nonzero option value into 1, the value of the high radio.
  CheckValue(depth != 0 ? 1 : 0);
}

void CCameraBitDepthDlg::Choose(int32_t value) {
  CameraCalls* cam = Served();
  if (cam == nullptr) return;
  cam->put_Option(pxf::kOptionBitDepth, value);
  NotifyBitDepth();
}

// ---- RAW8, high raw depth or HDR ----

CCameraPixelFormat3Dlg::CCameraPixelFormat3Dlg(const CameraPaneState* state)
    : CCameraPixelFormatBaseDlg(state, kThreeWayRadios, 2) {}

void CCameraPixelFormat3Dlg::InitControls() {
  if (xlate_qstring("ids_bits").isEmpty()) return;
  Control<QAbstractButton>(*this, pxf::kLow)->setText(pxf::BitsText(8));
  Control<QAbstractButton>(*this, pxf::kHigh)->setText(pxf::BitsText(16));
}

void CCameraPixelFormat3Dlg::UpdateFromCamera() {
  CameraCalls* cam = Served();
  EnableRadios(cam != nullptr);
  if (cam == nullptr) return;
  Control<QAbstractButton>(*this, pxf::kHigh)->setText(pxf::HighDepthLabel(modelInfo().flag, false));
  uint32_t hdr = 0;
  cam->get_DevicePixelFormats(0, &hdr);
  const PixelFormatInfo* hdrInfo = FindPixelFormat(int(hdr));
  // The two-argument arg() fills both places in one pass, so a percent sign inside the first text
  // is not expanded by the second.
  Control<QAbstractButton>(*this, pxf::kHdr)
      ->setText(QStringLiteral("%1 (%2)").arg(pxf::BitsText(16),
                                              QLatin1String(hdrInfo != nullptr ? hdrInfo->name : "")));
  const int32_t format = ReadFormat();
  const PixelFormatInfo* info = FindPixelFormat(format);
  // A nonzero format that is not in the table, or is not HDR, checks the high radio.
  CheckValue(format == 0 ? 0 : info != nullptr && info->hdr ? 2 : 1);
}

void CCameraPixelFormat3Dlg::Choose(int32_t choice) {
  CameraCalls* cam = Served();
  if (cam == nullptr) return;
  if (choice == 0) {
    PutFormat(0);
  } else if (choice == 1) {
    const int format = pxf::HighRawFormat(modelInfo().flag);
    // With no high-depth flag the click writes nothing and sends no notice.
    if (format >= 0) PutFormat(format);
  } else {
    uint32_t hdr = 0;
    cam->get_DevicePixelFormats(0, &hdr);
    PutFormat(int32_t(hdr));
  }
}

// ---- every permitted format ----

CCameraPixelFormatDlg::CCameraPixelFormatDlg(const CameraPaneState* state)
    : CCameraPixelFormatBaseDlg(state, {}, 3) {
  AddAnchor(pxf::kList, kAnchorStretch);
}

void CCameraPixelFormatDlg::PrepareControls() {
  // Qt emits activated for a user's choice and not for setCurrentIndex, so Fill() can select the
  // current format without writing it back.
  connect(Control<QComboBox>(*this, pxf::kList), &QComboBox::activated, this, [this](int entry) { OnSelect(entry); });
}

// Must run only while Served() is not null, because the camera is used without a further test.
// Both callers check this first.
void CCameraPixelFormatDlg::Fill() const {
  CameraCalls* cam = Served();
  auto* list = Control<QComboBox>(*this, pxf::kList);
  const QSignalBlocker block(list);
  list->clear();
  // "checkepf" answers 0 for a format the current resolution excludes.
  const auto add = [&](const QString& text, int format) {
    // The format number travels as item data; OnSelect() and the findData() below depend on it,
    // since positions shift with the model.
    if (cam->query_Name("checkepf", nullptr, uint32_t(format)) != 0) list->addItem(text, format);
  };
  const uint64_t flags = modelInfo().flag;
  for (const ListedFormat& row : kListedFormats) {
    if ((flags & row.flag) == 0) continue;
    if (row.name != nullptr)
      add(QLatin1String(row.name), row.format);
    else if (row.packed)
      add(QStringLiteral("%1 (%2)").arg(pxf::BitsText(row.bits), xlate_qstring("ids_packed")), row.format);
    else
      add(pxf::BitsText(row.bits), row.format);
  }
  uint32_t count = 0;
  if (cam->get_DevicePixelFormats(-1, &count) < 0) count = 0;
  // The index is a signed byte whose -1 asks for the count.
  count = std::min<uint32_t>(count, 127);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t number = 0;
    // An index that fails is skipped and the rest are still listed.
    if (cam->get_DevicePixelFormats(int8_t(i), &number) < 0) continue;
    // A number outside the table names no format.
    const PixelFormatInfo* info = FindPixelFormat(int(number));
    if (info == nullptr) continue;
    add(info->hdr ? QStringLiteral("%1 (%2)").arg(pxf::BitsText(info->labelBits), QLatin1String(info->name))
                  : QString(QLatin1String(info->name)),
        info->number);
  }
  // findData() gives -1 when the current format is not listed, which leaves the box with no
  // selection.
  list->setCurrentIndex(list->findData(ReadFormat()));
}

void CCameraPixelFormatDlg::UpdateFromCamera() {
  const bool serves = Served() != nullptr;
  Control<QComboBox>(*this, pxf::kList)->setEnabled(serves);
  if (serves) Fill();
}

// The on/off argument is ignored, so setting and clearing the video-sized bit both refill the
// list, provided the camera reports per-resolution formats.
void CCameraPixelFormatDlg::OnActivityChanged(bool, uint32_t bits) {
  CameraCalls* cam = Served();
  if ((bits & kActivityVideoSized) == 0 || cam == nullptr) return;
  int32_t perResolution = 0;
  if (cam->query_Capability("isepf", &perResolution) >= 0 && perResolution == 1) Fill();
}

void CCameraPixelFormatDlg::OnSelect(int entry) {
  const QVariant data = Control<QComboBox>(*this, pxf::kList)->itemData(entry);
  // An entry outside the list yields an invalid QVariant and nothing is written.
  if (data.isValid()) PutFormat(data.toInt());
}

void RegisterPixelFormatDialogs(DialogRegistry& registry) {
  registry.Register("CCameraBitDepthDlg", [](const CameraPaneState* s) { return std::make_unique<CCameraBitDepthDlg>(s); });
  registry.Register("CCameraPixelFormat3Dlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraPixelFormat3Dlg>(s); });
  registry.Register("CCameraPixelFormatDlg",
                    [](const CameraPaneState* s) { return std::make_unique<CCameraPixelFormatDlg>(s); });
}

}  // namespace kestrix::camera
