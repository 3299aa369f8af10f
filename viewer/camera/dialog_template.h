// Camera dialog templates as data: per numeric template id its name in the language
// tables, its design size and one row per control at its design rectangle (96-DPI
// logical pixels). Building a template gives plain child widgets named by control id,
// so the language tables translate them and the anchor layout places them.
#pragma once

#include <cstdint>
#include <span>

#include <QWidget>

class QDialog;

namespace kestrix::camera {

enum class ControlKind : uint8_t {
  kLabel,
  kEdit,
  kButton,
  kDefaultButton,
  kCheck,
  kRadio,
  kGroup,
  kCombo,
  kSlider,
  kIpAddress,  // four decimal fields of 0..255
  kSpin,       // the arrow pair of a number field (CUpDownCtrl)
  kValueButton,  // a value shown as a label that is a button under the mouse
};

enum ControlStyle : uint32_t {
  kStyleNone = 0,
  kStyleRightAligned = 1,
  kStyleDigitsOnly = 2,
  kStyleFirstOfGroup = 4,  // starts a new radio group
  kStyleWordWrap = 8,      // a text of several lines
};

struct TemplateControl {
  int id;  // the control id; -1 for an unnamed static
  ControlKind kind;
  const char* text;  // a literal, or an "ids_" key of the string table
  int x, y, width, height;
  uint32_t style = kStyleNone;
};

struct DialogTemplate {
  int id;
  const char* name;  // the template name of the language tables
  int width, height;
  std::span<const TemplateControl> controls;
};

// The template of a numeric id, or null when none is known (a dialog that cannot be
// created).
const DialogTemplate* FindDialogTemplate(int id);

// Sizes `dialog` to the design size and creates its children.
void CreateFromTemplate(QWidget& dialog, const DialogTemplate& templ);

// A modal dialog from its template: fixed at the design size, translated by the
// template's name, OK (1) accepting and Cancel (2) rejecting it.
void BuildModalDialog(QDialog& dialog, int templateId);
// The same from a template that a dialog brings itself.
void BuildModalDialog(QDialog& dialog, const DialogTemplate& templ);

// The control `id` of a dialog as a `W`, or null.
QWidget* TemplateControlOf(const QWidget& dialog, int id);
template <class W>
W* Control(const QWidget& dialog, int id) {
  return qobject_cast<W*>(TemplateControlOf(dialog, id));
}

// Puts `replacement` (a child of `dialog`) in the place of the template's control
// `id`, under its id, and deletes the control it replaces; answers `replacement`.
QWidget* ReplaceTemplateControl(QWidget& dialog, int id, QWidget* replacement);
template <class W>
W* ReplaceControl(QWidget& dialog, int id, W* replacement) {
  ReplaceTemplateControl(dialog, id, replacement);
  return replacement;
}

// Template ids of the pane's own small dialogs.
inline constexpr int kTemplateAddress = 1134;
inline constexpr int kTemplateGigenet = 1734;
// The entry dialogs of the exposure and gain values.
inline constexpr int kTemplateExposureTime = 135;
inline constexpr int kTemplateExposureTimeSec = 1378;
inline constexpr int kTemplateExposureTimeFbsHis = 1374;
inline constexpr int kTemplateExposureTimeSam = 1648;
inline constexpr int kTemplateCameraPreview = 449;
inline constexpr int kTemplateGain = 1694;
inline constexpr int kTemplateAeOption = 1735;
// The exposure-and-gain group of an Ostrel camera.
inline constexpr int kTemplateCameraExposure = 125;
inline constexpr int kTemplateCameraExposureVarnix = 1736;
inline constexpr int kTemplateCameraExposureFamily = 501;
inline constexpr int kTemplateCameraExposureUvc = 1283;
// The correction groups.
inline constexpr int kTemplateCameraDfc = 1348;
inline constexpr int kTemplateCameraFfc = 1565;
inline constexpr int kTemplateCameraFpnc = 1744;
// The cooling and heater groups.
inline constexpr int kTemplateCameraCool = 1380;
inline constexpr int kTemplateCameraHeat = 282;

inline constexpr int kTemplateWbOption = 544;
// The white-balance groups.
inline constexpr int kTemplateCameraWb = 124, kTemplateCameraWbPl = 1358, kTemplateCameraWbHan = 1359;
inline constexpr int kTemplateCameraNetOnceWb = 1295, kTemplateCameraNetCheckWb = 1299;
inline constexpr int kTemplateCameraWbRgbGain = 1357;
inline constexpr int kTemplateCameraWbUvc = 1277;
inline constexpr int kTemplateCameraWbFbs = 1373, kTemplateCameraWbHis = 1607, kTemplateCameraWbSam = 1647;
inline constexpr int kTemplateCameraNetOnceGainWb = 1375, kTemplateCameraNetCheckGainWb = 1376;
// The colour-adjustment groups.
inline constexpr int kTemplateCameraHsb = 441;
inline constexpr int kTemplateCameraHsbUvc = 1286, kTemplateCameraHsbFbs = 502;
// The black-balance groups.
inline constexpr int kTemplateCameraAbbRgb = 549, kTemplateCameraAbbMono = 550;
// The light-source groups.
inline constexpr int kTemplateCameraLs = 443, kTemplateCameraLsUvc = 1281;
// The orientation groups.
inline constexpr int kTemplateCameraFlip = 444, kTemplateCameraRotate = 1560;
// The pseudo-colour group.
inline constexpr int kTemplateCameraPseudo = 1740;
// The mode groups: colour or grey, sampling, readout and conversion gain.
inline constexpr int kTemplateCameraMode = 445, kTemplateCameraModeFbs = 499, kTemplateCameraSample = 446;
inline constexpr int kTemplateCameraReadout = 1754;
inline constexpr int kTemplateCameraCg = 115, kTemplateCameraCgHdr = 1741, kTemplateCameraCgHml = 1742;
// The frame-rate groups: speed levels, the precise and the plain frame rate, overclock.
inline constexpr int kTemplateCameraSpeed = 126, kTemplateCameraPrecise = 1645, kTemplateCameraFramerate = 1767;
inline constexpr int kTemplateCameraOverclock = 570;
// The sensor-side correction groups.
inline constexpr int kTemplateCameraCds = 1765, kTemplateCameraDynamicDefect = 1727, kTemplateCameraHdr = 1728;
// The black-level, sharpening and noise-reduction groups.
inline constexpr int kTemplateCameraUsm = 1579, kTemplateCameraNr = 1695, kTemplateCameraBlackLevel = 1553;
// The bandwidth, light-source and codec groups.
inline constexpr int kTemplateCameraBps = 1269, kTemplateCameraLightSource = 1717, kTemplateCameraCodec = 1591;
// The digital and hardware binning groups.
inline constexpr int kTemplateCameraBin = 104;
// The pixel-format groups: bit depth, the three-way choice and the full list.
inline constexpr int kTemplateCameraBitDepth = 1370, kTemplateCameraPixelFormat3 = 1739, kTemplateCameraPixelFormat = 1563;

inline constexpr int kTemplateCameraHistogram = 127;
inline constexpr int kTemplateCameraMiscMicro = 1578, kTemplateCameraMiscAstro = 1292;
inline constexpr int kTemplateCameraMiscFbs = 503, kTemplateCameraMiscUvcNet = 1289;
inline constexpr int kTemplateCameraShutter = 1766;

}  // namespace kestrix::camera
