/*
 * Changes and draws the overlays kept for one engine handle. The exported calls check the handle,
 * find its Overlays through Of and edit the shared state inside Update. Drawing goes the other
 * way: Draw and DrawOver meet in Paint, which works on one Snapshot, so a change made meanwhile
 * shows only in the next drawing. The clarity text needs the frame's pixels and an export of the
 * camera library, so it appears only through DrawOver.
 */
#include "overlays.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <cmath>
#include <cstdio>

#include "engine_state.h"
#include "library_binding.h"

namespace vgrab {
namespace {

std::mutex g_make_mu;  // two first uses of one handle make one Overlays

using ClarityExport = double (*)(const void* data, uint32_t bits, uint32_t width, uint32_t height);

// The export of the camera library the engine was started with; bound again only
// when that library changes.
ClarityExport BindClarity() {
  // `mu` guards the two statics below. The engine's lock is released before this one is taken, so
  // opening the library never happens while the engine's mutex is held.
  static std::mutex mu;
  static std::string bound_file;
  static ClarityExport bound = nullptr;
  std::string file;
  {
    std::lock_guard lock(engine().mutex);
    file = engine().camera_library;
  }
  std::lock_guard lock(mu);
  // The name is stored before binding, so a library without the export is not opened again for
  // each frame: `bound` stays null until the name changes. With no library named, both names are
  // empty and nothing is opened.
  if (file != bound_file) {
    bound_file = file;
    bound = BindPrefixed<ClarityExport>(OpenCameraLibrary(file), "calc_ClarityFactor");
  }
  return bound;
}

}  // namespace

Overlays& Overlays::Of(HVgrab h) {
  // Held from the look-up to SetOverlays; otherwise two threads could each make an Overlays and
  // one would go on changing state that is no longer drawn.
  std::lock_guard lock(g_make_mu);
  std::shared_ptr<OverlayPainter> current = h->Overlays();
  if (auto* ours = dynamic_cast<Overlays*>(current.get())) return *ours;
  auto made = std::make_shared<Overlays>();
  // Taken before the move empties `made`; the reference stays valid because the handle now holds
  // the object.
  Overlays& ref = *made;
  h->SetOverlays(std::move(made));
  return ref;
}

bool Overlays::Any() const {
  const OverlayState s = Snapshot();
  const VgrabMarkerTxt t = ClampedTxt(s.txt);
  // A scale counts only once it has a length, so show_scale alone leaves nothing to draw. Clarity
  // counts as soon as it is asked for, even if ClarityOf later yields nothing.
  const bool text = (t.show_scale != 0 && s.scale.video_length > 0) || t.date_type != 0 || t.show_clarity != 0;
  return ClampedGeo(s.geo).type != 0 || text || s.water != nullptr;
}

void Overlays::Draw(QPainter& painter, const QRectF& target, const QSize& picture) const {
  Paint(painter, target, picture, nullptr);
}

void Overlays::DrawOver(QPainter& painter, const QRectF& target, const Frame& frame) const {
  Paint(painter, target, QSize(frame.width, frame.height), &frame);
}

void Overlays::Paint(QPainter& painter, const QRectF& target, const QSize& picture, const Frame* frame) const {
  if (picture.isEmpty()) return;
  const OverlayState s = Snapshot();
  painter.save();
  painter.translate(target.topLeft());
  // From here one unit is one picture pixel: a 640 x 480 picture shown in a 320 x 240 target is
  // scaled by 0.5, so a marker at x = 100 lands 50 from the target's left. The early return on an
  // empty picture keeps these divisions from dividing by zero.
  painter.scale(target.width() / picture.width(), target.height() / picture.height());
  const QSizeF size(picture);
  // The watermark goes first, so both markers are painted over it.
  if (s.water != nullptr) DrawWatermark(painter, *s.water, s.water_x, s.water_y, s.water_rotation, size);
  DrawGeoMarker(painter, s.geo, size);
  TextMarkerContent content;
  PutScale(s.scale, content);
  content.date = MarkerDate(ClampedTxt(s.txt).date_type);
  if (s.txt.show_clarity != 0 && frame != nullptr) {
    if (const std::optional<double> clarity = ClarityOf(*frame)) {
      char text[64];
      std::snprintf(text, sizeof text, "%.2f", *clarity);
      content.clarity = text;
    }
  }
  DrawTextMarker(painter, s.txt, content, size);
  painter.restore();
}

std::string MarkerDate(int32_t type) {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale;
  switch (type) {
    case 1: return locale.toString(now, QLocale::ShortFormat).toStdString();
    case 2: return locale.toString(now, QLocale::LongFormat).toStdString();
    case 3: return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    case 4: return locale.toString(now.date(), QLocale::ShortFormat).toStdString();
    case 5: return locale.toString(now.date(), QLocale::LongFormat).toStdString();
    default: return {};
  }
}

std::optional<double> ClarityOf(const Frame& frame) {
  const ClarityExport clarity = BindClarity();
  // The export is handed a bare pointer, so the buffer must hold all rows first; a negative height
  // counts as zero rows here.
  if (clarity == nullptr || frame.rows.size() < frame.stride * size_t(std::max(frame.height, 0))) return std::nullopt;
  const double v = clarity(frame.rows.data(), uint32_t(frame.bits), uint32_t(frame.width), uint32_t(frame.height));
  // Written as a negation so that NaN, which fails every comparison, is refused along with
  // negative values; isfinite then refuses infinity.
  if (!(v >= 0) || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace vgrab

using vgrab::Overlays;
using vgrab::OverlayState;

namespace {

// Moves an offset, kept within a large picture; answers it packed.
uint64_t MoveOffset(int32_t& x, int32_t& y, int32_t dx, int32_t dy) {
  // The sum is made in 64 bits, so a huge step cannot overflow before it is clamped: 99990 moved
  // by 20 stops at 100000, and the caller is answered that clamped offset.
  x = int32_t(std::clamp<int64_t>(int64_t(x) + dx, -100000, 100000));
  y = int32_t(std::clamp<int64_t>(int64_t(y) + dy, -100000, 100000));
  return vgrab::PackOffset(x, y);
}

}  // namespace

int32_t vgrab_put_markergeo(HVgrab h, const VgrabMarkerGeo* marker) {
  if (h == nullptr || marker == nullptr) return vgrab::kEInvalidArg;
  return Overlays::Of(h).Update([&](OverlayState& s) { s.geo = vgrab::ClampedGeo(*marker); });
}

int32_t vgrab_put_markertxt(HVgrab h, const VgrabMarkerTxt* marker) {
  if (h == nullptr || marker == nullptr) return vgrab::kEInvalidArg;
  return Overlays::Of(h).Update([&](OverlayState& s) { s.txt = vgrab::ClampedTxt(*marker); });
}

int vgrab_markergeo_can(HVgrab h) {
  if (h == nullptr) return 0;
  return Overlays::Of(h).Snapshot().geo.type != 0 ? 1 : 0;
}

uint64_t vgrab_markergeo_move(HVgrab h, int32_t dx, int32_t dy) {
  if (h == nullptr) return 0;
  uint64_t packed = 0;
  Overlays::Of(h).Update([&](OverlayState& s) { packed = MoveOffset(s.geo.x, s.geo.y, dx, dy); });
  return packed;
}

int32_t vgrab_set_water(HVgrab h, const VgrabWatermark* record, int32_t live_width, int32_t live_height,
                        double pixels_per_metre) {
  if (h == nullptr) return vgrab::kEInvalidArg;
  try {
    std::optional<vgrab::WatermarkArt> art;
    // The art is made before the state's lock is taken, so reading a drawing file does not hold up
    // drawing. A null record becomes an empty one, which removes the watermark.
    const int32_t hr = vgrab::MakeWatermarkArt(record != nullptr ? *record : VgrabWatermark{}, live_width,
                                               live_height, pixels_per_metre, art);
    if (hr != vgrab::kSOk) return hr;  // the previous watermark stays
    std::shared_ptr<const vgrab::WatermarkArt> shared;
    if (art) shared = std::make_shared<const vgrab::WatermarkArt>(std::move(*art));
    // Only the art is replaced: offset and angle carry over to the next watermark. A drawing under
    // way keeps the old art alive through its own snapshot.
    return Overlays::Of(h).Update([&](OverlayState& s) { s.water = std::move(shared); });
  } catch (const std::exception&) {
    return vgrab::kEFail;
  }
}

int vgrab_water_can(HVgrab h) {
  if (h == nullptr) return 0;
  return Overlays::Of(h).Snapshot().water != nullptr ? 1 : 0;
}

uint64_t vgrab_water_move(HVgrab h, int32_t dx, int32_t dy) {
  if (h == nullptr) return 0;
  uint64_t packed = 0;
  Overlays::Of(h).Update([&](OverlayState& s) { packed = MoveOffset(s.water_x, s.water_y, dx, dy); });
  return packed;
}

// The remainder keeps its sign, so the angle lies between -359999 and 359999: 45000 turned by
// 350000 gives 35000, while 0 turned by -90000 stays -90000. Turning by 0 reads the angle.
int32_t vgrab_water_rotate(HVgrab h, int32_t thousandths) {
  if (h == nullptr) return 0;
  int32_t angle = 0;
  Overlays::Of(h).Update([&](OverlayState& s) {
    // Whole turns drop out, so turning back by the answer always reaches zero.
    s.water_rotation = int32_t((int64_t(s.water_rotation) + thousandths) % 360000);
    angle = s.water_rotation;
  });
  return angle;
}
