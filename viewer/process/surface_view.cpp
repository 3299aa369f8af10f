/*
 * Shows a picture as a 3D surface in a Qt widget, using OpenGL's fixed-function pipeline. A paint
 * takes the view from the model, sets up the matrix stack and draws the axes, if shown, before the
 * mesh. The mesh is kept between paints with a copy of the settings and light it was built from,
 * and is rebuilt when the ones that matter differ. The glyph textures belong to the widget's
 * context, so they are made and deleted only while it is current. Without a context, painting and
 * clean-up do nothing.
 */
#include "surface_view.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSurfaceFormat>

#include <dlfcn.h>

#include <algorithm>

#include "viewer_globals.h"

namespace {

// The order fixes the texture numbers: character i goes to slot i and is texture i + 1 in the
// label quads, so 'X' at index 10 is texture 11. kGlyphCount must not run past this string.
constexpr char kGlyphCharacters[] = "0123456789XYZ";
constexpr float kAxisGrey = 0.46875f, kTickGrey = 0.90625f;

// Compares exactly, without a tolerance, so that even the smallest move of the light counts as a
// change.
bool SameLight(const SurfaceVec& a, const SurfaceVec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

C3DSurface::C3DSurface(const kestrix::Dib& picture, QWidget* parent) : QOpenGLWidget(parent), model_(picture) {
  setObjectName(QString::number(kControlId));
  // The dialog's own mouse handlers steer the surface, as they do over a static control.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The compatibility profile is needed because glBegin, the matrix stack, GL_QUADS and
  // client-side arrays are all gone from the core profile.
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setDepthBufferSize(32);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  setFormat(format);
}

C3DSurface::~C3DSurface() {
  if (!hasContext_) return;
  // Texture names mean something only in their own context, which is not current by itself in a
  // destructor.
  makeCurrent();
  DeleteGlyphTextures();
  doneCurrent();
}

void C3DSurface::Reset() {
  model_.Reset();
  Repaint();
}

void C3DSurface::initializeGL() {
  // Mesa unloads its driver when the display closes at exit, and a leak check after
  // that cannot name what the driver keeps for the process's life; kept mapped, its
  // frames carry its name (cmake/lsan.supp). NOLOAD: only what the context loaded.
  for (const char* library : {"libGLX_mesa.so.0", "libglapi.so.0", "libxcb-glx.so.0", "libLLVM-15.so.1",
                              "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    if (void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
  // glGetString gives null when no context is current, so the renderer's name doubles as the test
  // for a usable one.
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  hasContext_ = renderer != nullptr;
  renderer_ = hasContext_ ? QString::fromLatin1(renderer) : QString();
}

// Draws one character as width x height grey bytes, 255 where fully covered. Gives nothing for an
// empty size, for more than 65535 pixels (256 x 256 is already too many) or for a character
// without ink, such as a space; the ink test also keeps the scale below from dividing by zero.
std::optional<std::vector<uint8_t>> C3DSurface::GlyphImage(char c, int width, int height) {
  if (width <= 0 || height <= 0 || size_t(width) * size_t(height) > 65535) return std::nullopt;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(48);
  font.setWeight(QFont::Medium);
  QPainterPath path;
  path.addText(0, 0, font, QString(QChar::fromLatin1(c)));
  const QRectF ink = path.boundingRect();
  if (ink.isEmpty()) return std::nullopt;
  QImage image(width, height, QImage::Format_Grayscale8);
  image.fill(0);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The font's ink box fills the table's black box, so the metrics the axes are laid
    // out with fit the pictures.
    painter.scale(width / ink.width(), height / ink.height());
    // The painter applies the later call first: the ink box moves to the origin and is then
    // stretched. With ink 20 wide from x = 3 and an image 10 wide, x = 13 lands on (13 - 3) x 10 /
    // 20 = 5.
    painter.translate(-ink.topLeft());
    painter.fillPath(path, Qt::white);
  }
  // Tightly packed rows, top row first.
  std::vector<uint8_t> bytes(size_t(width) * size_t(height));
  // QImage pads its rows to four bytes, so a 17-pixel row takes 20; copying row by row drops the
  // padding.
  for (int y = 0; y < height; ++y)
    std::copy_n(image.constScanLine(y), width, bytes.data() + size_t(y) * size_t(width));
  return bytes;
}

void C3DSurface::MakeGlyphTextures() {
  DeleteGlyphTextures();
  const auto& glyphs = Globals().AxisGlyphs;
  // The rows are packed without padding. At the default alignment of 4, OpenGL would take 20 bytes
  // for a 17-byte row, skew the glyph and read past the buffer.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int i = 0; i < kGlyphCount; ++i) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // Stored before the early exits below, so that a texture left without an image is still
    // deleted later.
    glyphTextures_[size_t(i)] = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    const auto it = glyphs.find(kGlyphCharacters[i]);
    if (it == glyphs.end()) continue;
    // A glyph without an image keeps an empty texture, as one whose bitmap could not
    // be read.
    const auto image = GlyphImage(kGlyphCharacters[i], it->second.width, it->second.height);
    if (!image) continue;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, it->second.width, it->second.height, 0, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE, image->data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void C3DSurface::DeleteGlyphTextures() {
  for (unsigned& name : glyphTextures_) {
    if (name != 0) glDeleteTextures(1, &name);
    // A zeroed slot makes a second call harmless, as when the glyphs are made for the first time.
    name = 0;
  }
}

// Compares what goes into the mesh's vertices and colours. Scale, angles, background and fill mode
// are applied by OpenGL at each paint and need no rebuild. A new setting that BuildMesh reads must
// be added here, or the old mesh stays on screen.
bool C3DSurface::MeshIsCurrent() const {
  if (!built_) return false;
  const SurfaceSettings& a = built_->settings;
  const SurfaceSettings& b = model_.settings;
  if (a.rowStep != b.rowStep || a.columnStep != b.columnStep || a.meshKind != b.meshKind ||
      a.trueColour != b.trueColour || a.lighting != b.lighting)
    return false;
  // Band colours ignore lighting, so light, eye and coefficients count only for a lit mesh in true
  // colour.
  if (!(b.lighting && b.trueColour)) return true;
  return a.ambient == b.ambient && a.diffuse == b.diffuse && a.specular == b.specular &&
         a.shininess == b.shininess && SameLight(built_->light, model_.light) && SameLight(built_->eye, model_.eye);
}

void C3DSurface::paintGL() {
  if (!hasContext_) return;
  SurfaceModel& m = model_;
  // BeginPaint must come first in the condition: it also sets the viewport and start angles,
  // whether or not glyphs are needed.
  if (m.BeginPaint(width(), height()) && !m.glyphsMade) {
    MakeGlyphTextures();
    m.glyphsMade = true;
  }
  // The model counts in widget pixels, the framebuffer in device pixels: at ratio 2 an origin of
  // -3776 becomes -7552.
  const qreal ratio = devicePixelRatioF();
  glViewport(GLint(m.viewportX * ratio), GLint(m.viewportY * ratio), GLsizei(m.viewportWidth * ratio),
             GLsizei(m.viewportHeight * ratio));
  const float grey = m.settings.background;
  glClearColor(grey, grey, grey, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The default orthographic view along the depth axis.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPushMatrix();
  glEnable(GL_DEPTH_TEST);
  const SurfaceVec s = m.Scales();
  const float w = float(m.Width()), h = float(m.Height());
  // Vertices meet these transforms from the last to the first: scale, centring, tilt, turn, pan.
  // Panning therefore follows the screen whatever the angles are.
  glTranslatef(0.5f * float(m.panX) * s.x, -0.5f * float(m.panY) * s.z, 0.0f);
  glRotatef(m.turn, 0, 1, 0);
  glRotatef(m.tilt, 1, 0, 0);
  // Brings the middle of the picture and of its byte range to the origin, so that the rotations
  // turn about it. Depth runs from 0 to -h, hence the plus sign; bytes from 7 to 250 centre on
  // 128.5.
  glTranslatef(-w / 2 * s.x, -float(m.MaximumByte() + m.MinimumByte()) / 2 * s.y, h / 2 * s.z);
  glScalef(s.x, s.y, s.z);
  glLineWidth(1);
  const GLenum mode = m.settings.filled ? GL_FILL : GL_LINE;
  glPolygonMode(GL_FRONT_AND_BACK, mode);
  if (m.settings.axesShown && m.glyphsMade) {
    DrawAxes();
    // The axes leave the polygon mode at fill, which would turn a wireframe mesh solid.
    glPolygonMode(GL_FRONT_AND_BACK, mode);
  }
  DrawMesh();
  glPopMatrix();
  glFlush();
}

void C3DSurface::DrawMesh() {
  if (!MeshIsCurrent()) {
    model_.BuildMesh(mesh_);
    built_ = MeshSource{model_.settings, model_.light, model_.eye};
  }
  const SurfaceMesh& mesh = mesh_;
  if (mesh.columns == 0 || mesh.rows == 0) return;
  const auto columns = size_t(mesh.columns);
  // Room for two grid rows of three integers per vertex. The size is settled before
  // glVertexPointer takes the address, since a resize may move the buffer.
  rowPositions_.resize(columns * 6);
  const auto fillRow = [&](int row, int32_t* out) {
    for (int i = 0; i < mesh.columns; ++i, out += 3) {
      out[0] = i * mesh.columnStep;
      out[1] = mesh.heights[size_t(row) * columns + size_t(i)];
      out[2] = -row * mesh.rowStep;
    }
  };
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_INT, 0, rowPositions_.data());
  if (mesh.kind == kMeshLineStrips) {
    for (int j = 0; j < mesh.rows; ++j) {
      fillRow(j, rowPositions_.data());
      glColorPointer(3, GL_UNSIGNED_BYTE, 0, mesh.colours.data() + size_t(j) * columns * 3);
      glDrawArrays(GL_LINE_STRIP, 0, GLsizei(columns));
    }
  } else if (!mesh.cellIndices.empty()) {
    const GLenum primitive = mesh.kind == kMeshQuads ? GL_QUADS : GL_TRIANGLES;
    // The indices count from the lower row of a cell row, so one list serves them all and only the
    // data moves. With 21 columns and j = 3, index 22 is vertex 63 + 22 = 85, column 1 of row 4.
    for (int j = 0; j + 1 < mesh.rows; ++j) {
      fillRow(j, rowPositions_.data());
      fillRow(j + 1, rowPositions_.data() + columns * 3);
      // Rows j and j + 1 lie one after the other in the colours.
      glColorPointer(3, GL_UNSIGNED_BYTE, 0, mesh.colours.data() + size_t(j) * columns * 3);
      glDrawElements(primitive, GLsizei(mesh.cellIndices.size()), GL_UNSIGNED_INT, mesh.cellIndices.data());
    }
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void C3DSurface::DrawAxes() {
  const SurfaceModel& m = model_;
  const auto& glyphs = Globals().AxisGlyphs;
  const int w = m.Width(), h = m.Height();
  const int unit = AxisUnit(w, h);
  glPushMatrix();
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_POLYGON_SMOOTH);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // The X axis along the far edge, its band turned towards the viewer.
  glPushMatrix();
  glTranslatef(0, 0, -float(h));
  // Turns the band about its own length as the tilt changes: a tilt of -44 gives 26.25 + 16.5 =
  // 42.75 degrees.
  glRotatef(26.25f - m.tilt * 0.375f, 1, 0, 0);
  DrawAxis(LengthAxis(glyphs, w, unit, 'X'));
  glPopMatrix();
  // The Z axis along the right edge, from the bottom row to the top row.
  glPushMatrix();
  glTranslatef(float(w), 0, 0);
  // Sends the axis's x to -z, the direction in which the stored rows run.
  glRotatef(90, 0, 1, 0);
  glRotatef(26.25f - m.tilt * 0.375f, 1, 0, 0);
  DrawAxis(LengthAxis(glyphs, h, unit, 'Z'));
  glPopMatrix();
  // The value axis standing at the first corner.
  glPushMatrix();
  // Sends the axis's x upwards, so value 255 stands at height 255, and its y to negative x, away
  // from the picture.
  glRotatef(90, 0, 0, 1);
  glRotatef(20, 1, 0, 0);
  DrawAxis(ValueAxis(glyphs, unit));
  glPopMatrix();
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_BLEND);
  glPopMatrix();
}

void C3DSurface::DrawAxis(const AxisDrawing& axis) {
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor3f(kAxisGrey, kAxisGrey, kAxisGrey);
  glBegin(GL_QUADS);
  glVertex3f(axis.band[0], axis.band[1], 0);
  glVertex3f(axis.band[2], axis.band[1], 0);
  glVertex3f(axis.band[2], axis.band[3], 0);
  glVertex3f(axis.band[0], axis.band[3], 0);
  glEnd();
  glLineWidth(3);
  glColor3f(kTickGrey, kTickGrey, kTickGrey);
  glBegin(GL_LINES);
  const float direction = axis.ticksDownwards ? -1.0f : 1.0f;
  for (const AxisTick& t : axis.ticks) {
    glVertex3f(float(t.at), 0, 0);
    glVertex3f(float(t.at), direction * t.length, 0);
  }
  glEnd();
  glLineWidth(1);
  glEnable(GL_TEXTURE_2D);
  // Luminance textures have alpha 1 throughout, so alpha blending would paint a black box round
  // each glyph. Weighting by colour leaves the background where the texel is black.
  glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
  glColor3f(kAxisGrey, kAxisGrey, kAxisGrey);
  for (const GlyphQuad& q : axis.labels) {
    if (q.texture < 1 || q.texture > kGlyphCount) continue;
    glBindTexture(GL_TEXTURE_2D, glyphTextures_[size_t(q.texture - 1)]);
    // The images' top row is their first: it goes to the quad's top.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3f(q.left, q.bottom, 0);
    glTexCoord2f(1, 1);
    glVertex3f(q.right, q.bottom, 0);
    glTexCoord2f(1, 0);
    glVertex3f(q.right, q.top, 0);
    glTexCoord2f(0, 0);
    glVertex3f(q.left, q.top, 0);
    glEnd();
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}
