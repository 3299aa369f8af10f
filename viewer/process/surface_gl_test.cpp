// The 3D surface rendered by OpenGL under a real X server with Mesa's software
// rasteriser. Every test first checks that the context is llvmpipe's, so none passes
// without OpenGL.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <set>

#include "image_settings.h"
#include "imaging/dib_fixtures.h"
#include "profile_store.h"
#include "surface_dialog.h"
#include "surface_view.h"
#include "viewer_globals.h"

namespace {

// Mesa's driver is unloaded before the process ends; kept loaded, what it keeps for
// the process's life is reported under its name, which cmake/lsan.supp suppresses.
const bool kMesaStaysLoaded = [] {
  for (const char* library : {"libGLX_mesa.so.0", "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(library, RTLD_LAZY | RTLD_NODELETE);
  return true;
}();

using kestrix::Dib;
namespace fx = kestrix::fixtures;

// A relief with colour: a ridge across the columns and a slope along the rows.
Dib Relief(int width, int height) {
  Dib dib = fx::Rgb24Filled(width, height, 0, 0, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int ridge = 255 - std::abs(2 * x - width) * 255 / width;
      fx::SetByte(dib, x, y, 0, uint8_t(y * 255 / height));
      fx::SetByte(dib, x, y, 1, uint8_t(ridge));
      fx::SetByte(dib, x, y, 2, uint8_t((x * 7 + y * 3) & 255));
    }
  return dib;
}

class SurfaceGl : public ::testing::Test {
 protected:
  C3DDlg& Open(const Dib& picture) {
    dialog = std::make_unique<C3DDlg>(picture, settings);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return *dialog;
  }
  // Renders the surface as it stands; fails naming the renderer when it is not Mesa's
  // software one.
  ::testing::AssertionResult Render(QImage& out) {
    out = dialog->Surface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QString renderer = dialog->Surface()->Renderer();
    if (!dialog->Surface()->HasContext()) return ::testing::AssertionFailure() << "no OpenGL context was made";
    if (!renderer.contains(QStringLiteral("llvmpipe")))
      return ::testing::AssertionFailure() << "GL_RENDERER is \"" << renderer.toStdString() << "\", not llvmpipe";
    return ::testing::AssertionSuccess();
  }
  void Store(const char* name, int value) { profile.WriteProfileInt("pddll/3DDlg", name, value); }

  MemoryProfileStore profile;
  ImageSettings settings{&profile};
  std::unique_ptr<C3DDlg> dialog;
};

int CountDiffering(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST_F(SurfaceGl, TheDialogOpensOnAPictureAndRendersItOnLlvmpipe) {
  const Dib picture = Relief(256, 192);
  Open(picture);
  QImage shot;
  ASSERT_TRUE(Render(shot));
  ASSERT_EQ(shot.size(), dialog->Surface()->size() * dialog->Surface()->devicePixelRatio());
  EXPECT_EQ(dialog->Surface()->Model().turn, 10) << "the first paint applied the start angles";
  EXPECT_EQ(dialog->Surface()->Model().tilt, -44);
  // The background is white; the relief covers the middle.
  EXPECT_EQ(shot.pixel(2, 2), qRgb(255, 255, 255));
  EXPECT_NE(shot.pixel(shot.width() / 2, shot.height() / 2), qRgb(255, 255, 255));
}

TEST_F(SurfaceGl, AFlatGreyPictureLitFromAboveShowsItsMiddleAt180) {
  Store("EnableLight", 1);
  const Dib picture = fx::Rgb24Filled(256, 192, 128, 128, 128);
  Open(picture);
  SurfaceModel& m = dialog->Surface()->Model();
  ASSERT_TRUE(m.settings.lighting);
  m.light = m.eye = SurfaceVec{128, 128 + 2000, -96};
  QImage shot;
  ASSERT_TRUE(Render(shot));
  const QRgb centre = shot.pixel(shot.width() / 2, shot.height() / 2);
  EXPECT_NEAR(qRed(centre), 180, 2);
  EXPECT_NEAR(qGreen(centre), 180, 2);
  EXPECT_NEAR(qBlue(centre), 180, 2);
  // Unlit, the same picture shows its own grey.
  dialog->LightingPage()->EnableLight()->click();
  ASSERT_TRUE(Render(shot));
  EXPECT_NEAR(qRed(shot.pixel(shot.width() / 2, shot.height() / 2)), 128, 2);
}

TEST_F(SurfaceGl, WithAxesTheThirteenGlyphTexturesExist) {
  Store("Axis", 1);
  const Dib picture = Relief(256, 192);
  Open(picture);
  QImage withAxes;
  ASSERT_TRUE(Render(withAxes));
  C3DSurface* surface = dialog->Surface();
  ASSERT_TRUE(surface->Model().glyphsMade);
  const auto names = surface->GlyphTextures();
  const std::set<unsigned> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), 13u);
  const auto& glyphs = Globals().AxisGlyphs;
  surface->makeCurrent();
  int table = 1;
  for (const char c : std::string_view("0123456789XYZ")) {
    const AxisGlyph& g = glyphs.at(c);
    EXPECT_EQ(g.texture, table) << c;
    const unsigned name = names[size_t(table - 1)];
    EXPECT_TRUE(glIsTexture(name)) << c;
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, g.width) << c;
    EXPECT_EQ(height, g.height) << c;
    EXPECT_EQ(format, GL_LUMINANCE) << c;
    ++table;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  surface->doneCurrent();
  // The axes change the picture; without them it is the plain relief.
  dialog->AxesShown()->click();
  QImage without;
  ASSERT_TRUE(Render(without));
  EXPECT_GT(CountDiffering(withAxes, without), 500);
  // A reset makes the glyphs again at the next paint, in place of the old ones.
  dialog->ResetButton()->click();
  dialog->AxesShown()->click();
  QImage again;
  ASSERT_TRUE(Render(again));
  ASSERT_TRUE(surface->Model().glyphsMade);
  const auto remade = surface->GlyphTextures();
  surface->makeCurrent();
  for (const unsigned name : remade) EXPECT_TRUE(glIsTexture(name));
  surface->doneCurrent();
  EXPECT_EQ(std::set<unsigned>(remade.begin(), remade.end()).size(), 13u);
  EXPECT_EQ(CountDiffering(withAxes, again), 0) << "the same view as before the reset";
}

TEST_F(SurfaceGl, RenderModesChangeThePicture) {
  // Lit noise: quads and triangles share their cells' diagonals in Mesa's split, but
  // their normals come from different rings of neighbours.
  Store("EnableLight", 1);
  Dib picture = Relief(256, 192);
  fx::Noise(picture, 3);
  Open(picture);
  CRenderModeDlg* page = dialog->RenderPage();
  std::vector<QImage> shots(4);
  ASSERT_TRUE(Render(shots[0]));  // quads, filled
  page->KindButton(kMeshLineStrips)->click();
  ASSERT_TRUE(Render(shots[1]));
  page->KindButton(kMeshTriangles)->click();
  ASSERT_TRUE(Render(shots[2]));
  page->Polygon()->click();  // wire triangles
  ASSERT_TRUE(Render(shots[3]));
  const char* names[] = {"quads", "lines", "triangles", "wire"};
  for (size_t a = 0; a < shots.size(); ++a)
    for (size_t b = a + 1; b < shots.size(); ++b)
      EXPECT_GT(CountDiffering(shots[a], shots[b]), 50) << names[a] << " and " << names[b];
}

}  // namespace
