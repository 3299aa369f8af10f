#include "view/analysis_commands.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/dib.h"
#include "view/scope_view.h"

namespace kestrix {

namespace {

bool StillKind(unsigned kind) { return !IsLiveKind(kind); }

// The deep forms' scale maximum by bit count.
int32_t DeepMaximum(int bits) { return int32_t((1u << (bits / 3)) - 1u); }

// The colour of a pixel of a palette, 16-, 24- or 32-bit picture as the system reads
// it from a section of that form: (red, green, blue).
ProfileSample ReadPixel(const Dib& d, const uint8_t* row, int x) {
  const int bits = d.bitCount();
  if (bits <= 8) {
    const int perByte = 8 / bits;
    const int shift = 8 - bits * (x % perByte + 1);
    const int index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
    const RGBQUAD* table = DibColours(d);
    const int count = DibPaletteCount(d);
    if (!table || index >= count) return {0, 0, 0};
    return {table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue};
  }
  if (bits == 16) {  // 5-5-5, each field in the top bits of its byte
    const unsigned v = unsigned(row[x * 2]) | unsigned(row[x * 2 + 1]) << 8;
    return {uint16_t(((v >> 10) & 31) << 3), uint16_t(((v >> 5) & 31) << 3), uint16_t((v & 31) << 3)};
  }
  const uint8_t* p = row + size_t(x) * size_t(bits / 8);
  return {p[2], p[1], p[0]};
}

bool ReadableForm(const Dib& d) {
  const int bits = d.bitCount();
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32 || DibIsDeep(d);
}

bool ProfileAvailable(const CScopeView& v) {
  if (StillKind(v.Kind())) return v.HasImage();
  const auto& engine = v.Services().live.engine;
  return engine && engine(&v) != nullptr;
}

void Profile(CScopeView& v) {
  const ViewServices::Analysis& a = v.Services().analysis;
  if (!ProfileAvailable(v) || !a.showProfile) return;
  a.showProfile();
  const bool visible = a.profileVisible && a.profileVisible();
  if (!visible) return;
  const CScopeView* shown = a.profileSource ? a.profileSource() : nullptr;
  if (shown != &v) {
    if (a.setProfileSource) a.setProfileSource(&v, IsLiveKind(v.Kind()));
  }
  if (a.updateProfile) a.updateProfile();
}

}  // namespace

void LineDda(ViewPoint from, ViewPoint to, std::vector<ViewPoint>& out) {
  const int dx = to.x - from.x, dy = to.y - from.y;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  // The step along the longer axis is one pixel; the other coordinate is rounded to
  // the nearest pixel, halves away from the start.
  auto along = [steps](int start, int delta, int i) {
    const int64_t twice = 2 * int64_t(delta) * i;
    const int64_t rounded = twice >= 0 ? (twice + steps) / (2 * int64_t(steps)) : -((-twice + steps) / (2 * int64_t(steps)));
    return start + int(rounded);
  };
  for (int i = 0; i < steps; ++i) out.push_back({along(from.x, dx, i), along(from.y, dy, i)});
}

bool IsProfileShape(int shape) {
  return shape == 2 || shape == 6 || shape == 16 || shape == 17 || shape == 19 || shape == 26;
}

std::vector<ViewPoint> ProfilePoints(int shape, const std::vector<ViewPoint>& points) {
  std::vector<ViewPoint> segments, out;
  if (points.size() < 2 || !IsProfileShape(shape)) return out;
  if (shape == 2) {
    LineDda(points[0], points[1], segments);
  } else {
    for (size_t i = 1; i < points.size(); ++i) LineDda(points[i - 1], points[i], segments);
    if (shape == 6 || shape == 26) LineDda(points.back(), points.front(), segments);
  }
  for (const ViewPoint p : segments)
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  return out;
}

int32_t SamplePicture(const Dib& d, const std::vector<ViewPoint>& points, std::vector<ProfileSample>& out) {
  if (d.empty() || !ReadableForm(d)) return 0;
  const int width = int(d.width()), height = int(d.height());
  const size_t stride = DibStride(d);
  const uint8_t* rows = DibGetBits(d);
  const bool deep = DibIsDeep(d);
  size_t taken = 0;
  for (const ViewPoint p : points) {
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) continue;
    const uint8_t* row = rows + size_t(height - 1 - p.y) * stride;
    if (deep) {
      const uint8_t* px = row + size_t(p.x) * 6;
      auto sample = [px](int i) { return uint16_t(px[i * 2] | px[i * 2 + 1] << 8); };
      out.push_back({sample(2), sample(1), sample(0)});
    } else {
      out.push_back(ReadPixel(d, row, p.x));
    }
    ++taken;
  }
  if (taken == 0) return 0;
  return deep ? DeepMaximum(d.bitCount()) : 255;
}

bool HasProfileLine(CScopeView& v, int* shapeOut, std::vector<ViewPoint>* pointsOut) {
  const auto& focused = v.Services().layers.focusedShape;
  int shape = -1;
  std::vector<ViewPoint> points;
  if (!focused || !focused(&v, shape, points) || !IsProfileShape(shape)) return false;
  if (shapeOut) *shapeOut = shape;
  if (pointsOut) *pointsOut = std::move(points);
  return true;
}

int32_t SampleProfile(CScopeView& v, std::vector<ProfileSample>& data, int64_t* engineContext) {
  if (StillKind(v.Kind()) && !v.HasImage()) return 0;
  int shape = -1;
  std::vector<ViewPoint> corners;
  if (!HasProfileLine(v, &shape, &corners)) return -1;
  const std::vector<ViewPoint> points = ProfilePoints(shape, corners);
  if (points.size() < 2) return 0;
  if (v.HasImage()) return SamplePicture(v.Picture(), points, data);
  if (!IsLiveKind(v.Kind())) return 0;
  const auto& engine = v.Services().live.engine;
  HVgrab h = engine ? engine(&v) : nullptr;
  std::vector<VgrabPoint> asked(points.size());
  std::transform(points.begin(), points.end(), asked.begin(), [](ViewPoint p) { return VgrabPoint{p.x, p.y}; });
  const size_t first = data.size();
  data.resize(first + points.size());
  int32_t maximum = 0;
  const int32_t got =
      vgrab_get_pixel(h, asked.data(), int32_t(asked.size()), data[first].data(), &maximum, engineContext);
  if (got < 0) {
    std::vector<ProfileSample>().swap(data);
    return 0;
  }
  data.resize(first + size_t(got));
  return maximum;
}

std::optional<bool> AnalysisCommandEnabled(const CScopeView& v, int command) {
  const ViewServices::Analysis& a = v.Services().analysis;
  switch (command) {
    case kCmdSurfacePlot: return v.HasImage() && v.Picture().bitCount() == 24 && bool(a.surfacePlot);
    case kCmdProfile: return ProfileAvailable(v) && bool(a.showProfile);
    case kCmdHistogram: return v.HasImage() && !DibIsDeep(v.Picture()) && bool(a.histogramDialog);
    default: return std::nullopt;
  }
}

std::optional<bool> AnalysisCommandChecked(const CScopeView& v, int command) {
  if (command != kCmdProfile) return std::nullopt;
  const auto& visible = v.Services().analysis.profileVisible;
  return visible && visible();
}

bool RunAnalysisCommand(CScopeView& v, int command) {
  const ViewServices::Analysis& a = v.Services().analysis;
  switch (command) {
    case kCmdSurfacePlot: {
      if (!v.HasImage() || v.Picture().bitCount() != 24 || !a.surfacePlot) return true;
      // The plot works on a copy: the view's picture is never changed.
      const Dib copy = v.Picture().clone();
      if (!copy.empty()) a.surfacePlot(&v, copy);
      return true;
    }
    case kCmdProfile: Profile(v); return true;
    case kCmdHistogram:
      if (v.HasImage() && a.histogramDialog) a.histogramDialog(&v, v.Picture());
      return true;
    default: return false;
  }
}

}  // namespace kestrix
