/*
 * Puts a view's segmentation on screen and runs the commands around it. The handle stored in the
 * view goes to the pxop_segm calls, which write their output straight into the view's picture, and
 * labels are then painted over those pixels. That order matters: labels cannot be lifted off
 * again, so a changed selection renders the output anew before labelling. Selected ids, class
 * colours, pick panes and the counting windows are reached through callbacks in the view's
 * services, which may be unset.
 */
#include "view/segmentation_display.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/profile_store.h"
#include "foundation/screen_dpi.h"
#include "imaging/dib.h"
#include "pixwork/pixwork.h"
#include "units_table.h"
#include "view/calibrate_dialog.h"
#include "view/ruler_draw.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {

// The view keeps the handle as an integer, where 0 means no segmentation; callers test for 0
// before they pass it on.
void* Handle(const CScopeView& v) { return reinterpret_cast<void*>(intptr_t(v.Segmentation())); }

// The library's objects, freed with the block.
struct Objects {
  SegmObject* list = nullptr;
  int32_t count = 0;
  explicit Objects(const CScopeView& v) {
    count = pxop_segm_result(Handle(v), nullptr, &list);
    // A failed query counts as an empty result, so a loop up to count never reads a null list.
    if (count < 0 || !list) count = 0;
  }
  ~Objects() { std::free(list); }
  // A copy would free the same list twice.
  Objects(const Objects&) = delete;
  Objects& operator=(const Objects&) = delete;
};

}  // namespace

double SegmentUnitScale(const CScopeView& v) {
  const UnitSettings* units = CurrentUnitSettings();
  if (!units || units->CurrentUnit <= 0 || v.Resolution() <= 0) return 1;
  const double ratio = units->table[size_t(units->CurrentUnit)].ratio;
  // With a ratio of 1000 and 10000 pixels per metre the scale is 0.1, so a length of 116 pixels
  // reads 11.6.
  return ratio > 0 ? ratio / v.Resolution() : 1;
}

namespace {

int Decimals() {
  const auto& decimals = TheCalibrationSources().decimals;
  // Two places when no source is set; a configured value is held within 0 to 6.
  return std::clamp(decimals ? decimals() : 2, 0, 6);
}

struct Label {
  QString text;
  QPoint centre;
  uint32_t colour;  // 0x00BBGGRR
};

// The labels drawn as the system draws text without smoothing, every pixel they cover
// written into the picture in their colour (deep pictures take it in their range).
void BurnLabels(Dib& picture, const std::vector<Label>& labels) {
  const int bits = picture.bitCount();
  if (labels.empty() || !(bits == 24 || bits == 32 || DibIsDeep(picture))) return;
  const int width = int(picture.width()), height = int(picture.height());
  QImage mask(width, height, QImage::Format_ARGB32);
  // Coverage is read from alpha rather than colour, so even a black label can be told from the
  // background.
  mask.fill(Qt::transparent);
  {
    QPainter painter(&mask);
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    // The copy below takes any pixel with some alpha as fully covered, so smoothed edges would
    // come out as ragged, thickened text.
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const QFontMetrics metrics(font);
    for (const Label& l : labels) {
      // Red sits in the low byte: 0x00FFFF00 gives red 0, green 255, blue 255.
      painter.setPen(QColor(int(l.colour & 0xFF), int(l.colour >> 8 & 0xFF), int(l.colour >> 16 & 0xFF)));
      QRect box = metrics.boundingRect(l.text);
      box.moveCenter(l.centre);
      painter.drawText(box, Qt::AlignCenter, l.text);
    }
  }
  const bool deep = DibIsDeep(picture);
  // At 48 bits a channel has 16 bits, so the maximum is 65535.
  const int maximum = deep ? (1 << (bits / 3)) - 1 : 255;
  const size_t stride = DibStride(picture);
  const size_t pixel = deep ? 6 : size_t(bits / 8);
  uint8_t* rows = DibGetBits(picture);
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    uint8_t* row = rows + size_t(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      if (qAlpha(line[x]) == 0) continue;
      const int channel[3] = {qBlue(line[x]), qGreen(line[x]), qRed(line[x])};
      uint8_t* p = row + size_t(x) * pixel;
      for (int c = 0; c < 3; ++c) {
        if (deep) {
          // Scales 0..255 to the deep range: 128 becomes 128 * 65535 / 255 = 32896, stored low
          // byte first.
          const int v = channel[c] * maximum / 255;
          p[c * 2] = uint8_t(v);
          p[c * 2 + 1] = uint8_t(v >> 8);
        } else {
          p[c] = uint8_t(channel[c]);
        }
      }
    }
  }
}

bool AutoCountAllowed(const CScopeView& v) {
  const ViewServices& s = v.Services();
  // Comes first on purpose: an existing segmentation allows automatic counting whatever the manual
  // count or the bit depth says.
  if (v.Segmentation() != 0) return true;
  if (s.mouseCounting.manual && s.mouseCounting.manual(&v)) return false;
  if (!v.HasImage()) return false;
  // What the segmentation takes: 24-bit and deep pictures.
  return v.Picture().bitCount() == 24 || DibIsDeep(v.Picture());
}

bool AutoCountAttached(const CScopeView& v) {
  const auto& attached = v.Services().counting.autoCountAttached;
  return attached && attached(&v);
}

bool ManualAttached(const CScopeView& v) {
  const auto& manual = v.Services().mouseCounting.manual;
  return manual && manual(&v) != nullptr;
}

// Live views are refused while a manual count is attached, still pictures while the automatic
// window is. A manual count on a still picture is not tested here, so RunSegmentationCommand
// checks it separately.
bool ManualCountEnabled(const CScopeView& v) {
  if (IsLiveKind(v.Kind())) return !ManualAttached(v) && LiveEngineCanGrab(v);
  return !AutoCountAttached(v) && v.HasImage();
}

}  // namespace

CountLabelOptions ReadCountLabelOptions(const ProfileStore* profile) {
  CountLabelOptions o;
  if (!profile) return o;
  o.label = std::clamp(profile->GetProfileInt("CountGlobal", "label", 0), 0, 2);
  o.labelType = std::clamp(profile->GetProfileInt("CountGlobal", "labeltype", 0), 0, 2);
  return o;
}

void RenderSegmentation(CScopeView& v, const SegmentationRenderOptions& options, const SegmClassLimits& colours) {
  v.BeginSegmentation();
  // Still 0 when no segmentation could be started; the picture is then left as it was.
  if (v.Segmentation() == 0) return;
  BITMAPINFOHEADER* picture = &v.MutablePicture().header();
  if (options.mode == 2 && options.cubes.empty()) {
    pxop_segm_inimg(Handle(v), picture);
  } else {
    // The parameter block only points at these cubes, so the vector has to outlive the render
    // call.
    std::vector<SegmColorCube> cubes;
    for (const auto& c : options.cubes) cubes.push_back({c[0], c[1], c[2], c[3], c[4], c[5], c[6]});
    const SegmClassParam param{options.enable,     options.mode,       options.ranges[0],
                               options.ranges[1],  options.ranges[2],  options.ranges[3],
                               options.ranges[4],  options.ranges[5],  int32_t(cubes.size()),
                               0,                  cubes.empty() ? nullptr : cubes.data()};
    pxop_segm_render(Handle(v), picture, &param, &colours);
  }
  // The pixels were changed in place, so anything cached from the old ones has to go before the
  // repaint.
  v.DropImageCaches();
  v.viewport()->update();
}

QString SegmentLabelText(int labelType, int32_t id, double area, double length, double scale, int decimals) {
  switch (labelType) {
    // An area scales in both directions: 900 pixels at a scale of 0.1 give 9.
    case 1: return QString::number(area * scale * scale, 'f', decimals);
    case 2: return QString::number(length * scale, 'f', decimals);
    default: return QString::number(id);
  }
}

void DrawSegmentLabels(CScopeView& v, const CountLabelOptions& options) {
  if (v.Segmentation() == 0 || !v.HasImage()) return;
  const std::vector<int32_t>& selected = v.SegmentSelection();
  if (options.label == 2 && selected.empty()) return;
  const Objects objects(v);
  if (objects.count <= 0) return;
  const auto isSelected = [&](int32_t id) { return std::find(selected.begin(), selected.end(), id) != selected.end(); };
  const double scale = SegmentUnitScale(v);
  const int decimals = Decimals();
  const auto& classColour = v.Services().counting.classLabelColour;
  std::vector<Label> labels;
  for (int32_t i = 0; i < objects.count; ++i) {
    const SegmObject& o = objects.list[i];
    // A selection narrows the labels in every mode; with nothing selected, modes 0 and 1 label all
    // objects.
    if (!selected.empty() && !isSelected(o.id)) continue;
    const QPoint centre(int(o.centreX), int(o.centreY));
    // This mode writes the id in white and ignores labelType.
    if (options.label == 2) {
      labels.push_back({QString::number(o.id), centre, 0xFFFFFF});
      continue;
    }
    uint32_t colour = 0xFFFFFF;
    // White stays when there is no colour callback or it has no colour for the class.
    if (options.label == 1 && classColour)
      if (const std::optional<uint32_t> c = classColour(&v, o.classIndex)) colour = *c;
    labels.push_back({SegmentLabelText(options.labelType, o.id, o.area, o.perimeter, scale, decimals), centre, colour});
  }
  BurnLabels(v.MutablePicture(), labels);
}

void SyncSegmentSelection(CScopeView& v, const CountLabelOptions& options) {
  if (v.Segmentation() == 0) return;
  const ViewServices& s = v.Services();
  std::vector<int32_t> ids;
  if (s.edition != Edition::kAstronomy && s.counting.selectedObjectIds) ids = s.counting.selectedObjectIds(&v);
  // The comparison includes order, so the same ids in another sequence render again.
  if (ids == v.SegmentSelection()) return;
  // Stored before drawing because DrawSegmentLabels reads the selection from the view.
  v.SegmentSelection() = std::move(ids);
  // Overwrites the objects' pixels, and with them the labels of the previous selection.
  pxop_segm_outimg(Handle(v), &v.MutablePicture().header());
  DrawSegmentLabels(v, options);
  v.OnImageChanged(false);
  v.viewport()->update();
}

std::array<int32_t, 3> PickSegmentValue(CScopeView& v, ViewPoint client) {
  std::array<int32_t, 3> values{-1, -1, -1};
  const auto& panes = v.Services().counting.pickPanes;
  const std::optional<ViewServices::Counting::PickPanes> state =
      panes && AutoCountAttached(v) ? panes(&v) : std::nullopt;
  if (!state) return values;
  const RECT r = v.GetImageRect();
  const ViewPoint scroll = v.ScrollPosition();
  const ZoomRatio zoom = v.Zoom();
  if (zoom.numerator == 0) return values;
  // Undoes scroll, image origin and zoom: at 2:1 a click 100 pixels right of the image's edge is
  // picture column 50.
  const int x = MulDiv(client.x + scroll.x - r.left, zoom.denominator, zoom.numerator);
  const int y = MulDiv(client.y + scroll.y - r.top, zoom.denominator, zoom.numerator);
  // Reached only with a counting window attached and a usable zoom, so other picks never start a
  // segmentation.
  v.BeginSegmentation();
  if (v.Segmentation() == 0) return values;
  int mode = 0, classIndex = 0;
  // The second pane wins when both flags are set.
  if (state->secondPane) {
    mode = 1;
    classIndex = state->currentClass;
  } else if (state->firstPane) {
    classIndex = 1;
    mode = state->firstPaneOption ? 1 : 0;
  } else {
    return values;
  }
  pxop_segm_pos(Handle(v), mode, x, y, classIndex, values.data());
  return values;
}

std::optional<bool> SegmentationCommandEnabled(const CScopeView& v, int command) {
  switch (command) {
    case kCmdSplitPen: return v.HasImage() && v.Segmentation() != 0;
    case kCmdManualCount: return ManualCountEnabled(v) && bool(v.Services().counting.openManualCount);
    case kCmdAutoCount:
      return !IsLiveKind(v.Kind()) && AutoCountAllowed(v) && bool(v.Services().counting.openAutoCount);
    // No value means the command belongs to someone else, which differs from false for a disabled
    // one.
    default: return std::nullopt;
  }
}

std::optional<bool> SegmentationCommandChecked(const CScopeView& v, int command) {
  if (command != kCmdSplitPen) return std::nullopt;
  return v.Mouse().SplitMode();
}

// True means the command was recognised, even if its conditions were not met and nothing happened.
bool RunSegmentationCommand(CScopeView& v, int command) {
  const ViewServices::Counting& c = v.Services().counting;
  switch (command) {
    case kCmdSplitPen:
      if (v.HasImage() && v.Segmentation() != 0) v.Mouse().SetSplitMode(!v.Mouse().SplitMode());
      return true;
    case kCmdManualCount:
      if (ManualAttached(v) || !ManualCountEnabled(v) || !c.openManualCount) return true;
      // Runs after the checks, so a refused command leaves open tool dialogs alone.
      CloseViewToolDialogs();
      if (c.openManualCount(&v)) v.viewport()->update();
      return true;
    case kCmdAutoCount:
      // The attached test is needed because AutoCountAllowed passes whenever a segmentation
      // exists, which would let a second window open.
      if (IsLiveKind(v.Kind()) || AutoCountAttached(v) || !AutoCountAllowed(v) || !c.openAutoCount) return true;
      CloseViewToolDialogs();
      if (c.openAutoCount(&v)) v.viewport()->update();
      return true;
    default: return false;
  }
}

}  // namespace kestrix
