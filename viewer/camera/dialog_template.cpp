#include "dialog_template.h"

#include <algorithm>
#include <array>
#include <iterator>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QString>
#include <QWidget>

#include "ctrl_anchor_layout.h"
#include "exposure_button.h"
#include "up_down_control.h"
#include "xlate_qt.h"

namespace kestrix::camera {

namespace {

constexpr TemplateControl kAddressControls[] = {
    {-1, ControlKind::kLabel, "Address:", 7, 10, 60, 14},
    {1039, ControlKind::kEdit, "", 70, 7, 120, 20},
    {1, ControlKind::kDefaultButton, "OK", 52, 38, 66, 23},
    {2, ControlKind::kButton, "Cancel", 124, 38, 66, 23},
};

constexpr TemplateControl kGigenetControls[] = {
    {1197, ControlKind::kRadio, "Automatic (link-local) address", 10, 8, 220, 18, kStyleFirstOfGroup},
    {1207, ControlKind::kRadio, "Manual address", 10, 30, 220, 18},
    {-1, ControlKind::kLabel, "IP address:", 26, 56, 88, 14},
    {2003, ControlKind::kIpAddress, "", 114, 53, 120, 20},
    {-1, ControlKind::kLabel, "Subnet mask:", 26, 82, 88, 14},
    {2004, ControlKind::kIpAddress, "", 114, 79, 120, 20},
    {1, ControlKind::kDefaultButton, "OK", 92, 112, 66, 23},
    {2, ControlKind::kButton, "Cancel", 164, 112, 66, 23},
};

// The entry dialogs of exposure times and gains.
constexpr TemplateControl kExposureTimeControls[] = {
    {1039, ControlKind::kEdit, "", 10, 10, 110, 22, kStyleRightAligned},
    {1149, ControlKind::kSpin, "", 120, 10, 16, 22},
    {-1, ControlKind::kLabel, "ms", 142, 14, 30, 14},
    {1410, ControlKind::kLabel, "", 10, 40, 230, 14},
    {1, ControlKind::kDefaultButton, "OK", 102, 66, 66, 23},
    {2, ControlKind::kButton, "Cancel", 174, 66, 66, 23},
};

constexpr TemplateControl kExposureTimeSecControls[] = {
    {1434, ControlKind::kEdit, "", 10, 10, 60, 22, kStyleRightAligned},
    {1431, ControlKind::kSpin, "", 70, 10, 16, 22},
    {-1, ControlKind::kLabel, "s", 90, 14, 16, 14},
    {1039, ControlKind::kEdit, "", 108, 10, 60, 22, kStyleRightAligned},
    {1149, ControlKind::kSpin, "", 168, 10, 16, 22},
    {-1, ControlKind::kLabel, "ms", 188, 14, 20, 14},
    {1435, ControlKind::kEdit, "", 212, 10, 60, 22, kStyleRightAligned},
    {1154, ControlKind::kSpin, "", 272, 10, 16, 22},
    {-1, ControlKind::kLabel, "ids_us", 292, 14, 28, 14},
    {1410, ControlKind::kLabel, "", 10, 40, 310, 14},
    {1, ControlKind::kDefaultButton, "OK", 182, 66, 66, 23},
    {2, ControlKind::kButton, "Cancel", 254, 66, 66, 23},
};

constexpr TemplateControl kExposureTimeSamControls[] = {
    {1039, ControlKind::kEdit, "", 10, 10, 126, 22, kStyleRightAligned},
    {-1, ControlKind::kLabel, "ms", 142, 14, 30, 14},
    {1410, ControlKind::kLabel, "", 10, 40, 230, 14},
    {1, ControlKind::kDefaultButton, "OK", 102, 66, 66, 23},
    {2, ControlKind::kButton, "Cancel", 174, 66, 66, 23},
};

constexpr TemplateControl kGainControls[] = {
    {1039, ControlKind::kEdit, "", 10, 10, 110, 22, kStyleRightAligned},
    {1149, ControlKind::kSpin, "", 120, 10, 16, 22},
    {1410, ControlKind::kLabel, "", 10, 40, 230, 14},
    {1, ControlKind::kDefaultButton, "OK", 102, 66, 66, 23},
    {2, ControlKind::kButton, "Cancel", 174, 66, 66, 23},
};

// The exposure-and-gain group of an Ostrel camera.
constexpr TemplateControl kCameraExposureControls[] = {
    {1129, ControlKind::kCheck, "Auto Exposure", 8, 6, 200, 18},
    {1141, ControlKind::kLabel, "Exposure Target:", 8, 30, 110, 14},
    {1132, ControlKind::kSlider, "", 120, 28, 124, 20},
    {1139, ControlKind::kLabel, "", 246, 30, 34, 14, kStyleRightAligned},
    {1137, ControlKind::kSlider, "", 8, 54, 196, 20},
    {1144, ControlKind::kValueButton, "0", 206, 52, 74, 22},
    {1142, ControlKind::kSlider, "", 8, 80, 196, 20},
    {1157, ControlKind::kValueButton, "0", 206, 78, 74, 22},
    {1092, ControlKind::kButton, "Options...", 8, 108, 134, 23},
    {1316, ControlKind::kButton, "Defaults", 146, 108, 134, 23},
};

// The same group of a Varnix camera or an engine family device, without the options.
constexpr TemplateControl kCameraExposureNoOptionsControls[] = {
    {1129, ControlKind::kCheck, "Auto Exposure", 8, 6, 200, 18},
    {1141, ControlKind::kLabel, "Exposure Target:", 8, 30, 110, 14},
    {1132, ControlKind::kSlider, "", 120, 28, 124, 20},
    {1139, ControlKind::kLabel, "", 246, 30, 34, 14, kStyleRightAligned},
    {1137, ControlKind::kSlider, "", 8, 54, 196, 20},
    {1144, ControlKind::kValueButton, "0", 206, 52, 74, 22},
    {1142, ControlKind::kSlider, "", 8, 80, 196, 20},
    {1157, ControlKind::kValueButton, "0", 206, 78, 74, 22},
    {1316, ControlKind::kButton, "Defaults", 77, 108, 134, 23},
};

// The same group of a DirectShow-class device (or a Varnix camera of its variants):
// values as plain texts, and the low-light switch.
constexpr TemplateControl kCameraExposureUvcControls[] = {
    {1129, ControlKind::kCheck, "Auto Exposure", 8, 6, 130, 18},
    {1411, ControlKind::kCheck, "Low Light Compensation", 140, 6, 144, 18},
    {1137, ControlKind::kSlider, "", 8, 30, 196, 20},
    {1144, ControlKind::kLabel, "", 206, 32, 74, 14, kStyleRightAligned},
    {1142, ControlKind::kSlider, "", 8, 56, 196, 20},
    {1157, ControlKind::kLabel, "", 206, 58, 74, 14, kStyleRightAligned},
    {1316, ControlKind::kButton, "Defaults", 77, 84, 134, 23},
};

// The correction groups: dark field, flat field, fixed pattern.
constexpr TemplateControl kCameraDfcControls[] = {
    {1450, ControlKind::kCheck, "Enable", 8, 6, 134, 18},
    {1141, ControlKind::kLabel, "", 146, 8, 134, 14, kStyleRightAligned},
    {1092, ControlKind::kButton, "Capture", 8, 28, 134, 23},
    {1177, ControlKind::kLabel, "Quantity:", 150, 32, 70, 14},
    {1039, ControlKind::kEdit, "", 222, 28, 40, 22, kStyleDigitsOnly},
    {1149, ControlKind::kSpin, "", 262, 28, 18, 22},
    {1104, ControlKind::kLabel, "Cover the lens, push \"Capture\", then check \"Enable\".", 8, 56, 272, 42, kStyleWordWrap},
    {1101, ControlKind::kButton, "Import...", 8, 102, 134, 23},
    {1131, ControlKind::kButton, "Export...", 146, 102, 134, 23},
};
constexpr TemplateControl kCameraFfcControls[] = {
    {1494, ControlKind::kCheck, "Enable", 8, 6, 134, 18},
    {1141, ControlKind::kLabel, "", 146, 8, 134, 14, kStyleRightAligned},
    {1570, ControlKind::kButton, "Capture", 8, 28, 134, 23},
    {1177, ControlKind::kLabel, "Quantity:", 150, 32, 70, 14},
    {1039, ControlKind::kEdit, "", 222, 28, 40, 22, kStyleDigitsOnly},
    {1149, ControlKind::kSpin, "", 262, 28, 18, 22},
    {1104, ControlKind::kLabel, "Remove the samples from the field of view, click \"Capture\", then check \"Enable\".", 8, 56, 272, 42, kStyleWordWrap},
    {1101, ControlKind::kButton, "Import...", 8, 102, 134, 23},
    {1131, ControlKind::kButton, "Export...", 146, 102, 134, 23},
};
constexpr TemplateControl kCameraFpncControls[] = {
    {1745, ControlKind::kCheck, "Enable", 8, 6, 134, 18},
    {1141, ControlKind::kLabel, "", 146, 8, 134, 14, kStyleRightAligned},
    {1092, ControlKind::kButton, "Capture", 8, 28, 134, 23},
    {1177, ControlKind::kLabel, "Quantity:", 150, 32, 70, 14},
    {1039, ControlKind::kEdit, "", 222, 28, 40, 22, kStyleDigitsOnly},
    {1149, ControlKind::kSpin, "", 262, 28, 18, 22},
    {1101, ControlKind::kButton, "Import...", 8, 56, 134, 23},
    {1131, ControlKind::kButton, "Export...", 146, 56, 134, 23},
};

// The cooling and heater groups of a cooled camera.
// The target's caption has a row of its own: with its unit it is wider than the room
// left of the field and Apply at the pane's narrowest.
constexpr TemplateControl kCameraCoolControls[] = {
    {1141, ControlKind::kGroup, "TEC", 6, 4, 276, 114},
    {1215, ControlKind::kRadio, "On", 16, 22, 60, 18, kStyleFirstOfGroup},
    {1140, ControlKind::kRadio, "Off", 84, 22, 60, 18},
    {1182, ControlKind::kLabel, "Target Temperature:", 16, 46, 260, 14},
    {1039, ControlKind::kEdit, "", 168, 64, 56, 22, kStyleRightAligned},
    {1092, ControlKind::kButton, "Apply", 228, 64, 48, 22},
    {1190, ControlKind::kLabel, "Power:", 16, 94, 120, 14},
    {1184, ControlKind::kLabel, "", 168, 94, 56, 14, kStyleRightAligned},
    {1177, ControlKind::kGroup, "Fan", 6, 122, 276, 48},
    {-1, ControlKind::kLabel, "Off", 16, 144, 24, 14},
    {1409, ControlKind::kSlider, "", 42, 140, 196, 20},
    {1314, ControlKind::kLabel, "High", 242, 144, 34, 14},
};

constexpr TemplateControl kCameraHeatControls[] = {
    {-1, ControlKind::kLabel, "Off", 10, 12, 24, 14},
    {1409, ControlKind::kSlider, "", 36, 8, 208, 20},
    {1314, ControlKind::kLabel, "High", 248, 12, 34, 14},
};

constexpr TemplateControl kAeOptionControls[] = {
    {1145, ControlKind::kGroup, "Policy", 10, 6, 540, 70},
    {1197, ControlKind::kRadio, "", 22, 26, 226, 18, kStyleFirstOfGroup},
    {1207, ControlKind::kRadio, "", 252, 26, 294, 18},
    {1206, ControlKind::kRadio, "", 22, 50, 226, 18},
    {1029, ControlKind::kRadio, "", 252, 50, 294, 18},
    {-1, ControlKind::kGroup, "Peak mode of brightness calculation method", 10, 82, 540, 88},
    {1221, ControlKind::kRadio, "Enable", 22, 104, 100, 18, kStyleFirstOfGroup},
    {1209, ControlKind::kRadio, "Disable", 130, 104, 100, 18},
    {-1, ControlKind::kLabel, "Percent:", 282, 106, 70, 14},
    {1057, ControlKind::kEdit, "", 356, 102, 50, 22, kStyleDigitsOnly},
    {1353, ControlKind::kSpin, "", 406, 102, 16, 22},
    {1186, ControlKind::kLabel, "", 22, 130, 520, 34, kStyleWordWrap},
    {1336, ControlKind::kGroup, "Range", 10, 176, 540, 104},
    {1055, ControlKind::kLabel, "Maximum Exposure Time:", 22, 200, 190, 14},
    {1039, ControlKind::kEdit, "", 216, 196, 60, 22, kStyleDigitsOnly},
    {1149, ControlKind::kSpin, "", 276, 196, 16, 22},
    {1141, ControlKind::kLabel, "", 298, 200, 248, 14},
    {1327, ControlKind::kLabel, "Maximum Gain:", 22, 226, 190, 14},
    {1041, ControlKind::kEdit, "", 216, 222, 60, 22, kStyleDigitsOnly},
    {1167, ControlKind::kSpin, "", 276, 222, 16, 22},
    {1177, ControlKind::kLabel, "", 298, 226, 248, 14},
    {-1, ControlKind::kLabel, "Threshold:", 22, 252, 190, 14},
    {1050, ControlKind::kEdit, "", 216, 248, 60, 22, kStyleDigitsOnly},
    {1448, ControlKind::kSpin, "", 276, 248, 16, 22},
    {1182, ControlKind::kLabel, "", 298, 252, 248, 14},
    {1092, ControlKind::kButton, "Defaults", 10, 292, 80, 23},
    {1, ControlKind::kDefaultButton, "OK", 412, 292, 66, 23},
    {2, ControlKind::kButton, "Cancel", 484, 292, 66, 23},
};

// The capture-and-resolution group: Snap and Record, the live and still sizes and the
// capture format.
constexpr TemplateControl kCameraPreviewControls[] = {
    {1092, ControlKind::kButton, "Snap", 8, 6, 134, 30},
    {1101, ControlKind::kButton, "Record", 146, 6, 134, 30},
    {-1, ControlKind::kLabel, "Live:", 8, 48, 50, 14},
    {1143, ControlKind::kCombo, "", 60, 44, 220, 22},
    {-1, ControlKind::kLabel, "Snap:", 8, 74, 50, 14},
    {1147, ControlKind::kCombo, "", 60, 70, 220, 22},
    {-1, ControlKind::kLabel, "Format:", 8, 100, 50, 14},
    {1152, ControlKind::kCombo, "", 60, 96, 220, 22},
};

constexpr TemplateControl kWbOptionControls[] = {
    {-1, ControlKind::kGroup, "Continuous mode", 10, 6, 240, 58},
    {-1, ControlKind::kLabel, "Time interval:", 22, 32, 96, 14},
    {1039, ControlKind::kEdit, "", 122, 28, 70, 22, kStyleDigitsOnly},
    {1149, ControlKind::kSpin, "", 192, 28, 16, 22},
    {-1, ControlKind::kLabel, "ms", 214, 32, 30, 14},
    {1, ControlKind::kDefaultButton, "OK", 112, 74, 66, 23},
    {2, ControlKind::kButton, "Cancel", 184, 74, 66, 23},
};

// The white-balance groups: temperature and tint (with the continuous mode, or a
// Varnix camera's one-shot button or automatic switch) and the three gains. The three
// temperature-and-tint templates of Ostrel cameras differ only in the help text's
// height (Polish and Chinese texts wrap otherwise).
#define KX_WB_TEMPTINT_CONTROLS(helpHeight)                                                              \
  {1059, ControlKind::kCheck, "Continuous mode", 8, 6, 272, 18},                                          \
      {1161, ControlKind::kLabel, "Color Temperature:", 8, 30, 200, 14},                                  \
      {1170, ControlKind::kSlider, "", 8, 46, 226, 20},                                                    \
      {1180, ControlKind::kLabel, "6503", 236, 48, 44, 14, kStyleRightAligned},                            \
      {1173, ControlKind::kLabel, "Tint:", 8, 72, 200, 14},                                                \
      {1183, ControlKind::kSlider, "", 8, 88, 226, 20},                                                    \
      {1188, ControlKind::kLabel, "1000", 236, 90, 44, 14, kStyleRightAligned},                            \
      {1138, ControlKind::kLabel,                                                                          \
       "Move the red rectangle onto a pure white or grey object and click Once to set the white balance "  \
       "for the video that follows.",                                                                      \
       8, 114, 272, helpHeight, kStyleWordWrap},                                                           \
      {1158, ControlKind::kButton, "Once", 8, 118 + (helpHeight), 88, 23},                                 \
      {1164, ControlKind::kButton, "Defaults", 100, 118 + (helpHeight), 88, 23},                           \
      {1092, ControlKind::kButton, "Options...", 192, 118 + (helpHeight), 88, 23},
constexpr TemplateControl kCameraWbControls[] = {KX_WB_TEMPTINT_CONTROLS(62)};
constexpr TemplateControl kCameraWbPlControls[] = {KX_WB_TEMPTINT_CONTROLS(76)};
constexpr TemplateControl kCameraWbHanControls[] = {KX_WB_TEMPTINT_CONTROLS(46)};
#undef KX_WB_TEMPTINT_CONTROLS

constexpr TemplateControl kCameraNetOnceWbControls[] = {
    {1161, ControlKind::kLabel, "Color Temperature:", 8, 6, 200, 14},
    {1170, ControlKind::kSlider, "", 8, 22, 226, 20},
    {1180, ControlKind::kLabel, "", 236, 24, 44, 14, kStyleRightAligned},
    {1173, ControlKind::kLabel, "Tint:", 8, 48, 200, 14},
    {1183, ControlKind::kSlider, "", 8, 64, 226, 20},
    {1188, ControlKind::kLabel, "", 236, 66, 44, 14, kStyleRightAligned},
    {1158, ControlKind::kButton, "White Balance", 8, 94, 134, 23},
    {1164, ControlKind::kButton, "Defaults", 146, 94, 134, 23},
};

constexpr TemplateControl kCameraNetCheckWbControls[] = {
    {1347, ControlKind::kCheck, "Auto White Balance", 8, 6, 272, 18},
    {1161, ControlKind::kLabel, "Color Temperature:", 8, 30, 200, 14},
    {1170, ControlKind::kSlider, "", 8, 46, 226, 20},
    {1180, ControlKind::kLabel, "", 236, 48, 44, 14, kStyleRightAligned},
    {1173, ControlKind::kLabel, "Tint:", 8, 72, 200, 14},
    {1183, ControlKind::kSlider, "", 8, 88, 226, 20},
    {1188, ControlKind::kLabel, "", 236, 90, 44, 14, kStyleRightAligned},
    {1164, ControlKind::kButton, "Defaults", 77, 118, 134, 23},
};

constexpr TemplateControl kCameraWbRgbGainControls[] = {
    {1059, ControlKind::kCheck, "Continuous mode", 8, 6, 272, 18},
    {1459, ControlKind::kLabel, "Red:", 8, 32, 44, 14},
    {1451, ControlKind::kSlider, "", 54, 30, 182, 20},
    {1454, ControlKind::kLabel, "0", 238, 32, 42, 14, kStyleRightAligned},
    {1457, ControlKind::kLabel, "Green:", 8, 58, 44, 14},
    {1452, ControlKind::kSlider, "", 54, 56, 182, 20},
    {1455, ControlKind::kLabel, "0", 238, 58, 42, 14, kStyleRightAligned},
    {1458, ControlKind::kLabel, "Blue:", 8, 84, 44, 14},
    {1453, ControlKind::kSlider, "", 54, 82, 182, 20},
    {1456, ControlKind::kLabel, "0", 238, 84, 42, 14, kStyleRightAligned},
    {1158, ControlKind::kButton, "Once", 8, 112, 88, 23},
    {1164, ControlKind::kButton, "Defaults", 100, 112, 88, 23},
    {1092, ControlKind::kButton, "Options...", 192, 112, 88, 23},
};

// The colour-adjustment group: hue, saturation, brightness, contrast and gamma.
constexpr TemplateControl kCameraHsbControls[] = {
    {1390, ControlKind::kLabel, "Hue:", 8, 8, 76, 14},
    {1388, ControlKind::kSlider, "", 86, 6, 150, 20},
    {1391, ControlKind::kLabel, "0", 238, 8, 42, 14, kStyleRightAligned},
    {1109, ControlKind::kLabel, "Saturation:", 8, 34, 76, 14},
    {1227, ControlKind::kSlider, "", 86, 32, 150, 20},
    {1211, ControlKind::kLabel, "128", 238, 34, 42, 14, kStyleRightAligned},
    {1392, ControlKind::kLabel, "Brightness:", 8, 60, 76, 14},
    {1389, ControlKind::kSlider, "", 86, 58, 150, 20},
    {1393, ControlKind::kLabel, "0", 238, 60, 42, 14, kStyleRightAligned},
    {1198, ControlKind::kLabel, "Contrast:", 8, 86, 76, 14},
    {1223, ControlKind::kSlider, "", 86, 84, 150, 20},
    {1208, ControlKind::kLabel, "0", 238, 86, 42, 14, kStyleRightAligned},
    {1193, ControlKind::kLabel, "Gamma:", 8, 112, 76, 14},
    {1217, ControlKind::kSlider, "", 86, 110, 150, 20},
    {1203, ControlKind::kLabel, "1.00", 238, 112, 42, 14, kStyleRightAligned},
    {1024, ControlKind::kButton, "Defaults", 77, 138, 134, 23},
};

// The device colour-adjustment groups: the same five rows with gamma as an integer,
// and the FBS family's saturation, contrast and gamma.
constexpr auto kCameraHsbUvcControls = [] {
  std::array<TemplateControl, std::size(kCameraHsbControls)> rows{};
  std::copy(std::begin(kCameraHsbControls), std::end(kCameraHsbControls), rows.begin());
  for (TemplateControl& row : rows)
    if (row.id == 1203) row.text = "100";
  return rows;
}();
constexpr TemplateControl kCameraHsbFbsControls[] = {
    {1109, ControlKind::kLabel, "Saturation:", 8, 8, 76, 14},
    {1227, ControlKind::kSlider, "", 86, 6, 150, 20},
    {1211, ControlKind::kLabel, "8", 238, 8, 42, 14, kStyleRightAligned},
    {1198, ControlKind::kLabel, "Contrast:", 8, 34, 76, 14},
    {1223, ControlKind::kSlider, "", 86, 32, 150, 20},
    {1208, ControlKind::kLabel, "8", 238, 34, 42, 14, kStyleRightAligned},
    {1193, ControlKind::kLabel, "Gamma:", 8, 60, 76, 14},
    {1217, ControlKind::kSlider, "", 86, 58, 150, 20},
    {1203, ControlKind::kLabel, "32", 238, 60, 42, 14, kStyleRightAligned},
    {1024, ControlKind::kButton, "Defaults", 77, 86, 134, 23},
};

// The black-balance groups: three offsets of a colour camera, one of a monochrome one.
constexpr TemplateControl kCameraAbbRgbControls[] = {
    {1459, ControlKind::kLabel, "Red:", 8, 8, 44, 14},
    {1451, ControlKind::kSlider, "", 54, 6, 182, 20},
    {1454, ControlKind::kLabel, "0", 238, 8, 42, 14, kStyleRightAligned},
    {1457, ControlKind::kLabel, "Green:", 8, 34, 44, 14},
    {1452, ControlKind::kSlider, "", 54, 32, 182, 20},
    {1455, ControlKind::kLabel, "0", 238, 34, 42, 14, kStyleRightAligned},
    {1458, ControlKind::kLabel, "Blue:", 8, 60, 44, 14},
    {1453, ControlKind::kSlider, "", 54, 58, 182, 20},
    {1456, ControlKind::kLabel, "0", 238, 60, 42, 14, kStyleRightAligned},
    {1566, ControlKind::kButton, "Black Balance", 8, 88, 134, 23},
    {1568, ControlKind::kButton, "Defaults", 146, 88, 134, 23},
};
constexpr TemplateControl kCameraAbbMonoControls[] = {
    {1457, ControlKind::kLabel, "Value:", 8, 8, 44, 14},
    {1452, ControlKind::kSlider, "", 54, 6, 182, 20},
    {1455, ControlKind::kLabel, "0", 238, 8, 42, 14, kStyleRightAligned},
    {1566, ControlKind::kButton, "Black Balance", 8, 36, 134, 23},
    {1568, ControlKind::kButton, "Defaults", 146, 36, 134, 23},
};

// The light-source groups: the three frequencies, with the explanation for Ostrel
// cameras.
#define KX_LS_RADIOS                                                                    \
  {1124, ControlKind::kRadio, "AC (50 Hz)", 8, 6, 90, 18, kStyleFirstOfGroup},           \
      {1127, ControlKind::kRadio, "AC (60 Hz)", 100, 6, 90, 18}, {1121, ControlKind::kRadio, "DC", 192, 6, 88, 18},
// The explanation runs to nine lines at the pane's narrowest: its label holds them all.
constexpr TemplateControl kCameraLsControls[] = {KX_LS_RADIOS{1104, ControlKind::kLabel, "", 8, 30, 272, 152,
                                                              kStyleWordWrap}};
constexpr TemplateControl kCameraLsUvcControls[] = {KX_LS_RADIOS};
#undef KX_LS_RADIOS

// The orientation groups: two flips, four angles (texts set by the dialog).
constexpr TemplateControl kCameraFlipControls[] = {
    {1396, ControlKind::kCheck, "Horizontal", 8, 6, 130, 18},
    {1398, ControlKind::kCheck, "Vertical", 150, 6, 130, 18},
};
constexpr TemplateControl kCameraRotateControls[] = {
    {1197, ControlKind::kRadio, "0", 8, 6, 64, 18, kStyleFirstOfGroup},
    {1207, ControlKind::kRadio, "90", 76, 6, 64, 18},
    {1206, ControlKind::kRadio, "180", 144, 6, 64, 18},
    {1029, ControlKind::kRadio, "270", 212, 6, 68, 18},
};

// The pseudo-colour group: the table, the ramp's two colours and a strip of the table
// (the colour buttons and the strip take the places of 1349, 1397 and 1333).
constexpr TemplateControl kCameraPseudoControls[] = {
    {-1, ControlKind::kLabel, "Color Table:", 8, 8, 80, 14},
    {1143, ControlKind::kCombo, "", 92, 4, 188, 22},
    {-1, ControlKind::kLabel, "Start Color:", 8, 34, 80, 14},
    {1349, ControlKind::kButton, "", 92, 30, 188, 23},
    {-1, ControlKind::kLabel, "End Color:", 8, 60, 80, 14},
    {1397, ControlKind::kButton, "", 92, 56, 188, 23},
    {1333, ControlKind::kLabel, "", 8, 86, 272, 20},
};
// The mode groups: radios stacked at the left, one per mode.
#define KX_RADIO(id, text, row, first) {id, ControlKind::kRadio, text, 8, 6 + 24 * (row), 200, 18, first}
constexpr TemplateControl kCameraModeControls[] = {KX_RADIO(1016, "Color", 0, kStyleFirstOfGroup),
                                                   KX_RADIO(1018, "Gray", 1, kStyleNone)};
constexpr TemplateControl kCameraModeFbsControls[] = {KX_RADIO(1016, "Color", 0, kStyleFirstOfGroup),
                                                      KX_RADIO(1018, "Gray", 1, kStyleNone),
                                                      KX_RADIO(1023, "Negative", 2, kStyleNone)};
constexpr TemplateControl kCameraSampleControls[] = {KX_RADIO(1394, "Bin", 0, kStyleFirstOfGroup),
                                                     KX_RADIO(1395, "Skip", 1, kStyleNone)};
constexpr TemplateControl kCameraReadoutControls[] = {KX_RADIO(1394, "IWR", 0, kStyleFirstOfGroup),
                                                      KX_RADIO(1395, "ITR", 1, kStyleNone)};
constexpr TemplateControl kCameraCgControls[] = {KX_RADIO(1562, "HCG", 0, kStyleFirstOfGroup),
                                                 KX_RADIO(1564, "LCG", 1, kStyleNone)};
constexpr TemplateControl kCameraCgHdrControls[] = {KX_RADIO(1562, "HCG", 0, kStyleFirstOfGroup),
                                                    KX_RADIO(1564, "LCG", 1, kStyleNone),
                                                    KX_RADIO(1594, "HDR", 2, kStyleNone)};
constexpr TemplateControl kCameraCgHmlControls[] = {KX_RADIO(1562, "HCG", 0, kStyleFirstOfGroup),
                                                    KX_RADIO(2006, "MCG", 1, kStyleNone),
                                                    KX_RADIO(1564, "LCG", 2, kStyleNone)};
#undef KX_RADIO

// The frame-rate groups.
#define KX_SPEED_HELP(y) {1104, ControlKind::kLabel, "Move the slider to the right to ensure that the camera plays live video at the fastest frame rate that the computer supports. If live video fails to display, move the slider to the left to decrease the frame rate.", 8, y, 272, 76, kStyleWordWrap}
#define KX_FRAME_RATE_ROWS                                                       \
  {-1, ControlKind::kLabel, "Frame Rate:", 8, 6, 80, 14},                        \
      {1141, ControlKind::kLabel, "", 100, 6, 80, 14},                           \
      {1182, ControlKind::kLabel, "", 188, 6, 92, 14, kStyleRightAligned},       \
      {1409, ControlKind::kSlider, "", 8, 22, 272, 22}
constexpr TemplateControl kCameraSpeedControls[] = {
    {-1, ControlKind::kLabel, "Low", 8, 8, 30, 14}, {1409, ControlKind::kSlider, "", 40, 4, 200, 22},
    {1314, ControlKind::kLabel, "High", 248, 8, 32, 14}, KX_SPEED_HELP(32)};
constexpr TemplateControl kCameraPreciseControls[] = {
    KX_FRAME_RATE_ROWS,
    {-1, ControlKind::kLabel, "Bandwidth:", 8, 50, 80, 14},
    {1177, ControlKind::kLabel, "", 100, 50, 80, 14},
    {1145, ControlKind::kLabel, "100%", 236, 50, 44, 14, kStyleRightAligned},
    {1646, ControlKind::kSlider, "", 8, 66, 272, 22},
    KX_SPEED_HELP(94)};
constexpr TemplateControl kCameraFramerateControls[] = {KX_FRAME_RATE_ROWS, KX_SPEED_HELP(50)};
constexpr TemplateControl kCameraOverclockControls[] = {{1409, ControlKind::kSlider, "", 8, 6, 232, 22},
                                                        {1314, ControlKind::kLabel, "High", 248, 10, 32, 14}};
#undef KX_FRAME_RATE_ROWS
#undef KX_SPEED_HELP

// The correlated double sampling level, the defect correction's thresholds and the
// HDR merge's coefficients.
constexpr TemplateControl kCameraCdsControls[] = {
    {1409, ControlKind::kSlider, "", 8, 6, 272, 20},
    {1141, ControlKind::kLabel, "", 8, 28, 110, 14},
    {1552, ControlKind::kLabel, "0", 120, 28, 48, 14},
    {1698, ControlKind::kLabel, "", 230, 28, 50, 14, kStyleRightAligned},
    {1092, ControlKind::kButton, "Disable", 8, 46, 134, 23},
    {1101, ControlKind::kButton, "Defaults", 146, 46, 134, 23},
};

constexpr TemplateControl kCameraDynamicDefectControls[] = {
    {-1, ControlKind::kLabel, "Dead:", 8, 8, 40, 14},
    {1409, ControlKind::kSlider, "", 50, 6, 190, 20},
    {1141, ControlKind::kLabel, "", 242, 8, 38, 14, kStyleRightAligned},
    {-1, ControlKind::kLabel, "Hot:", 8, 32, 40, 14},
    {1646, ControlKind::kSlider, "", 50, 30, 190, 20},
    {1177, ControlKind::kLabel, "", 242, 32, 38, 14, kStyleRightAligned},
    {1092, ControlKind::kButton, "Disable", 8, 56, 134, 23},
    {1101, ControlKind::kButton, "Defaults", 146, 56, 134, 23},
};

constexpr TemplateControl kCameraHdrControls[] = {
    {-1, ControlKind::kLabel, "K:", 8, 8, 66, 14},
    {1409, ControlKind::kSlider, "", 76, 6, 160, 20},
    {1141, ControlKind::kLabel, "", 238, 8, 42, 14, kStyleRightAligned},
    {-1, ControlKind::kLabel, "B:", 8, 32, 66, 14},
    {1646, ControlKind::kSlider, "", 76, 30, 160, 20},
    {1177, ControlKind::kLabel, "", 238, 32, 42, 14, kStyleRightAligned},
    {-1, ControlKind::kLabel, "Threshold:", 8, 56, 66, 14},
    {1729, ControlKind::kSlider, "", 76, 54, 160, 20},
    {1182, ControlKind::kLabel, "", 238, 56, 42, 14, kStyleRightAligned},
    {1092, ControlKind::kButton, "Defaults", 111, 80, 66, 23},
};
// The sharpening and noise-reduction groups.
#define KX_USM_ROW(y, label, slider, text)                                 \
  {-1, ControlKind::kLabel, label, 8, y, 80, 14}, {slider, ControlKind::kSlider, "", 88, y - 4, 150, 22}, \
      {text, ControlKind::kLabel, "", 244, y, 36, 14, kStyleRightAligned}
constexpr TemplateControl kCameraUsmControls[] = {KX_USM_ROW(8, "Strength:", 1409, 1141),
                                                  KX_USM_ROW(34, "Radius:", 1646, 1177),
                                                  KX_USM_ROW(60, "Threshold:", 1729, 1182),
                                                  {1352, ControlKind::kButton, "Defaults", 111, 82, 66, 23}};
#undef KX_USM_ROW
constexpr TemplateControl kCameraNrControls[] = {{1552, ControlKind::kLabel, "", 100, 6, 88, 14},
                                                 {1409, ControlKind::kSlider, "", 8, 22, 272, 22},
                                                 {1141, ControlKind::kLabel, "", 8, 48, 120, 14},
                                                 {1698, ControlKind::kLabel, "100", 200, 48, 80, 14, kStyleRightAligned}};

// The histogram with its level edits.
constexpr TemplateControl kCameraHistogramControls[] = {
    {1060, ControlKind::kLabel, "", 8, 6, 272, 110},
    {1106, ControlKind::kCombo, "", 8, 122, 134, 22},
    {1141, ControlKind::kLabel, "Left:", 150, 126, 44, 14, kStyleRightAligned},
    {1039, ControlKind::kEdit, "0", 198, 122, 56, 22, kStyleDigitsOnly},
    {1149, ControlKind::kSpin, "", 256, 122, 24, 22},
    {1072, ControlKind::kCombo, "", 8, 148, 134, 22},
    {1177, ControlKind::kLabel, "Right:", 150, 152, 44, 14, kStyleRightAligned},
    {1041, ControlKind::kEdit, "255", 198, 148, 56, 22, kStyleDigitsOnly},
    {1167, ControlKind::kSpin, "", 256, 148, 24, 22},
    {1053, ControlKind::kCombo, "", 8, 174, 134, 22},
};
// The black level in the pixel format's scale, from 0 to the most of that scale.
constexpr TemplateControl kCameraBlackLevelControls[] = {{1552, ControlKind::kLabel, "", 100, 6, 88, 14},
                                                         {1409, ControlKind::kSlider, "", 8, 22, 272, 22},
                                                         {-1, ControlKind::kLabel, "0", 8, 48, 60, 14},
                                                         {1698, ControlKind::kLabel, "31", 200, 48, 80, 14, kStyleRightAligned}};
// The binning groups: the method and the factor (digital) or the sensor's value.
constexpr TemplateControl kCameraBinControls[] = {
    {-1, ControlKind::kLabel, "Method:", 8, 8, 60, 14},
    {1143, ControlKind::kCombo, "", 72, 4, 208, 22},
    {-1, ControlKind::kLabel, "Number:", 8, 36, 60, 14},
    {1147, ControlKind::kCombo, "", 72, 32, 208, 22},
};
// The bandwidth, light-source and codec groups.
constexpr TemplateControl kCameraBpsControls[] = {
    {1576, ControlKind::kLabel, "", 200, 6, 80, 14, kStyleRightAligned},
    {1409, ControlKind::kSlider, "", 8, 22, 272, 22},
    {1337, ControlKind::kLabel, "", 8, 48, 100, 14},
    {1341, ControlKind::kLabel, "", 180, 48, 100, 14, kStyleRightAligned},
    {1344, ControlKind::kButton, "Defaults", 111, 66, 66, 23},
};
constexpr TemplateControl kCameraLightSourceControls[] = {
    {1576, ControlKind::kLabel, "", 200, 6, 80, 14, kStyleRightAligned},
    {1409, ControlKind::kSlider, "", 8, 22, 272, 22},
    {1337, ControlKind::kLabel, "Off", 8, 48, 100, 14},
    {1341, ControlKind::kLabel, "High", 180, 48, 100, 14, kStyleRightAligned},
};
constexpr TemplateControl kCameraCodecControls[] = {
    {1143, ControlKind::kCombo, "", 8, 4, 272, 22},
    {1352, ControlKind::kButton, "Defaults", 111, 32, 66, 23},
};
// The pixel-format groups: the two depths, the three-way choice, the list.
constexpr TemplateControl kCameraBitDepthControls[] = {
    {1442, ControlKind::kRadio, "8 Bits", 8, 6, 130, 18, kStyleFirstOfGroup},
    {1443, ControlKind::kRadio, "16 Bits", 146, 6, 134, 18},
};
constexpr TemplateControl kCameraPixelFormat3Controls[] = {
    {1442, ControlKind::kRadio, "RAW8", 8, 6, 272, 18, kStyleFirstOfGroup},
    {1443, ControlKind::kRadio, "RAW16", 8, 30, 272, 18},
    {1594, ControlKind::kRadio, "HDR", 8, 54, 272, 18},
};
constexpr TemplateControl kCameraPixelFormatControls[] = {{1143, ControlKind::kCombo, "", 8, 4, 272, 22}};

// The picture options of Ostrel cameras: the standard form and the astronomy form.
#define KX_MISC_LIST_ROW(label, labelText, list, y) \
  {label, ControlKind::kLabel, labelText, 8, y + 4, 90, 14}, {list, ControlKind::kCombo, "", 100, y, 180, 22},
constexpr TemplateControl kCameraMiscMicroControls[] = {
    {1351, ControlKind::kCheck, "Negative", 8, 6, 272, 18},
    {1354, ControlKind::kCheck, "Low Noise", 8, 28, 272, 18},
    {1382, ControlKind::kCheck, "Low Power Consumption", 8, 50, 272, 18},
    KX_MISC_LIST_ROW(1148, "Debayer:", 1147, 72) KX_MISC_LIST_ROW(1144, "Tone Mapping:", 1143, 98)
    KX_MISC_LIST_ROW(1153, "Tail Light:", 1152, 124)
    {1352, ControlKind::kButton, "Defaults", 77, 152, 134, 23},
};
constexpr TemplateControl kCameraMiscAstroControls[] = {
    {1351, ControlKind::kCheck, "Negative", 8, 6, 272, 18},
    {1354, ControlKind::kCheck, "Low Noise", 8, 28, 272, 18},
    {1382, ControlKind::kCheck, "Low Power Consumption", 8, 50, 272, 18},
    {1355, ControlKind::kCheck, "High Fullwell Capacity", 8, 72, 272, 18},
    KX_MISC_LIST_ROW(1148, "Debayer:", 1147, 98) KX_MISC_LIST_ROW(1153, "Tail Light:", 1152, 124)
    {1352, ControlKind::kButton, "Defaults", 77, 152, 134, 23},
};
#undef KX_MISC_LIST_ROW
// Sharpness and denoise of other cameras (with the negative picture in the second).
#define KX_MISC_SLIDER_ROWS                                                              \
  {1444, ControlKind::kLabel, "Sharpness:", 8, 6, 150, 14},                             \
      {1235, ControlKind::kLabel, "0", 200, 6, 80, 14, kStyleRightAligned},             \
      {1233, ControlKind::kSlider, "", 8, 22, 272, 22},                                 \
      {1331, ControlKind::kLabel, "Denoise:", 8, 50, 150, 14},                          \
      {1241, ControlKind::kLabel, "0", 200, 50, 80, 14, kStyleRightAligned},            \
      {1238, ControlKind::kSlider, "", 8, 66, 272, 22},
constexpr TemplateControl kCameraMiscFbsControls[] = {
    KX_MISC_SLIDER_ROWS{1352, ControlKind::kButton, "Defaults", 77, 96, 134, 23},
};
constexpr TemplateControl kCameraMiscUvcNetControls[] = {
    KX_MISC_SLIDER_ROWS{1351, ControlKind::kCheck, "Negative", 8, 96, 272, 18},
    {1352, ControlKind::kButton, "Defaults", 77, 120, 134, 23},
};
#undef KX_MISC_SLIDER_ROWS
// The shutter of Ostrel cameras.
constexpr TemplateControl kCameraShutterControls[] = {
    {1059, ControlKind::kCheck, "Anti Shutter Effect", 8, 6, 272, 18},
    {1154, ControlKind::kLabel, "Shutter Mode:", 8, 32, 120, 14}, {1152, ControlKind::kCombo, "", 130, 28, 150, 22},
    {1157, ControlKind::kLabel, "Mechanical Shutter:", 8, 58, 120, 14}, {1156, ControlKind::kCombo, "", 130, 54, 150, 22},
    {1352, ControlKind::kButton, "Defaults", 77, 82, 134, 23},
};

// The colour-temperature white balance of plain devices and temperature-only cameras.
constexpr TemplateControl kCameraWbUvcControls[] = {
    {1347, ControlKind::kCheck, "Auto White Balance", 8, 6, 272, 18},
    {1161, ControlKind::kLabel, "Color Temperature:", 8, 30, 200, 14},
    {1170, ControlKind::kSlider, "", 8, 46, 226, 20},
    {1180, ControlKind::kLabel, "6503", 236, 48, 44, 14, kStyleRightAligned},
    {1164, ControlKind::kButton, "Defaults", 77, 74, 134, 23},
};

// The white-balance groups of the engine's device families: the three modes over two
// gains (red, blue) or three.
#define KX_WB_MODE_RADIOS                                                                    \
  {1162, ControlKind::kRadio, "Global Auto", 8, 6, 104, 18, kStyleFirstOfGroup},              \
      {1461, ControlKind::kRadio, "Manual", 116, 6, 84, 18}, {1463, ControlKind::kRadio, "ROI", 204, 6, 76, 18},
#define KX_WB_GAIN_ROW(label, text, slider, value, y)                          \
  {label, ControlKind::kLabel, text, 8, (y) + 2, 44, 14},                      \
      {slider, ControlKind::kSlider, "", 54, y, 182, 20},                      \
      {value, ControlKind::kLabel, "0", 238, (y) + 2, 42, 14, kStyleRightAligned},
constexpr TemplateControl kCameraWbFbsControls[] = {
    KX_WB_MODE_RADIOS KX_WB_GAIN_ROW(1459, "Red:", 1451, 1454, 30) KX_WB_GAIN_ROW(1458, "Blue:", 1453, 1456, 56)
    {1158, ControlKind::kButton, "White Balance", 8, 84, 134, 23},
    {1164, ControlKind::kButton, "Defaults", 146, 84, 134, 23},
};
#define KX_WB_THREE_GAINS                                                                             \
  KX_WB_GAIN_ROW(1459, "Red:", 1451, 1454, 30) KX_WB_GAIN_ROW(1457, "Green:", 1452, 1455, 56)           \
      KX_WB_GAIN_ROW(1458, "Blue:", 1453, 1456, 82)
constexpr TemplateControl kCameraWbHisControls[] = {
    KX_WB_MODE_RADIOS KX_WB_THREE_GAINS
    {1164, ControlKind::kButton, "Defaults", 77, 110, 134, 23},
};
constexpr TemplateControl kCameraWbSamControls[] = {
    KX_WB_MODE_RADIOS KX_WB_THREE_GAINS
    {1158, ControlKind::kButton, "White Balance", 8, 110, 134, 23},
    {1164, ControlKind::kButton, "Defaults", 146, 110, 134, 23},
};
// The gain forms of Varnix cameras: the one-shot button or the automatic switch.
constexpr TemplateControl kCameraNetOnceGainWbControls[] = {
    KX_WB_GAIN_ROW(1459, "Red:", 1451, 1454, 6) KX_WB_GAIN_ROW(1457, "Green:", 1452, 1455, 32)
    KX_WB_GAIN_ROW(1458, "Blue:", 1453, 1456, 58)
    {1158, ControlKind::kButton, "White Balance", 8, 86, 134, 23},
    {1164, ControlKind::kButton, "Defaults", 146, 86, 134, 23},
};
constexpr TemplateControl kCameraNetCheckGainWbControls[] = {
    {1347, ControlKind::kCheck, "Auto White Balance", 8, 6, 272, 18},
    KX_WB_THREE_GAINS
    {1164, ControlKind::kButton, "Defaults", 77, 110, 134, 23},
};
#undef KX_WB_THREE_GAINS
#undef KX_WB_GAIN_ROW
#undef KX_WB_MODE_RADIOS

constexpr DialogTemplate kTemplates[] = {
    {kTemplateAddress, "IDD_ADDRESS", 200, 70, kAddressControls},
    {kTemplateGigenet, "IDD_GIGENET", 240, 144, kGigenetControls},
    {kTemplateExposureTime, "IDD_EXPOSURETIME", 250, 98, kExposureTimeControls},
    {kTemplateExposureTimeSec, "IDD_EXPOSURETIME", 330, 98, kExposureTimeSecControls},
    {kTemplateExposureTimeFbsHis, "IDD_EXPOSURETIME", 250, 98, kExposureTimeControls},
    {kTemplateExposureTimeSam, "IDD_EXPOSURETIME", 250, 98, kExposureTimeSamControls},
    {kTemplateGain, "IDD_GAIN", 250, 98, kGainControls},
    {kTemplateAeOption, "IDD_AEOPTION", 560, 324, kAeOptionControls},
    {kTemplateCameraExposure, "IDD_CAMERAEXPOSURE", 288, 138, kCameraExposureControls},
    {kTemplateCameraExposureVarnix, "IDD_CAMERAEXPOSURE", 288, 138, kCameraExposureNoOptionsControls},
    {kTemplateCameraExposureFamily, "IDD_CAMERAEXPOSURE", 288, 138, kCameraExposureNoOptionsControls},
    {kTemplateCameraExposureUvc, "IDD_CAMERAEXPOSURE", 288, 114, kCameraExposureUvcControls},
    {kTemplateCameraDfc, "IDD_CAMERADFC", 288, 132, kCameraDfcControls},
    {kTemplateCameraFfc, "IDD_CAMERAFFC", 288, 132, kCameraFfcControls},
    {kTemplateCameraFpnc, "IDD_CAMERAFPNC", 288, 86, kCameraFpncControls},
    {kTemplateCameraCool, "IDD_CAMERACOOL", 288, 176, kCameraCoolControls},
    {kTemplateCameraHeat, "IDD_CAMERACOOL", 288, 36, kCameraHeatControls},
    {kTemplateCameraPreview, "IDD_CAMERATRIGGER", 288, 124, kCameraPreviewControls},
    {kTemplateWbOption, "IDD_WBOPTION", 260, 107, kWbOptionControls},
    {kTemplateCameraWb, "IDD_CAMERAWB", 288, 209, kCameraWbControls},
    {kTemplateCameraWbPl, "IDD_CAMERAWB", 288, 223, kCameraWbPlControls},
    {kTemplateCameraWbHan, "IDD_CAMERAWB", 288, 193, kCameraWbHanControls},
    {kTemplateCameraNetOnceWb, "IDD_CAMERAWB", 288, 124, kCameraNetOnceWbControls},
    {kTemplateCameraNetCheckWb, "IDD_CAMERAWB", 288, 148, kCameraNetCheckWbControls},
    {kTemplateCameraWbRgbGain, "IDD_CAMERAWB", 288, 142, kCameraWbRgbGainControls},
    {kTemplateCameraHsb, "IDD_CAMERAHSB", 288, 168, kCameraHsbControls},
    {kTemplateCameraAbbRgb, "IDD_CAMERAABB", 288, 118, kCameraAbbRgbControls},
    {kTemplateCameraAbbMono, "IDD_CAMERAABB", 288, 66, kCameraAbbMonoControls},
    {kTemplateCameraLs, "IDD_CAMERALS", 288, 188, kCameraLsControls},
    {kTemplateCameraWbUvc, "IDD_CAMERAWB", 288, 104, kCameraWbUvcControls},
    {kTemplateCameraLsUvc, "IDD_CAMERALS", 288, 30, kCameraLsUvcControls},
    {kTemplateCameraHsbUvc, "IDD_CAMERAHSB", 288, 168, kCameraHsbUvcControls},
    {kTemplateCameraHsbFbs, "IDD_CAMERAHSB", 288, 116, kCameraHsbFbsControls},
    {kTemplateCameraWbFbs, "IDD_CAMERAWB", 288, 114, kCameraWbFbsControls},
    {kTemplateCameraWbHis, "IDD_CAMERAWB", 288, 140, kCameraWbHisControls},
    {kTemplateCameraWbSam, "IDD_CAMERAWB", 288, 140, kCameraWbSamControls},
    {kTemplateCameraNetOnceGainWb, "IDD_CAMERAWB", 288, 116, kCameraNetOnceGainWbControls},
    {kTemplateCameraNetCheckGainWb, "IDD_CAMERAWB", 288, 140, kCameraNetCheckGainWbControls},
    {kTemplateCameraFlip, "IDD_CAMERAFLIP", 288, 30, kCameraFlipControls},
    {kTemplateCameraRotate, "IDD_CAMERAROTATE", 288, 30, kCameraRotateControls},
    {kTemplateCameraPseudo, "IDD_PSEUDOCOLOR", 288, 114, kCameraPseudoControls},
    {kTemplateCameraMode, "IDD_CAMERAMODE", 288, 54, kCameraModeControls},
    {kTemplateCameraModeFbs, "IDD_CAMERAMODE", 288, 78, kCameraModeFbsControls},
    {kTemplateCameraSample, "IDD_CAMERASAMPLE", 288, 54, kCameraSampleControls},
    {kTemplateCameraReadout, "IDD_CAMERAREADOUT", 288, 54, kCameraReadoutControls},
    {kTemplateCameraCg, "IDD_CAMERACG", 288, 54, kCameraCgControls},
    {kTemplateCameraCgHdr, "IDD_CAMERACG", 288, 78, kCameraCgHdrControls},
    {kTemplateCameraCgHml, "IDD_CAMERACG", 288, 78, kCameraCgHmlControls},
    {kTemplateCameraSpeed, "IDD_CAMERASPEED", 288, 112, kCameraSpeedControls},
    {kTemplateCameraPrecise, "IDD_CAMERASPEED", 288, 174, kCameraPreciseControls},
    {kTemplateCameraFramerate, "IDD_CAMERASPEED", 288, 130, kCameraFramerateControls},
    {kTemplateCameraOverclock, "IDD_CAMERAOVERCLOCK", 288, 34, kCameraOverclockControls},
    {kTemplateCameraCds, "IDD_CAMERACDS", 288, 74, kCameraCdsControls},
    {kTemplateCameraDynamicDefect, "IDD_CAMERADYNAMIC_DEFECT", 288, 84, kCameraDynamicDefectControls},
    {kTemplateCameraHdr, "IDD_HDR", 288, 108, kCameraHdrControls},
    {kTemplateCameraUsm, "IDD_CAMERAUSM", 288, 112, kCameraUsmControls},
    {kTemplateCameraNr, "IDD_CAMERANR", 288, 68, kCameraNrControls},
    {kTemplateCameraHistogram, "IDD_CAMERAHISTOGRAM", 288, 202, kCameraHistogramControls},
    {kTemplateCameraBlackLevel, "IDD_CAMERABLACKLEVEL", 288, 68, kCameraBlackLevelControls},
    {kTemplateCameraBin, "IDD_CAMERABIN", 288, 60, kCameraBinControls},
    {kTemplateCameraBps, "IDD_CAMERASPEED", 288, 94, kCameraBpsControls},
    {kTemplateCameraLightSource, "IDD_CAMERALIGHTSOURCE", 288, 68, kCameraLightSourceControls},
    {kTemplateCameraCodec, "IDD_CAMERACODEC", 288, 60, kCameraCodecControls},
    {kTemplateCameraBitDepth, "IDD_CAMERABITDEPTH", 288, 30, kCameraBitDepthControls},
    {kTemplateCameraPixelFormat3, "IDD_CAMERAPIXELFORMAT", 288, 78, kCameraPixelFormat3Controls},
    {kTemplateCameraPixelFormat, "IDD_CAMERAPIXELFORMAT", 288, 30, kCameraPixelFormatControls},
    {kTemplateCameraMiscMicro, "IDD_CAMERAMISC", 288, 182, kCameraMiscMicroControls},
    {kTemplateCameraMiscAstro, "IDD_CAMERAMISC", 288, 182, kCameraMiscAstroControls},
    {kTemplateCameraMiscFbs, "IDD_CAMERAMISC", 288, 126, kCameraMiscFbsControls},
    {kTemplateCameraMiscUvcNet, "IDD_CAMERAMISC", 288, 150, kCameraMiscUvcNetControls},
    {kTemplateCameraShutter, "IDD_CAMERAMISC", 288, 112, kCameraShutterControls},
};

QString TextOf(const char* text) {
  const QString literal = QString::fromUtf8(text);
  return literal.startsWith(QLatin1String("ids_")) ? xlate_qstring(text) : literal;
}

QWidget* MakeControl(const TemplateControl& row, QWidget& parent, QButtonGroup*& radioGroup) {
  const QString text = TextOf(row.text);
  switch (row.kind) {
    case ControlKind::kLabel: {
      auto* label = new QLabel(text, &parent);
      if (row.style & kStyleRightAligned) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      label->setWordWrap((row.style & kStyleWordWrap) != 0);
      return label;
    }
    case ControlKind::kEdit: {
      auto* edit = new QLineEdit(text, &parent);
      if (row.style & kStyleRightAligned) edit->setAlignment(Qt::AlignRight);
      if (row.style & kStyleDigitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      return edit;
    }
    case ControlKind::kButton:
    case ControlKind::kDefaultButton: {
      auto* button = new QPushButton(text, &parent);
      button->setAutoDefault(false);
      button->setDefault(row.kind == ControlKind::kDefaultButton);
      return button;
    }
    case ControlKind::kCheck:
      return new QCheckBox(text, &parent);
    case ControlKind::kRadio: {
      auto* radio = new QRadioButton(text, &parent);
      if (radioGroup == nullptr || (row.style & kStyleFirstOfGroup)) radioGroup = new QButtonGroup(&parent);
      radioGroup->addButton(radio);
      return radio;
    }
    case ControlKind::kGroup: {
      auto* box = new QGroupBox(text, &parent);
      box->lower();  // frames sit behind the controls drawn inside them
      return box;
    }
    case ControlKind::kCombo:
      return new QComboBox(&parent);
    case ControlKind::kSlider:
      return new QSlider(Qt::Horizontal, &parent);
    case ControlKind::kIpAddress: {
      auto* edit = new QLineEdit(&parent);
      edit->setInputMask(QStringLiteral("000.000.000.000;_"));
      return edit;
    }
    case ControlKind::kSpin:
      return new CUpDownCtrl(&parent);
    case ControlKind::kValueButton: {
      auto* button = new CExposureButton(&parent);
      button->setText(text);
      return button;
    }
  }
  return nullptr;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate& t : kTemplates)
    if (t.id == id) return &t;
  return nullptr;
}

void CreateFromTemplate(QWidget& dialog, const DialogTemplate& templ) {
  dialog.resize(templ.width, templ.height);
  QButtonGroup* radioGroup = nullptr;
  for (const TemplateControl& row : templ.controls) {
    QWidget* control = MakeControl(row, dialog, radioGroup);
    if (control == nullptr) continue;
    if (row.id >= 0) control->setObjectName(QString::number(row.id));
    control->setGeometry(row.x, row.y, row.width, row.height);
  }
}

QWidget* TemplateControlOf(const QWidget& dialog, int id) { return FindControl(dialog, id); }

QWidget* ReplaceTemplateControl(QWidget& dialog, int id, QWidget* replacement) {
  if (QWidget* placeholder = FindControl(dialog, id)) {
    replacement->setGeometry(placeholder->geometry());
    delete placeholder;
  }
  replacement->setObjectName(QString::number(id));
  replacement->show();
  return replacement;
}

void BuildModalDialog(QDialog& dialog, int templateId) { BuildModalDialog(dialog, *FindDialogTemplate(templateId)); }

void BuildModalDialog(QDialog& dialog, const DialogTemplate& templ) {
  CreateFromTemplate(dialog, templ);
  dialog.setFixedSize(templ.width, templ.height);
  xlate_dialog(&dialog, templ.name);
  QObject::connect(Control<QAbstractButton>(dialog, 1), &QAbstractButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(Control<QAbstractButton>(dialog, 2), &QAbstractButton::clicked, &dialog, &QDialog::reject);
}

}  // namespace kestrix::camera
