#pragma once
// The 3D surface's model without Qt or OpenGL: the view state with its defaults, the
// sampled mesh of a 24-bit picture (heights, vertex colours from the pixel or from
// five bands, per-vertex lighting over grid normals) and the axes' unit, ticks and
// label quads. The surface widget only hands what is built here to OpenGL.
//
// Mesh coordinates: the vertex of column x and stored row y (row 0 is the bottom
// row) lies at (x, h, -y), h the pixel's rounded luminance.
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

struct AxisGlyph;

namespace kestrix {
class Dib;
}

struct SurfaceVec {
  float x = 0, y = 0, z = 0;
};

enum SurfaceMeshKind : int { kMeshLineStrips = 0, kMeshQuads = 1, kMeshTriangles = 2 };

// What the dialog changes and Reset copies back from the defaults.
struct SurfaceSettings {
  float scale = 0.1f;        // the picture's width in normalised device units
  float wheelStep = 12.0f;   // step of the last wheel zoom; the default is the wheel's base
  int wheelLevel = 0;
  float heightFactor = 2.0f;  // divides the height range
  float ambient = 1.0f;
  float shininess = 1.0f;
  float specular = 1.0f;
  float diffuse = 0.8f;
  float turnIncrement = 10.0f;  // added at the first paint after creation or reset
  float tiltIncrement = -44.0f;
  float background = 1.0f;  // grey of the clear colour
  int rowStep = 10;
  int columnStep = 10;
  int meshKind = kMeshQuads;
  bool trueColour = true;
  bool filled = true;
  bool lighting = false;
  bool axesShown = false;
};

// Lighting of one vertex: the factor f the base colour b is multiplied by per channel.
struct SurfaceLight {
  SurfaceVec light;  // light position, mesh coordinates
  SurfaceVec eye;    // eye position of the specular term
  float ambient = 1.0f, diffuse = 0.8f, specular = 1.0f, shininess = 1.0f;
};

// The sampled mesh: `columns` x `rows` grid vertices, row by row from row 0.
struct SurfaceMesh {
  int columns = 0, rows = 0;
  int columnStep = 1, rowStep = 1;
  int kind = kMeshQuads;
  std::vector<uint8_t> heights;  // one per vertex
  std::vector<uint8_t> colours;  // red, green, blue per vertex
  // One row of cells (quads: 4 indices per cell, triangles: 6 per cell), relative to
  // the first vertex of the cell row's lower grid row; the upper row is `columns` on.
  // Empty for line strips.
  std::vector<uint32_t> cellIndices;

  SurfaceVec Position(int column, int row) const {
    return {float(column * columnStep), float(heights[size_t(row) * size_t(columns) + size_t(column)]),
            -float(row * rowStep)};
  }
};

// floor(0.587 G + 0.299 R + 0.114 B + 0.5) in double precision.
int SurfaceHeight(uint8_t red, uint8_t green, uint8_t blue);
// The band colour of the largest channel m (thresholds 63.75, 84.15, 127.5, 191.25).
SurfaceVec BandColour(int largest);
// The lighting factor of base colour `base` (0..1) at `position` with unit normal
// `normal`.
SurfaceVec LightingFactor(const SurfaceLight& light, SurfaceVec position, SurfaceVec normal, SurfaceVec base);
// The colour a vertex gets: b x f in true colour (f = (1, 1, 1) without lighting),
// the band colour otherwise.
SurfaceVec VertexColour(uint8_t red, uint8_t green, uint8_t blue, bool trueColour, const SurfaceLight* light,
                        SurfaceVec position, SurfaceVec normal);
// The unit normal at grid vertex (column, row) of `mesh` for its kind (ring of
// neighbours; a neighbour outside the grid is taken at the vertex's own column or row).
SurfaceVec GridNormal(const SurfaceMesh& mesh, int column, int row);

// The axes' unit: max(W, H) / 10 rounded down to its first digit, at least 1 (a
// picture under 100 pixels would give 0 and ticks that never advance).
int AxisUnit(int width, int height);

struct AxisTick {
  int at;
  float length;
};
// The ticks of an axis of `length` in `unit`s: long every unit, medium at half a unit
// past each unit, short every tenth except on half units; each step at least 1.
std::vector<AxisTick> AxisTicks(int length, int unit, float longTick, float mediumTick, float shortTick);
// The value axis: 0 to 255 whatever the picture's range.
std::vector<AxisTick> ValueAxisTicks(int unit);

// One character of an axis label: its texture (the glyph table's name) and quad.
struct GlyphQuad {
  int texture;
  float left, bottom, right, top;
};
// The quads of `text` starting at pen x, baseline y, with the horizontal and vertical
// text scales; characters the table lacks are left out.
std::vector<GlyphQuad> LabelQuads(const std::map<char, AxisGlyph>& glyphs, std::string_view text, float x, float y,
                                  float horizontalScale, float verticalScale);

// One axis (in its own frame) as the surface draws it: the band, the ticks and the
// labels.
struct AxisDrawing {
  std::array<float, 4> band{};  // x0, y0, x1, y1
  std::vector<AxisTick> ticks;
  bool ticksDownwards = true;  // the X and Z axes' ticks hang below the band
  std::vector<GlyphQuad> labels;
};
// The far X axis ("X", length W), the right Z axis ("Z", length H) and the value axis
// ("Y", 0 to 255).
AxisDrawing LengthAxis(const std::map<char, AxisGlyph>& glyphs, int length, int unit, char name);
AxisDrawing ValueAxis(const std::map<char, AxisGlyph>& glyphs, int unit);

// The surface's state: the picture's statistics, the view and the mesh settings.
// The dialog changes the fields directly and then repaints.
class SurfaceModel {
 public:
  // `picture` is 24-bit and outlives the model (the dialog's owner frees it after).
  explicit SurfaceModel(const kestrix::Dib& picture);

  // Every default back, turn and tilt 0, light and eye over the picture's middle at
  // the peak luminance; the next paint applies the start angles again.
  void Reset();
  // The start of a paint: with the set-up flag on, the viewport (8192 wide, centred
  // on a client of the given size) and the start angles. True when it did that.
  bool BeginPaint(int clientWidth, int clientHeight);

  // The model-view scales: sx = scale / W, sy = scale / (height range x factor),
  // sz = scale / H. A picture whose bytes are all equal has height range 1.
  SurfaceVec Scales() const;
  // The mesh of the current kind, colours and lighting.
  void BuildMesh(SurfaceMesh& mesh) const;
  SurfaceLight Light() const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int MinimumByte() const { return minimum_; }
  int MaximumByte() const { return maximum_; }
  int PeakLuminance() const { return peak_; }
  const kestrix::Dib& Picture() const { return picture_; }

  const SurfaceSettings defaults{};
  SurfaceSettings settings{};
  float turn = 0, tilt = 0;
  int panX = 0, panY = 0;
  SurfaceVec light, eye;
  bool setUp = true;
  bool glyphsMade = false;
  bool leftDrag = false, rightDrag = false;
  int lastLeftX = 0, lastLeftY = 0, lastRightX = 0, lastRightY = 0;
  // The viewport applied at set-up: origin and size in pixels.
  int viewportX = 0, viewportY = 0;
  float viewportWidth = 0, viewportHeight = 0;

 private:
  const kestrix::Dib& picture_;
  int width_ = 0, height_ = 0;
  int minimum_ = 0, maximum_ = 0, peak_ = 0;
};
