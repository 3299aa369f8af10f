/*
 * Carries out the crop, resolution and dots-per-inch commands on a view and builds its status
 * texts. RunCropCommand dispatches to one function per command, and each checks again that the
 * view may be changed. The two choosers are replaceable function objects whose defaults open
 * dialogs. A chosen resolution goes through SetViewResolution, which passes it on to the view, the
 * measurements and the ruler. A crop also records its shifted origin in the undo step it has just
 * pushed.
 */
#include "view/crop_resolution.h"
#include "utf16_units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/profile_store.h"
#include "foundation/dpi_dlg.h"
#include "foundation/res_dlg.h"
#include "imaging/dib_geometry.h"
#include "magnification_table.h"
#include "units_table.h"
#include "view/calibrate_dialog.h"
#include "view/command_frame.h"
#include "view/ruler_draw.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// For other kinds a new resolution or dots-per-inch value is applied without setting the modified
// flag.
bool MarksModified(unsigned kind) { return kind == kImageKind || kind == kStitchKind || kind == kEdfKind; }

bool CropRunsLive(const CScopeView& v) {
  // The bool conversion tests whether a capture function is set, so the command stays disabled
  // when a live crop could not be carried out.
  return IsLiveKind(v.Kind()) && v.Mouse().SelectionValid() && bool(v.Services().live.cropCapture);
}

bool Crop(CScopeView& v) {
  // In a live window the capture crops the frame it takes.
  if (IsLiveKind(v.Kind())) {
    if (CropRunsLive(v)) v.Services().live.cropCapture(&v);
    // False because the view's own picture has not been cropped here.
    return false;
  }
  if (!v.IsEditable() || !v.Mouse().SelectionValid()) return false;
  // Worked out before DropSelection below, which discards the selection it is made from.
  const RECT r = CropRectangle(v.Mouse().Selection());
  // The right and bottom edges are already reduced by one, so a selection one pixel wide is
  // refused too: 10 to 11 gives left 10 and right 10.
  if (r.right <= r.left || r.bottom <= r.top) return false;
  v.Mouse().DropSelection();
  if (r.left < 0 || r.top < 0) return false;
  // Must precede DibCrop, which replaces the picture's content.
  EnsureOriginalSnapshot(v);
  if (!DibCrop(v.MutablePicture(), r)) return false;
  PushViewUndoStep(v, xlate_string("ids_pdcrop"));
  // Origins add up over repeated crops: one at (100, 50) followed by one at (20, 10) gives (120,
  // 60), counted from the first picture's corner.
  const CScopeView::Origin origin{v.CropOrigin().x + r.left, v.CropOrigin().y + r.top};
  v.SetCropOrigin(origin);
  if (UndoStore* store = TheUndoStore()) {
    // The step was pushed before the new origin was set, so the origin is written into it here.
    // The tests on owner and steps keep it out of a history that is not this view's or has no
    // step.
    UndoHistory& history = store->FindUndoHistory(&v);
    if (history.owner == &v && !history.steps.empty()) {
      history.steps.back().originX = origin.x;
      history.steps.back().originY = origin.y;
    }
  }
  v.UpdateImageLayout(255);
  const ViewServices& s = v.Services();
  // The measurements get the corner of this crop alone, not the accumulated origin.
  if (s.edition == Edition::kStandard && s.measurement.offsetAll) s.measurement.offsetAll(&v, r.left, r.top);
  v.OnImageChanged(true);
  return true;
}

void Resolution(CScopeView& v) {
  if (!v.IsEditable()) return;
  const std::optional<std::pair<double, int>> chosen = ResolutionChooser()(&v, v.Resolution());
  // A choice within kResolutionEpsilon of the present value counts as no change, and the
  // calibration name stays as well.
  if (!chosen || std::fabs(chosen->first - v.Resolution()) < kResolutionEpsilon) return;
  SetViewResolution(v, chosen->first);
  const MagnificationTable* table = TheCalibrationSources().table;
  const auto& name = v.Services().measurement.setCalibrationName;
  // The second value is the index of the chosen preset, negative when there was none; it is
  // checked against the table before the name is read.
  if (chosen->second >= 0 && table && chosen->second < table->Count() && name)
    name(&v, QStringOfUnits(table->Name(chosen->second)));
}

void Dpi(CScopeView& v) {
  if (!v.IsEditable()) return;
  BITMAPINFOHEADER& header = v.MutablePicture().header();
  const std::optional<int> chosen = DpiChooser()(&v, int(header.biXPelsPerMeter));
  if (!chosen || *chosen == int(header.biXPelsPerMeter)) return;
  // The two pels-per-metre words carry dots per inch, as the capture writes them.
  header.biXPelsPerMeter = *chosen;
  // The dialog is given only the horizontal value, and both directions take the choice.
  header.biYPelsPerMeter = *chosen;
  if (MarksModified(v.Kind())) v.SetModified(true);
  v.viewport()->update();
}

// What the resolution dialog lists: the program's units and decimals and the
// magnification table.
class ViewResolutionProviders final : public ResolutionProviders {
 public:
  std::vector<ResolutionUnit> Units() const override {
    std::vector<ResolutionUnit> units;
    const UnitSettings* settings = CurrentUnitSettings();
    const UnitSettings fallback;
    // The fallback is a named local, so its table outlives the loop when no settings are
    // installed.
    for (const UnitEntry& e : (settings ? settings : &fallback)->table)
      units.push_back({.name = e.name, .abbreviation = e.Symbol(), .ratio = e.ratio, .inUse = e.inUse != 0});
    return units;
  }
  int DecimalsIndex() const override {
    const auto& decimals = TheCalibrationSources().decimals;
    return decimals ? std::clamp(decimals(), 0, 6) : 3;
  }
  std::vector<MagnificationPreset> Magnifications() const override {
    std::vector<MagnificationPreset> presets;
    if (const MagnificationTable* table = TheCalibrationSources().table)
      for (int i = 0; i < table->Count(); ++i)
        presets.push_back({QStringOfUnits(table->Name(i)), table->records[size_t(i)].resolution});
    return presets;
  }
};

}  // namespace

RECT CropRectangle(const AreaRect& s) {
  // Adds a half and truncates: edges 10.4 and 20.6 become 10 and 21, and the right edge is then
  // stored as 20. Truncation goes towards zero, so -0.6 becomes 0.
  const auto round = [](float value) { return int32_t(value + 0.5f); };
  return {round(s.left), round(s.top), round(s.right) - 1, round(s.bottom) - 1};
}

std::optional<bool> CropCommandEnabled(const CScopeView& v, int command) {
  switch (command) {
    // A live view needs a selection and a capture function, any other an editable picture and a
    // selection.
    case kCmdCrop: return CropRunsLive(v) || (v.IsEditable() && v.Mouse().SelectionValid());
    case kCmdResolution:
    case kCmdDpi: return v.IsEditable();
    default: return std::nullopt;
  }
}

// True means that the command belongs here, even when it was refused or its dialog cancelled.
bool RunCropCommand(CScopeView& v, int command) {
  switch (command) {
    case kCmdCrop: Crop(v); return true;
    case kCmdResolution: Resolution(v); return true;
    case kCmdDpi: Dpi(v); return true;
    default: return false;
  }
}

void SetViewResolution(CScopeView& v, double pixelsPerMetre) {
  if (!v.HasImage() || v.Segmentation() != 0) return;
  // Repeated here for callers other than the resolution command; an unchanged value must not mark
  // the view modified.
  if (std::fabs(pixelsPerMetre - v.Resolution()) < kResolutionEpsilon) return;
  v.SetResolution(pixelsPerMetre);
  const ViewServices& s = v.Services();
  if (s.edition == Edition::kStandard && s.measurement.setResolution) s.measurement.setResolution(&v, pixelsPerMetre);
  if (auto* frame = qobject_cast<CScopeFrame*>(v.parentWidget())) frame->SetRulerScale(pixelsPerMetre);
  if (MarksModified(v.Kind())) v.SetModified(true);
  v.viewport()->update();
}

bool UpdatePixelsInPlace(CScopeView& v, const Dib& picture) {
  Dib& own = v.MutablePicture();
  if (!own || !picture || picture.width() != own.width() || picture.height() != own.height() ||
      picture.bitCount() != own.bitCount())
    return false;
  // The whole block: a palette picture's colour table lies between header and rows.
  const size_t bytes = size_t(DibGetBits(own) - own.data()) + DibStride(own) * own.height();
  // Equal header sizes keep the parts at matching offsets, and both blocks must be long enough
  // before anything is copied. On false the view is unchanged.
  if (picture.header().biSize != own.header().biSize || picture.size() < bytes || own.size() < bytes) return false;
  std::memcpy(own.data(), picture.data(), bytes);
  // The caches were made from the old pixels and have to go before the repaint. No undo step is
  // pushed and the modified flag is not set.
  v.DropImageCaches();
  v.viewport()->update();
  return true;
}

// Returns a reference to the one stored function, so a caller can assign another chooser in place
// of the dialog.
std::function<std::optional<std::pair<double, int>>(CScopeView*, double)>& ResolutionChooser() {
  static std::function<std::optional<std::pair<double, int>>(CScopeView*, double)> chooser =
      [](CScopeView* view, double resolution) -> std::optional<std::pair<double, int>> {
    static const ViewResolutionProviders providers;
    // Gives the dialog a store to work with when the view has no profile; what it writes there is
    // lost on return.
    MemoryProfileStore scratch;
    ProfileStore* profile = view->Services().profile;
    CResDlg dialog(resolution, providers, profile ? *profile : scratch, view);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(dialog.Resolution(), dialog.PresetIndex());
  };
  return chooser;
}

std::function<std::optional<int>(CScopeView*, int)>& DpiChooser() {
  static std::function<std::optional<int>(CScopeView*, int)> chooser = [](CScopeView* view,
                                                                         int dpi) -> std::optional<int> {
    CDpiDlg dialog(dpi, view);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Dpi();
  };
  return chooser;
}

QString CalibrationStatusText(double r, const MagnificationTable* table, const UnitSettings* units, int decimals) {
  if (r <= 0) return QStringLiteral("%1 (%2)").arg(xlate_qstring("ids_na"), xlate_qstring("ids_notcal"));
  QString name;
  if (table) {
    // Ends at the first record without a name or at the table's end. If several records match, the
    // first one gives the name.
    for (int i = 0; i < kMagnificationRecords && table->records[size_t(i)].name[0] != 0; ++i) {
      if (std::fabs(table->records[size_t(i)].resolution - r) < kResolutionEpsilon) {
        name = QStringOfUnits(table->Name(i));
        break;
      }
    }
  }
  const UnitSettings fallback;
  const UnitSettings& u = units ? *units : fallback;
  const QString pixel = u.table[0].Symbol();
  const int current = u.CurrentUnit;
  QString value;
  // Entry 0 is the pixel itself, so it falls through to pixels per metre, as does an index out of
  // range. The ratio test also prevents a division by zero.
  if (current > 0 && current < kUnitCount && u.table[size_t(current)].ratio > 0) {
    const UnitEntry& unit = u.table[size_t(current)];
    // With a ratio of 1000000, 2500000 pixels per metre and two decimals, the number reads 2.50.
    value = QStringLiteral("%1 %2/%3").arg(QString::number(r / unit.ratio, 'f', decimals), pixel, unit.Symbol());
  } else {
    value = QStringLiteral("%1 %2/m").arg(QString::number(r, 'f', decimals), pixel);
  }
  return name.isEmpty() ? value : QStringLiteral("%1: %2").arg(name, value);
}

std::vector<std::pair<int, QString>> ImageStatusTexts(const CScopeView& v) {
  // The same ids as below with empty texts, so that the values of an earlier picture do not
  // remain.
  if (!v.HasImage()) return {{149, {}}, {152, {}}, {154, {}}, {156, {}}, {158, {}}, {283, {}}};
  const Dib& p = v.Picture();
  const QString mul = xlate_qstring("ids_mul");
  const ZoomRatio z = v.Zoom();
  // Rounded to the nearest percent: 2/3 gives 67. A zero denominator gives 0 instead of a division
  // by zero.
  const int percent = z.denominator != 0 ? int(std::lround(double(z.numerator) * 100 / z.denominator)) : 0;
  QString selection;
  if (v.Mouse().SelectionValid()) {
    const AreaRect& s = v.Mouse().Selection();
    const auto round = [](float value) { return int(value + 0.5f); };
    // Rounds the edges as CropRectangle does but takes their plain difference: 10.4 to 20.6 reads
    // 11 pixels.
    selection = QStringLiteral("%1: %2 %3 %4")
                    .arg(xlate_qstring("ids_selection"))
                    .arg(round(s.right) - round(s.left))
                    .arg(mul)
                    .arg(round(s.bottom) - round(s.top));
  }
  const auto& decimals = TheCalibrationSources().decimals;
  return {
      {149, v.HasFile() ? v.Path() : v.Name()},
      {152, QStringLiteral("%1: %2%").arg(xlate_qstring("ids_zoom")).arg(percent)},
      {154, QStringLiteral("%1 %2 %3").arg(p.width()).arg(mul).arg(p.height())},
      {156, selection},
      {158, CalibrationStatusText(v.Resolution(), TheCalibrationSources().table, CurrentUnitSettings(),
                                  decimals ? decimals() : 3)},
      {283, QStringLiteral("%1: %2").arg(xlate_qstring("ids_bpp")).arg(p.bitCount())},
  };
}

}  // namespace kestrix
