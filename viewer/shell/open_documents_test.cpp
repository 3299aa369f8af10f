#include "open_documents.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>

#include <cstring>

#include "imaging/dib_fixtures.h"
#include "picture_frame_fixture.h"
#include "process_selected.h"
#include "profile_store.h"
#include "stitch_done.h"
#include "recording_message_sink.h"
#include "tab_group_area.h"

namespace kestrix {
namespace {

// A child frame that keeps what it was sent.
class FakeFrame : public QWidget, public PictureKeeper {
 public:
  explicit FakeFrame(QString frame_class) : frame_class(std::move(frame_class)) {}
  const QString frame_class;
  QString opened;
  int opens = 0;

 protected:
  bool event(QEvent* e) override {
    if (TakePicture(e)) return true;
    if (int(e->type()) == kOpenPathMessage) {
      opened = static_cast<OpenPathEvent*>(e)->path;
      ++opens;
      setProperty("path", opened);
      return true;
    }
    return QWidget::event(e);
  }
};

class OpenDocuments : public ::testing::Test {
 protected:
  OpenDocuments() : frame_(Branding{}, QStringLiteral("en"), {}) {
    frame_.SetChildFrameFactory([this](const QString& frame_class, int) -> QWidget* {
      auto* f = new FakeFrame(frame_class);
      made_.push_back(f);
      return f;
    });
  }
  QString File(const char* name) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
  }
  QTemporaryDir dir_;
  CMainFrame frame_;
  std::vector<FakeFrame*> made_;
  RecordingMessageSink sink_;
};

TEST(OpenFilter, StandardAndAstronomyEditions) {
  const std::vector<OpenFilterEntry> standard = BuildOpenFilter(Edition::kStandard);
  const std::vector<OpenFilterEntry> expected_standard = {
      {"Windows bitmap (*.bmp;*.dib)", "*.bmp;*.dib"},
      {"JPEG image (lossy, small files) (*.jpg;*.jpeg;*.jpe;*.jfif)", "*.jpg;*.jpeg;*.jpe;*.jfif"},
      {"Portable Network Graphics (lossless, 8 or 16 bits) (*.png)", "*.png"},
      {"Tagged Image File Format (lossless, 8 or 16 bits) (*.tif;*.tiff)", "*.tif;*.tiff"},
  };
  ASSERT_GE(standard.size(), expected_standard.size() + 3);
  for (size_t i = 0; i < expected_standard.size(); ++i) EXPECT_EQ(standard[i], expected_standard[i]) << i;
  const size_t n = standard.size();
  EXPECT_EQ(standard[n - 3], (OpenFilterEntry{"TFT (*.tft)", "*.tft"}));
  EXPECT_EQ(standard[n - 1], (OpenFilterEntry{"All Files (*.*)", "*.*"}));
  EXPECT_EQ(standard[n - 2].description, "All Supported Files");
  // Every format's patterns are in the all-supported list, in order, TFT last.
  std::string all;
  for (size_t i = 0; i + 2 < n; ++i) all += (all.empty() ? "" : ";") + standard[i].patterns;
  EXPECT_EQ(standard[n - 2].patterns, all);
  EXPECT_NE(all.find("*.tft"), std::string::npos);
  // The format table's own TFT entry (format 16) is listed in the standard edition.
  EXPECT_EQ(std::count_if(standard.begin(), standard.end(),
                          [](const OpenFilterEntry& e) { return e.patterns == "*.tft"; }),
            2);

  const std::vector<OpenFilterEntry> astro = BuildOpenFilter(Edition::kAstronomy);
  const size_t m = astro.size();
  EXPECT_EQ(m, n);  // format 16 and TFT out, SER and FITS in
  EXPECT_EQ(astro[m - 4], (OpenFilterEntry{"SER (*.ser)", "*.ser"}));
  EXPECT_EQ(astro[m - 3], (OpenFilterEntry{"FITS (*.fit;*.fits)", "*.fit;*.fits"}));
  EXPECT_EQ(astro[m - 2].patterns.find("tft"), std::string::npos);
  EXPECT_NE(astro[m - 2].patterns.find("*.fit;*.fits"), std::string::npos);

  const QStringList qt = OpenFilterForQt(astro);
  EXPECT_EQ(qt[1], "JPEG image (lossy, small files) (*.jpg *.jpeg *.jpe *.jfif)");
  EXPECT_EQ(qt[qt.size() - 3], "FITS (*.fit *.fits)");
  EXPECT_EQ(qt.last(), "All Files (*)");
}

TEST_F(OpenDocuments, FrameClassesAndReuse) {
  struct Case {
    const char* name;
    const char* frame_class;
  } cases[] = {{"a.ser", "CSerFrame"}, {"b.SER", "CSerFrame"}, {"c.fit", "CImageFrame"},
               {"d.fits", "CImageFrame"}, {"e.tft", "CImageFrame"}, {"f.avi", "CImageFrame"}};
  for (const Case& c : cases) {
    const QString path = File(c.name);
    auto* f = static_cast<FakeFrame*>(OpenDocumentFile(&frame_, path));
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->frame_class, c.frame_class) << c.name;
    EXPECT_EQ(f->opened, path);
  }
  auto* url = static_cast<FakeFrame*>(OpenDocumentFile(&frame_, "https://example.invalid/p.ser.jpg"));
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url->frame_class, "CImageFrame");

  // The same path in another case: the frame showing it is activated, nothing is read.
  const size_t frames = made_.size();
  QWidget* again = OpenDocumentFile(&frame_, dir_.filePath("C.FIT"));
  EXPECT_EQ(again, made_[2]);
  EXPECT_EQ(made_[2]->opens, 1);
  EXPECT_EQ(frame_.TabGroups()->ActiveChild(), made_[2]);
  EXPECT_EQ(made_.size(), frames);
  EXPECT_TRUE(sink_.shown.empty());
}

TEST_F(OpenDocuments, SymbolicLinksOpenUnderTheirTarget) {
  const QString target = File("target.tif");
  const QString link = dir_.filePath("link.tif");
  ASSERT_TRUE(QFile::link(target, link));
  auto* f = static_cast<FakeFrame*>(OpenDocumentFile(&frame_, link));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->opened, target);
  EXPECT_EQ(OpenDocumentFile(&frame_, target), f);
}

TEST_F(OpenDocuments, MissingFileIsReportedAndNothingIsMade) {
  const QString missing = dir_.filePath("gone.tif");
  EXPECT_EQ(OpenDocumentFile(&frame_, missing), nullptr);
  EXPECT_EQ(OpenDocumentFile(&frame_, QString()), nullptr);
  EXPECT_TRUE(made_.empty());
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].text, "File not found.\n" + missing);
  EXPECT_EQ(sink_.shown[0].icon, MessageIcon::Information);
}

// A 4 x 2 picture: top row red, bottom row blue, as a clipboard BMP of `bits` bits
// with rows top-down when `top_down`.
QByteArray ClipboardBmp(int bits, bool top_down) {
  const int stride = (4 * bits / 8 + 3) & ~3;
  QByteArray packed(40 + 2 * stride, '\0');
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 4;
  h.biHeight = top_down ? -2 : 2;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(bits);
  std::memcpy(packed.data(), &h, 40);
  for (int stored = 0; stored < 2; ++stored) {
    const bool top = top_down ? stored == 0 : stored == 1;
    for (int x = 0; x < 4; ++x) {
      char* p = packed.data() + 40 + stored * stride + x * bits / 8;
      p[0] = top ? 0 : char(255);  // blue
      p[2] = top ? char(255) : 0;  // red
    }
  }
  QByteArray file = "BM" + QByteArray(12, '\0') + packed;
  return file;
}

TEST_F(OpenDocuments, PasteAsNewFileRightWayUpIn24Bits) {
  struct Case {
    int bits;
    bool top_down;
  } cases[] = {{24, false}, {24, true}, {32, false}, {32, true}};
  for (const Case& c : cases) {
    QMimeData clipboard;
    clipboard.setData("image/bmp", ClipboardBmp(c.bits, c.top_down));
    EXPECT_TRUE(PasteAsNewFileEnabled(&clipboard));
    made_.clear();
    ASSERT_TRUE(OnPasteAsNewFile(&frame_, &clipboard)) << c.bits << c.top_down;
    ASSERT_EQ(made_.size(), 1u);
    const Dib& d = made_[0]->picture;
    ASSERT_TRUE(d);
    EXPECT_EQ(d.bitCount(), 24);
    EXPECT_EQ(d.header().biHeight, 2);
    // Stored bottom-up: the first stored row is the bottom (blue) one.
    EXPECT_EQ(fixtures::Byte(d, 0, 0, 0), 255) << c.bits << c.top_down;
    EXPECT_EQ(fixtures::Byte(d, 0, 1, 2), 255) << c.bits << c.top_down;
    EXPECT_EQ(made_[0]->opened, "");
  }
  QMimeData text;
  text.setText("no picture");
  EXPECT_FALSE(PasteAsNewFileEnabled(&text));
  made_.clear();
  EXPECT_FALSE(OnPasteAsNewFile(&frame_, &text));
  QByteArray zero_width = ClipboardBmp(24, false);
  std::memset(zero_width.data() + 14 + 4, 0, 4);
  QMimeData bad;
  bad.setData("image/bmp", zero_width);
  EXPECT_FALSE(OnPasteAsNewFile(&frame_, &bad));
  QMimeData cut;
  cut.setData("image/bmp", ClipboardBmp(24, false).left(60));
  EXPECT_FALSE(OnPasteAsNewFile(&frame_, &cut));
  EXPECT_TRUE(made_.empty());
}

TEST_F(OpenDocuments, NewFramePictures) {
  Dib palette = fixtures::Grey8Filled(4, 4, 9);
  palette.header().biClrUsed = 0;
  QWidget* f = OpenDibInNewFrame(&frame_, palette, NewFrameOptions{});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(made_[0]->picture.header().biClrUsed, 256u);

  // With "FousNew" 0 a capture opens behind the active window.
  MemoryProfileStore profile;
  profile.WriteProfileInt("Settings", "FousNew", 0);
  QWidget* capture = OpenCapturedDib(&frame_, fixtures::Rgb24Filled(2, 2, 1, 2, 3), {}, 0.25, profile);
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(frame_.TabGroups()->ActiveChild(), f);
  EXPECT_TRUE(made_[1]->captured);
  EXPECT_EQ(made_[1]->pixel_scale, 0.25);
  profile.WriteProfileInt("Settings", "FousNew", 1);
  QWidget* focused = OpenCapturedDib(&frame_, fixtures::Rgb24Filled(2, 2, 1, 2, 3), {}, 0, profile);
  EXPECT_EQ(frame_.TabGroups()->ActiveChild(), focused);
}

TEST_F(OpenDocuments, StitchResultsFailuresAndCancels) {
  const Dib a = fixtures::Rgb24Filled(2, 2, 1, 2, 3);
  struct Case {
    const char* what;
    bool gives_result;
    bool cancel;
    size_t frames;
    size_t messages;
  } cases[] = {{"result", true, false, 1, 0}, {"failed", false, false, 0, 1}, {"cancelled", false, true, 0, 0}};
  for (const Case& c : cases) {
    made_.clear();
    sink_.shown.clear();
    std::shared_ptr<StitchImageContext> done;
    auto job = StitchImageContext::Create(
        {&a, &a}, {}, true, 0.75,
        [&](const StitchOptions&, std::vector<Dib>& copies, const std::function<void(int)>&,
            const std::function<bool()>&) { return c.gives_result ? copies[0].clone() : Dib(); },
        [&](std::shared_ptr<StitchImageContext> ref) { done = std::move(ref); });
    ASSERT_TRUE(job);
    if (c.cancel) job->RequestCancel();
    ASSERT_TRUE(job->StartWorker());
    ASSERT_TRUE(job->WaitFinished(10'000));
    job->Join();
    OnStitchDone(&frame_, std::move(done));
    ASSERT_EQ(made_.size(), c.frames) << c.what;
    ASSERT_EQ(sink_.shown.size(), c.messages) << c.what;
    if (c.frames) {
      EXPECT_TRUE(made_[0]->captured);
      EXPECT_EQ(made_[0]->pixel_scale, 0.75);
    }
    if (c.messages) {
      EXPECT_EQ(sink_.shown[0].icon, MessageIcon::Error);
    }
  }
}

}  // namespace
}  // namespace kestrix
