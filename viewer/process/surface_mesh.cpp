#include "surface_mesh.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "imaging/dib.h"
#include "imaging/dib_vector_forms.h"
#include "viewer_globals.h"

namespace {

// The per-vertex helpers are forced inline: the lit mesh calls them for every vertex.
#define SURFACE_INLINE [[gnu::always_inline]] inline

SURFACE_INLINE SurfaceVec Sub(SurfaceVec a, SurfaceVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SURFACE_INLINE SurfaceVec Add(SurfaceVec a, SurfaceVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SURFACE_INLINE SurfaceVec Times(SurfaceVec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
SURFACE_INLINE float Dot(SurfaceVec a, SurfaceVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
SURFACE_INLINE SurfaceVec Cross(SurfaceVec a, SurfaceVec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector stays zero: a light sitting on the vertex lights nothing instead of
// turning the colour into NaN.
SURFACE_INLINE SurfaceVec Unit(SurfaceVec a) {
  const float length = std::sqrt(Dot(a, a));
  // The quotient is taken always and then selected, so that the lit span vectorises.
  const float inverse = 1.0f / length;
  const float scale = length > 0 ? inverse : 0.0f;
  return Times(a, scale);
}

// The rings of neighbours (column and row multiples of the steps), in the order
// whose cross products point upwards on a flat area.
struct RingStep {
  int column, row;
};
constexpr RingStep kLineRing[] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
constexpr RingStep kQuadRing[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
constexpr RingStep kTriangleRing[] = {{1, -1}, {1, 0}, {0, 1}, {-1, 1}, {-1, 0}, {0, -1}};

const uint8_t* PixelAt(const kestrix::Dib& picture, size_t stride, int column, int row) {
  return kestrix::DibGetBits(picture) + size_t(row) * stride + size_t(column) * 3;
}

}  // namespace

namespace {
// The sum is never negative, so truncation is the floor (without a library call). The
// double arithmetic stays: an exact integer form differs at some halves.
SURFACE_INLINE int HeightOf(uint8_t red, uint8_t green, uint8_t blue) {
  return int(0.587 * green + 0.299 * red + 0.114 * blue + 0.5);
}
}  // namespace

int SurfaceHeight(uint8_t red, uint8_t green, uint8_t blue) { return HeightOf(red, green, blue); }

SurfaceVec BandColour(int largest) {
  const double m = largest;
  if (m < 63.75) return {0.2f, 0.2f, 0.2f};
  if (m < 84.15) return {0.0f, 0.2f, 0.7f};
  if (m < 127.5) return {0.0f, 0.6f, 0.5f};
  if (m < 191.25) return {1.0f, 0.0f, 0.0f};
  return {1.0f, 1.0f, 0.0f};
}

namespace {

// kAnyExponent false: the exponent is 1 (the default) and needs no pow.
template <bool kAnyExponent = true>
SURFACE_INLINE SurfaceVec LitFactor(const SurfaceLight& light, SurfaceVec position, SurfaceVec normal,
                                    SurfaceVec base) {
  const SurfaceVec toLight = Unit(Sub(light.light, position));
  const SurfaceVec toEye = Unit(Sub(light.eye, position));
  const float along = Dot(normal, toLight);
  const float diffuse = 0.0f < along ? along : 0.0f;
  const SurfaceVec reflected = Add(Times(toLight, -1.0f), Times(normal, 2.0f * along));
  const float toward = Dot(reflected, toEye);
  const float mirror = 0.0f < toward ? toward : 0.0f;
  float spec = mirror;
  if constexpr (kAnyExponent) spec = light.shininess == 1.0f ? mirror : std::pow(mirror, light.shininess);
  const float lum = 0.587f * base.y + 0.299f * base.x + 0.114f * base.z;
  const float common = light.specular * spec * lum;
  const float lit = light.diffuse * diffuse + light.ambient;
  return {base.x * lit + common, base.y * lit + common, base.z * lit + common};
}

template <bool kAnyExponent = true>
SURFACE_INLINE SurfaceVec LitColour(const SurfaceLight& light, float red, float green, float blue,
                                    SurfaceVec position, SurfaceVec normal) {
  const SurfaceVec base{red / 255.0f, green / 255.0f, blue / 255.0f};
  const SurfaceVec f = LitFactor<kAnyExponent>(light, position, normal, base);
  return {base.x * f.x, base.y * f.y, base.z * f.z};
}

SURFACE_INLINE SurfaceVec Colour(uint8_t red, uint8_t green, uint8_t blue, bool trueColour, const SurfaceLight* light,
                                 SurfaceVec position, SurfaceVec normal) {
  if (!trueColour) return BandColour(std::max({red, green, blue}));
  if (!light) return {red / 255.0f, green / 255.0f, blue / 255.0f};
  return LitColour(*light, red, green, blue, position, normal);
}

}  // namespace

SurfaceVec LightingFactor(const SurfaceLight& light, SurfaceVec position, SurfaceVec normal, SurfaceVec base) {
  return LitFactor(light, position, normal, base);
}

SurfaceVec VertexColour(uint8_t red, uint8_t green, uint8_t blue, bool trueColour, const SurfaceLight* light,
                        SurfaceVec position, SurfaceVec normal) {
  return Colour(red, green, blue, trueColour, light, position, normal);
}

SurfaceVec GridNormal(const SurfaceMesh& mesh, int column, int row) {
  const RingStep* ring = kQuadRing;
  size_t count = std::size(kQuadRing);
  if (mesh.kind == kMeshLineStrips) {
    ring = kLineRing;
    count = std::size(kLineRing);
  } else if (mesh.kind == kMeshTriangles) {
    ring = kTriangleRing;
    count = std::size(kTriangleRing);
  }
  const SurfaceVec p = mesh.Position(column, row);
  SurfaceVec edges[6];
  for (size_t i = 0; i < count; ++i) {
    int c = column + ring[i].column, r = row + ring[i].row;
    if (c < 0 || c >= mesh.columns) c = column;
    if (r < 0 || r >= mesh.rows) r = row;
    edges[i] = Sub(mesh.Position(c, r), p);
  }
  SurfaceVec sum;
  for (size_t i = 0; i < count; ++i) sum = Add(sum, Cross(edges[i], edges[(i + 1) % count]));
  const SurfaceVec n = Unit(sum);
  // A grid of one vertex has no neighbours to lean on: it faces up.
  return n.x == 0 && n.y == 0 && n.z == 0 ? SurfaceVec{0, 1, 0} : n;
}

namespace {

// A channel 0..1 as 0.5..255.5, truncated by the byte conversion. Selects on values,
// so that the lit span vectorises.
SURFACE_INLINE float ChannelLevel(float v) {
  const float low = v < 0.0f ? 0.0f : v;
  return (low > 1.0f ? 1.0f : low) * 255.0f + 0.5f;
}

SURFACE_INLINE void StoreColour(uint8_t* out, SurfaceVec colour) {
  out[0] = uint8_t(ChannelLevel(colour.x));
  out[1] = uint8_t(ChannelLevel(colour.y));
  out[2] = uint8_t(ChannelLevel(colour.z));
}

// The sum of the ring's cross products at an inner grid vertex, written out for each
// kind (heights of the rows below, at and above the vertex; c, r the steps). It is
// the sum GridNormal forms, term for term, without its border cases; the tests
// compare the two over whole meshes.
template <int Kind>
SURFACE_INLINE SurfaceVec InnerNormalSum(const uint8_t* below, const uint8_t* at, const uint8_t* above, int i, float c, float r) {
  const float h = at[i];
  if constexpr (Kind == kMeshQuads) {
    return {2 * r * (float(at[i - 1]) - float(at[i + 1])), 4 * r * c, 2 * c * (float(above[i]) - float(below[i]))};
  } else if constexpr (Kind == kMeshTriangles) {
    const float a = below[i + 1] - h, b = at[i + 1] - h, u = above[i] - h, d = above[i - 1] - h,
                e = at[i - 1] - h, f = below[i] - h;
    return {r * (-2 * b + d - u + 2 * e + f - a), 6 * r * c, c * (b - a + 2 * u + d - e - 2 * f)};
  } else {
    const float a = below[i + 1] - h, b = above[i + 1] - h, u = above[i - 1] - h, d = below[i - 1] - h;
    return {r * (2 * u + 2 * d - 2 * a - 2 * b), 8 * r * c, c * (2 * b + 2 * u - 2 * a - 2 * d)};
  }
}

// The lit colours of the inner vertices first..first + count - 1 of an inner grid row
// (exponent 1), one lane per vertex: the pixels come in as planes, the colours go out
// clamped and scaled to 0..255 for the packing. The same arithmetic as LitColour.
template <int Kind>
SURFACE_INLINE void LitSpanBody(const uint8_t* __restrict below, const uint8_t* __restrict at,
                                const uint8_t* __restrict above, const float* __restrict red,
                                const float* __restrict green, const float* __restrict blue, size_t first,
                                size_t count, float c, float r, float z, const SurfaceLight& light,
                                float* __restrict outRed, float* __restrict outGreen, float* __restrict outBlue) {
  const SurfaceLight l = light;
  // 32-bit indices: the grid is far below 2^31 vertices wide, and they convert to float
  // without the branch an unsigned 64-bit conversion takes.
  const auto n = int32_t(count);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = int32_t(first) + k;
    const SurfaceVec normal = Unit(InnerNormalSum<Kind>(below, at, above, i, c, r));
    const SurfaceVec position{float(i) * c, float(at[i]), z};
    const SurfaceVec colour = LitColour<false>(l, red[k], green[k], blue[k], position, normal);
    outRed[k] = ChannelLevel(colour.x);
    outGreen[k] = ChannelLevel(colour.y);
    outBlue[k] = ChannelLevel(colour.z);
  }
}

#define KX_LIT_SPAN_PARAMS                                                                                    \
  (const uint8_t* below, const uint8_t* at, const uint8_t* above, const float* red, const float* green,      \
   const float* blue, size_t first, size_t count, float c, float r, float z, const SurfaceLight& light,       \
   float* outRed, float* outGreen, float* outBlue)
#define KX_LIT_SPAN_ARGS (below, at, above, red, green, blue, first, count, c, r, z, light, outRed, outGreen, outBlue)
// One inner span with its pixels taken apart into planes and its colours packed back
// into bytes, all in one vector form: the packing loops are a third of the work when
// left to the baseline instruction set.
template <int Kind>
SURFACE_INLINE void LitPackedSpanBody(const uint8_t* __restrict below, const uint8_t* __restrict at,
                                      const uint8_t* __restrict above, const uint8_t* __restrict pixels,
                                      size_t pixelStep, size_t count, float c, float r, float z,
                                      const SurfaceLight& light, float* __restrict planes, uint8_t* __restrict out) {
  float* red = planes;
  float* green = planes + count;
  float* blue = planes + 2 * count;
  float* outRed = planes + 3 * count;
  float* outGreen = planes + 4 * count;
  float* outBlue = planes + 5 * count;
  const auto n = int32_t(count);
  if (pixelStep == 3) {
    // Every pixel: a fixed stride the vectorizer can take apart.
    for (int32_t k = 0; k < n; ++k) {
      red[k] = pixels[3 * k + 2];
      green[k] = pixels[3 * k + 1];
      blue[k] = pixels[3 * k];
    }
  } else {
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t* p = pixels + size_t(k) * pixelStep;
      red[k] = p[2];
      green[k] = p[1];
      blue[k] = p[0];
    }
  }
  LitSpanBody<Kind>(below, at, above, red, green, blue, 1, count, c, r, z, light, outRed, outGreen, outBlue);
  for (int32_t k = 0; k < n; ++k) {
    out[3 * k] = uint8_t(outRed[k]);
    out[3 * k + 1] = uint8_t(outGreen[k]);
    out[3 * k + 2] = uint8_t(outBlue[k]);
  }
}

#define KX_PACKED_SPAN_PARAMS                                                                                  \
  (const uint8_t* below, const uint8_t* at, const uint8_t* above, const uint8_t* pixels, size_t pixelStep,     \
   size_t count, float c, float r, float z, const SurfaceLight& light, float* planes, uint8_t* out)
#define KX_PACKED_SPAN_ARGS (below, at, above, pixels, pixelStep, count, c, r, z, light, planes, out)
KX_VECTOR_FORMS(LitSpanLines, LitPackedSpanBody<kMeshLineStrips>, KX_PACKED_SPAN_PARAMS, KX_PACKED_SPAN_ARGS)
KX_VECTOR_FORMS(LitSpanQuads, LitPackedSpanBody<kMeshQuads>, KX_PACKED_SPAN_PARAMS, KX_PACKED_SPAN_ARGS)
KX_VECTOR_FORMS(LitSpanTriangles, LitPackedSpanBody<kMeshTriangles>, KX_PACKED_SPAN_PARAMS, KX_PACKED_SPAN_ARGS)

// The height in exact integers: floor((587 G + 299 R + 114 B + 500) / 1000). It agrees
// with the double form except where the quotient is whole (a half in the double form,
// which its rounding may put either side): there the double form decides.
SURFACE_INLINE uint32_t ExactHeightSum(uint32_t red, uint32_t green, uint32_t blue) {
  return 587 * green + 299 * red + 114 * blue + 500;
}

// A chunk of a grid row's heights from every pixel (column step 1) in integers; true
// when a pixel of the chunk sits on a half and needs the double form.
SURFACE_INLINE bool HeightChunkBody(const uint8_t* __restrict row, uint8_t* __restrict heights, int32_t n) {
  uint32_t halves = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t sum = ExactHeightSum(row[3 * i + 2], row[3 * i + 1], row[3 * i]);
    const uint32_t quotient = sum / 1000;
    heights[i] = uint8_t(quotient);
    halves |= uint32_t(sum == quotient * 1000);
  }
  return halves != 0;
}
#define KX_HEIGHT_PARAMS (const uint8_t* row, uint8_t* heights, int32_t n)
#define KX_HEIGHT_ARGS (row, heights, n)
KX_AVX2 static bool HeightChunkAvx2 KX_HEIGHT_PARAMS { return HeightChunkBody KX_HEIGHT_ARGS; }
static bool HeightChunkBase KX_HEIGHT_PARAMS { return HeightChunkBody KX_HEIGHT_ARGS; }

void HeightRow(const uint8_t* row, uint8_t* heights, int32_t n) {
  const auto chunk = ::kestrix::vector_forms::UseAvx2() ? HeightChunkAvx2 : HeightChunkBase;
  constexpr int32_t kChunk = 256;
  for (int32_t first = 0; first < n; first += kChunk) {
    const int32_t count = std::min(kChunk, n - first);
    const uint8_t* pixels = row + size_t(first) * 3;
    uint8_t* out = heights + first;
    if (!chunk(pixels, out, count)) continue;
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* p = pixels + size_t(i) * 3;
      if (ExactHeightSum(p[2], p[1], p[0]) % 1000 == 0) out[i] = uint8_t(HeightOf(p[2], p[1], p[0]));
    }
  }
}

// An unlit true-colour row of every pixel: each vertex shows its pixel, red first.
SURFACE_INLINE void PixelColourRowBody(const uint8_t* __restrict row, uint8_t* __restrict out, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    out[3 * i] = row[3 * i + 2];
    out[3 * i + 1] = row[3 * i + 1];
    out[3 * i + 2] = row[3 * i];
  }
}
KX_VECTOR_FORMS(PixelColourRow, PixelColourRowBody, (const uint8_t* row, uint8_t* out, int32_t n), (row, out, n))

// Pixel planes and lit colours of one grid row's inner span.
struct LitScratch {
  std::vector<float> planes;
  void Resize(size_t columns) { planes.resize(columns * 6); }
};

// The lit colours of grid row j: inner vertices through the written-out sums (with
// exponent 1 in the vector span), the border ones through GridNormal's substitutions.
template <int Kind>
void LitRow(const SurfaceMesh& mesh, const SurfaceLight& lighting, const uint8_t* pixels, int j, uint8_t* out,
            LitScratch& scratch) {
  const auto columns = size_t(mesh.columns);
  const uint8_t* at = mesh.heights.data() + size_t(j) * columns;
  const bool innerRow = j > 0 && j + 1 < mesh.rows;
  const float c = float(mesh.columnStep), r = float(mesh.rowStep), z = -float(j * mesh.rowStep);
  const size_t pixelStep = size_t(mesh.columnStep) * 3;
  const auto scalar = [&](size_t i) {
    const bool inner = innerRow && i > 0 && i + 1 < columns;
    const SurfaceVec normal = inner ? Unit(InnerNormalSum<Kind>(at - columns, at, at + columns, int(i), c, r))
                                    : GridNormal(mesh, int(i), j);
    const SurfaceVec position{float(int32_t(i)) * c, float(at[i]), z};
    const uint8_t* p = pixels + i * pixelStep;
    StoreColour(out + i * 3, Colour(p[2], p[1], p[0], true, &lighting, position, normal));
  };
  if (!innerRow || columns < 3 || lighting.shininess != 1.0f) {
    for (size_t i = 0; i < columns; ++i) scalar(i);
    return;
  }
  const size_t count = columns - 2;
  const auto span = Kind == kMeshLineStrips ? LitSpanLines : Kind == kMeshTriangles ? LitSpanTriangles : LitSpanQuads;
  span(at - columns, at, at + columns, pixels + pixelStep, pixelStep, count, c, r, z, lighting,
       scratch.planes.data(), out + 3);
  scalar(0);
  scalar(columns - 1);
}

}  // namespace

int AxisUnit(int width, int height) {
  int unit = std::max(width, height) / 10;
  int magnitude = 1;
  while (unit / magnitude >= 10) magnitude *= 10;
  unit = unit / magnitude * magnitude;
  return std::max(unit, 1);
}

std::vector<AxisTick> AxisTicks(int length, int unit, float longTick, float mediumTick, float shortTick) {
  unit = std::max(unit, 1);
  const int half = std::max(unit / 2, 1), tenth = std::max(unit / 10, 1);
  std::vector<AxisTick> ticks;
  for (int at = 0; at <= length; at += unit) ticks.push_back({at, longTick});
  for (int at = unit / 2; at <= length; at += unit) ticks.push_back({at, mediumTick});
  for (int at = 0; at <= length; at += tenth)
    if (at % half != 0) ticks.push_back({at, shortTick});
  return ticks;
}

std::vector<AxisTick> ValueAxisTicks(int unit) {
  std::vector<AxisTick> ticks;
  for (int at = 0; at <= 255; at += 50) ticks.push_back({at, float(unit / 4)});
  for (int at = 25; at <= 255; at += 50) ticks.push_back({at, float(unit / 8)});
  for (int at = 0; at <= 255; at += 5)
    if (at % 25 != 0) ticks.push_back({at, float(unit / 16)});
  return ticks;
}

std::vector<GlyphQuad> LabelQuads(const std::map<char, AxisGlyph>& glyphs, std::string_view text, float x, float y,
                                  float horizontalScale, float verticalScale) {
  std::vector<GlyphQuad> quads;
  for (const char c : text) {
    const auto it = glyphs.find(c);
    if (it == glyphs.end()) continue;
    const AxisGlyph& g = it->second;
    const float left = x + float(g.bearingX) * horizontalScale;
    const float bottom = y - float(g.height - g.bearingY) * verticalScale;
    quads.push_back({g.texture, left, bottom, left + float(g.width) * horizontalScale,
                     bottom + float(g.height) * verticalScale});
    x += float(g.advance) / 64.0f * horizontalScale * 0.8f;
  }
  return quads;
}

namespace {

float GlyphWidthOfX(const std::map<char, AxisGlyph>& glyphs) {
  const auto it = glyphs.find('X');
  return it == glyphs.end() || it->second.width == 0 ? 1.0f : float(it->second.width);
}
float GlyphHeightOfX(const std::map<char, AxisGlyph>& glyphs) {
  const auto it = glyphs.find('X');
  return it == glyphs.end() || it->second.height == 0 ? 1.0f : float(it->second.height);
}

void AppendNumber(std::vector<GlyphQuad>& labels, const std::map<char, AxisGlyph>& glyphs, int value, float y,
                  float horizontalScale, float verticalScale) {
  const std::string digits = std::to_string(value);
  const float x = float(value) - float(digits.size() / 2) * GlyphWidthOfX(glyphs) * horizontalScale;
  const std::vector<GlyphQuad> quads = LabelQuads(glyphs, digits, x, y, horizontalScale, verticalScale);
  labels.insert(labels.end(), quads.begin(), quads.end());
}

}  // namespace

AxisDrawing LengthAxis(const std::map<char, AxisGlyph>& glyphs, int length, int unit, char name) {
  const float hs = float(unit) * 0.1f / GlyphWidthOfX(glyphs), vs = 9.8f / GlyphHeightOfX(glyphs);
  AxisDrawing axis;
  axis.band = {0.0f, 0.0f, float(length), -14.0f};
  axis.ticks = AxisTicks(length, unit, 14, 7, 3);
  axis.labels = LabelQuads(glyphs, std::string_view(&name, 1), 3 * GlyphWidthOfX(glyphs) * hs, -30, hs, vs);
  for (int value = 2 * unit; value < length; value += 2 * unit) AppendNumber(axis.labels, glyphs, value, -30, hs, vs);
  return axis;
}

AxisDrawing ValueAxis(const std::map<char, AxisGlyph>& glyphs, int unit) {
  // The axis stands turned a quarter: its text scales are the other way round.
  const float hs = 9.8f / GlyphHeightOfX(glyphs), vs = float(unit) * 0.1f / GlyphWidthOfX(glyphs);
  AxisDrawing axis;
  axis.band = {0.0f, 0.0f, 255.0f, float(unit / 4)};
  axis.ticks = ValueAxisTicks(unit);
  axis.ticksDownwards = false;
  const float y = float(2 * (unit / 4) + 2);
  axis.labels = LabelQuads(glyphs, "Y", 0, y, hs, vs);
  for (const int value : {100, 200}) AppendNumber(axis.labels, glyphs, value, y, hs, vs);
  return axis;
}

SurfaceModel::SurfaceModel(const kestrix::Dib& picture) : picture_(picture) {
  width_ = int(picture.width());
  height_ = int(picture.height());
  const size_t stride = kestrix::DibStride(picture);
  int low = 255, high = 0;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = PixelAt(picture, stride, 0, y);
    const auto [lo, hi] = std::minmax_element(row, row + size_t(width_) * 3);
    low = std::min<int>(low, *lo);
    high = std::max<int>(high, *hi);
  }
  minimum_ = width_ > 0 && height_ > 0 ? low : 0;
  maximum_ = width_ > 0 && height_ > 0 ? high : 0;
  for (int y = 0; y < height_; y += 10)
    for (int x = 0; x < width_; x += 10) {
      const uint8_t* p = PixelAt(picture, stride, x, y);
      peak_ = std::max(peak_, SurfaceHeight(p[2], p[1], p[0]));
    }
  Reset();
}

void SurfaceModel::Reset() {
  settings = defaults;
  turn = tilt = 0;
  panX = panY = 0;
  light = eye = SurfaceVec{float(width_) / 2, float(peak_), float(height_) / 2};
  setUp = true;
  glyphsMade = false;
  leftDrag = rightDrag = false;
}

bool SurfaceModel::BeginPaint(int clientWidth, int clientHeight) {
  if (!setUp) return false;
  viewportWidth = 8192;
  viewportHeight = width_ > 0 ? 8192.0f * float(height_) / float(width_) : 8192.0f;
  viewportX = int(-(8192 - clientWidth) / 2.0f);
  viewportY = int(-(viewportHeight - float(clientHeight)) / 2.0f);
  turn += settings.turnIncrement;
  tilt += settings.tiltIncrement;
  setUp = false;
  return true;
}

SurfaceVec SurfaceModel::Scales() const {
  // A flat picture has no height range: it counts as 1, a flat relief.
  const int range = std::max(maximum_ - minimum_, 1);
  return {settings.scale / float(std::max(width_, 1)), settings.scale / (float(range) * settings.heightFactor),
          settings.scale / float(std::max(height_, 1))};
}

SurfaceLight SurfaceModel::Light() const {
  return {light, eye, settings.ambient, settings.diffuse, settings.specular, settings.shininess};
}

namespace {

// Bands of rows built side by side: one per processor up to 8, for meshes large enough
// that a thread pays for itself, each band at least 16 rows.
int MeshBands(size_t vertices, int rows) {
  if (vertices < (size_t(1) << 18)) return 1;
  const int processors = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  return std::clamp(rows / 16, 1, processors);
}

}  // namespace

void SurfaceModel::BuildMesh(SurfaceMesh& mesh) const {
  const int c = std::max(settings.columnStep, 1), r = std::max(settings.rowStep, 1);
  mesh.columnStep = c;
  mesh.rowStep = r;
  mesh.kind = settings.meshKind;
  mesh.columns = width_ > 0 ? (width_ - 1) / c + 1 : 0;
  mesh.rows = height_ > 0 ? (height_ - 1) / r + 1 : 0;
  const size_t count = size_t(mesh.columns) * size_t(mesh.rows);
  mesh.heights.resize(count);
  mesh.colours.resize(count * 3);
  const size_t stride = kestrix::DibStride(picture_);
  const auto heightsOf = [&](int j) {
    uint8_t* h = mesh.heights.data() + size_t(j) * size_t(mesh.columns);
    const uint8_t* row = PixelAt(picture_, stride, 0, j * r);
    if (c == 1) {
      HeightRow(row, h, int32_t(mesh.columns));
    } else {
      for (int i = 0; i < mesh.columns; ++i) {
        const uint8_t* p = row + size_t(i) * size_t(c) * 3;
        h[i] = uint8_t(SurfaceHeight(p[2], p[1], p[0]));
      }
    }
  };
  const bool lit = settings.lighting && settings.trueColour;
  const SurfaceLight lighting = Light();
  const auto coloursOf = [&](int j, LitScratch& scratch) {
    const uint8_t* row = PixelAt(picture_, stride, 0, j * r);
    uint8_t* out = mesh.colours.data() + size_t(j) * size_t(mesh.columns) * 3;
    if (!lit && settings.trueColour && c == 1) {
      PixelColourRow(row, out, int32_t(mesh.columns));
    } else if (!lit && settings.trueColour) {
      // Unlit, a vertex shows its pixel: b x 255 gives the bytes back.
      for (int i = 0; i < mesh.columns; ++i, out += 3) {
        const uint8_t* p = row + size_t(i) * size_t(c) * 3;
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
    } else if (!lit) {
      for (int i = 0; i < mesh.columns; ++i, out += 3) {
        const uint8_t* p = row + size_t(i) * size_t(c) * 3;
        StoreColour(out, BandColour(std::max({p[0], p[1], p[2]})));
      }
    } else if (mesh.kind == kMeshLineStrips) {
      LitRow<kMeshLineStrips>(mesh, lighting, row, j, out, scratch);
    } else if (mesh.kind == kMeshTriangles) {
      LitRow<kMeshTriangles>(mesh, lighting, row, j, out, scratch);
    } else {
      LitRow<kMeshQuads>(mesh, lighting, row, j, out, scratch);
    }
  };
  // The rows in bands, one thread each. The first and last row of every band get their
  // heights first, so a band never reads a row another thread is writing; inside a
  // band the heights run one row ahead of the colours, so each pixel row is still in
  // the cache when its colours are taken.
  const int bands = MeshBands(count, mesh.rows);
  std::vector<LitScratch> scratch(static_cast<size_t>(bands));
  if (lit)
    for (LitScratch& s : scratch) s.Resize(size_t(mesh.columns));
  const auto firstRow = [&](int b) { return int(int64_t(mesh.rows) * b / bands); };
  for (int b = 0; b < bands; ++b) {
    const int first = firstRow(b), last = firstRow(b + 1);
    if (first < last) heightsOf(first);
    if (last - 1 > first) heightsOf(last - 1);
  }
  const auto band = [&](int b) {
    const int first = firstRow(b), last = firstRow(b + 1);
    for (int j = first; j < last; ++j) {
      if (j + 1 < last - 1) heightsOf(j + 1);
      coloursOf(j, scratch[size_t(b)]);
    }
  };
  std::vector<std::thread> workers;
  int inlineFrom = 1;
  try {
    for (; inlineFrom < bands; ++inlineFrom) workers.emplace_back(band, inlineFrom);
  } catch (const std::system_error&) {
    // No thread to be had: the remaining bands run here.
  }
  band(0);
  for (int b = inlineFrom; b < bands; ++b) band(b);
  for (std::thread& worker : workers) worker.join();
  mesh.cellIndices.clear();
  if (mesh.kind == kMeshLineStrips) return;
  const auto n = uint32_t(mesh.columns);
  // The cells between neighbouring sampled columns: a partial cell at the right or top
  // border has no corner inside the picture and is not drawn.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    if (mesh.kind == kMeshQuads) {
      mesh.cellIndices.insert(mesh.cellIndices.end(), {i, i + 1, i + 1 + n, i + n});
    } else {
      mesh.cellIndices.insert(mesh.cellIndices.end(), {i, i + 1, i + n, i + 1, i + n, i + 1 + n});
    }
  }
}
