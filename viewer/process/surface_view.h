#pragma once
// The 3D surface: a relief of a 24-bit picture drawn with OpenGL's fixed pipeline
// (matrix stack, vertex colours, luminance textures) in a compatibility context.
// All state lives in its SurfaceModel; the dialog changes it and repaints. The
// mesh is built on the processor (surface_mesh.h) and rebuilt only when what it
// depends on changes, so turning, tilting and zooming only redraw it.
#include <QOpenGLWidget>
#include <QString>

#include <array>
#include <optional>

#include "surface_mesh.h"

namespace kestrix {
class Dib;
}

class C3DSurface : public QOpenGLWidget {
 public:
  static constexpr int kControlId = 1679;
  static constexpr int kGlyphCount = 13;

  // `picture` is the 24-bit copy the dialog's owner frees after the dialog.
  C3DSurface(const kestrix::Dib& picture, QWidget* parent);
  ~C3DSurface() override;

  SurfaceModel& Model() { return model_; }
  const SurfaceModel& Model() const { return model_; }
  // Model reset, then a repaint.
  void Reset();
  // Every change the dialog makes ends here: invalidation without erasing.
  void Repaint() { update(); }

  // Whether a context was made (the first paint happened on one); without it the
  // dialog stays without a surface and paints nothing.
  bool HasContext() const { return hasContext_; }
  // GL_RENDERER of the context, empty without one.
  QString Renderer() const { return renderer_; }
  // The OpenGL textures of the glyph table's names 1 to 13, 0 where none was made.
  std::array<unsigned, kGlyphCount> GlyphTextures() const { return glyphTextures_; }
  // The glyph image of `c` that is uploaded: 8-bit grey, the table's black box.
  static std::optional<std::vector<uint8_t>> GlyphImage(char c, int width, int height);

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  void MakeGlyphTextures();
  void DeleteGlyphTextures();
  void DrawAxes();
  void DrawAxis(const AxisDrawing& axis);
  void DrawMesh();
  bool MeshIsCurrent() const;

  SurfaceModel model_;
  SurfaceMesh mesh_;
  // What the built mesh was made from; a different one rebuilds it.
  struct MeshSource {
    SurfaceSettings settings;
    SurfaceVec light, eye;
  };
  std::optional<MeshSource> built_;
  std::vector<int32_t> rowPositions_;  // x, h, z of the two grid rows being drawn
  bool hasContext_ = false;
  QString renderer_;
  std::array<unsigned, kGlyphCount> glyphTextures_{};
};
