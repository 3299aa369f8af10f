/*
 * Opens files, URLs and attached pictures through a real view in a frame and checks what a user
 * would notice. The fixture installs a recording message box, an undo store and services that log
 * opened files; tests then write files into a temporary directory or hand over pictures and call
 * the view. Results are read from the return value, the boxes, the history and the window title. A
 * failing open queues the frame's close, so events must be processed before its visibility is
 * checked.
 */
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/message_box_sink.h"
#include "imaging/memory_budget.h"
#include "imaging/dib_fixtures.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "xlate.h"

namespace kestrix {
namespace {

QString Tr(const char* key) { return QString::fromUtf8(xlate_string(key)); }

// Collects box texts instead of showing them, so a failing open does not stop the test at a modal
// box.
class RecordingBoxes final : public MessageBoxSink {
 public:
  QStringList texts;
  void Show(QWidget*, const QString& text, MessageIcon) override { texts << text; }
};

class OpenTest : public testing::Test {
 protected:
  // The box sink and undo store are set for the whole program, and go in before the frame is made.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SetMessageBoxSink(&boxes);
    SetTheUndoStore(&store);
    services.fileRead = [this](const QString& p) { recent << p; };
    services.isUrl = [](const QString& t) { return t.startsWith(QLatin1String("https://")); };
    frame = std::make_unique<CScopeFrame>(kImageKind, nullptr, &services);
    frame->show();
    frame->resize(300, 200);
  }
  void TearDown() override {
    // The frame goes first, while the store and sink that its view may still use are installed.
    frame.reset();
    SetTheUndoStore(nullptr);
    SetMessageBoxSink(nullptr);
  }
  CScopeView& view() { return *frame->View(); }
  QString Path(const char* name) { return dir.filePath(QString::fromUtf8(name)); }
  // Writes the same 8 x 6 picture under any name; the name's ending steers which reader opens it
  // later.
  QString SavedPicture(const char* name) {
    const QString path = Path(name);
    Dib dib = fixtures::Rgb24Filled(8, 6, 10, 20, 30);
    ImageInfo info;
    std::memset(&info, 0, sizeof info);
    EXPECT_NE(Rastio_Save(path.toStdString().c_str(), &dib.header(), &info), 0);
    return path;
  }
  void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Lets the posted close reach the frame.
  bool FrameClosedAfterEvents() {
    QCoreApplication::processEvents();
    return !frame->isVisible();
  }
  std::vector<std::string> HistoryNames() {
    std::vector<std::string> names;
    for (const UndoStep& s : store.FindUndoHistory(&view()).steps) names.push_back(s.name);
    return names;
  }

  QTemporaryDir dir;
  RecordingBoxes boxes;
  UndoStore store;
  // The frame is given a pointer to this, so callbacks set inside a test take effect on the next
  // open.
  ViewServices services;
  QStringList recent;
  std::unique_ptr<CScopeFrame> frame;
};

TEST_F(OpenTest, EmptyPathDoesNothing) {
  EXPECT_EQ(view().OnOpenPath(QString()), 0);
  EXPECT_TRUE(boxes.texts.isEmpty());
  EXPECT_FALSE(FrameClosedAfterEvents());
  EXPECT_TRUE(HistoryNames().empty());
}

TEST_F(OpenTest, AFileOpensTitlesAndStartsItsHistory) {
  const QString path = SavedPicture("cells.png");
  ASSERT_EQ(view().OnOpenPath(path), 1);
  EXPECT_EQ(view().Picture().width(), 8u);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("cells.png"));
  EXPECT_EQ(recent, QStringList{path});
  EXPECT_EQ(HistoryNames(), std::vector<std::string>{xlate_string("ids_open")});
  EXPECT_EQ(store.PaneOwner(), &view());
  EXPECT_NE(view().Flags() & CScopeView::kOpenedFlag, 0u);
  // 8 / 3 is about 2.67, so the right edge of the centre third is 5.33.
  EXPECT_FLOAT_EQ(view().DefaultArea()[2], 8.0f - 8.0f / 3);
}

TEST_F(OpenTest, AnUnreadableFileShowsOneBoxAndClosesTheFrame) {
  const QString path = Path("broken.png");
  WriteBytes(path, "not a picture");
  EXPECT_EQ(view().OnOpenPath(path), 0);
  ASSERT_EQ(boxes.texts.size(), 1);
  // The start and end are checked apart because the library's own error text may stand between
  // them.
  EXPECT_TRUE(boxes.texts[0].startsWith(Tr("ids_erropenfile") + QStringLiteral("\r\n")));
  EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral("\r\n") + path));
  EXPECT_TRUE(recent.isEmpty());
  EXPECT_TRUE(HistoryNames().empty());
  EXPECT_TRUE(FrameClosedAfterEvents());
}

TEST_F(OpenTest, UrlsOpenFromTheFetchedBody) {
  const QString saved = SavedPicture("remote.png");
  QFile f(saved);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray body = f.readAll();
  services.fetchUrl = [&](QWidget*, const std::string& url, std::vector<uint8_t>& out) {
    EXPECT_EQ(url, "https://host/pics/my%20cells.png?w=2");
    out.assign(body.begin(), body.end());
    return UrlFetch::kFetched;
  };
  ASSERT_EQ(view().OnOpenPath(QStringLiteral("https://host/pics/my%20cells.png?w=2")), 1);
  EXPECT_TRUE(view().IsUrl());
  // The fetch gets the URL still encoded, while the title drops the query and decodes %20 to a
  // space.
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("my cells.png"));
}

TEST_F(OpenTest, ACancelledFetchShowsOnlyTheOpenFailure) {
  // No picture follows a cancel, and the view reports that itself, with no library text in
  // between.
  services.fetchUrl = [](QWidget*, const std::string&, std::vector<uint8_t>&) { return UrlFetch::kCancelled; };
  EXPECT_EQ(view().OnOpenPath(QStringLiteral("https://host/a.png")), 0);
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.texts[0], Tr("ids_erropenfile") + QStringLiteral("\r\nhttps://host/a.png"));
  EXPECT_TRUE(FrameClosedAfterEvents());
}

TEST_F(OpenTest, AFailedTransferAddsNoSecondBoxToTheTransfersOwn) {
  // Failed means that the transfer has already shown its text, so the view closes without a box.
  services.fetchUrl = [](QWidget*, const std::string&, std::vector<uint8_t>&) { return UrlFetch::kFailed; };
  EXPECT_EQ(view().OnOpenPath(QStringLiteral("https://host/a.png")), 0);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_FALSE(view().HasImage());
  EXPECT_TRUE(FrameClosedAfterEvents());
}

TEST_F(OpenTest, SerFailuresGiveTheirBoxes) {
  services.edition = Edition::kAstronomy;
  // A full 178-byte SER header with a valid signature gets past the first check and fails on
  // colour id 100. The other file's 40 bytes are too short for a header.
  QByteArray unsupported(178, '\0');
  std::memcpy(unsupported.data(), "LUCAM-RECORDER", 14);
  const auto put = [&](int at, uint32_t v) { std::memcpy(unsupported.data() + at, &v, 4); };
  put(18, 100);  // colour id
  put(26, 16);
  put(30, 16);
  put(34, 8);
  put(38, 1);
  WriteBytes(Path("unsupported.ser"), unsupported);
  WriteBytes(Path("damaged.ser"), QByteArray(40, 'x'));
  struct Case {
    const char* file;
    const char* box;
  };
  for (const Case c : {Case{"damaged.ser", "ids_errorfile"}, Case{"unsupported.ser", "ids_unsupportformat"},
                       Case{"missing.ser", "ids_erropenfile"}}) {
    boxes.texts.clear();
    // The previous case closed the frame, so it is shown again, or the closing check would pass on
    // its own.
    frame->show();
    EXPECT_EQ(view().OnOpenPath(Path(c.file)), 0);
    EXPECT_EQ(boxes.texts, QStringList{Tr(c.box)}) << c.file;
    EXPECT_TRUE(FrameClosedAfterEvents()) << c.file;
  }
  EXPECT_TRUE(recent.isEmpty());
}

TEST_F(OpenTest, TftFilesOpenThroughTheViewAndKeepAFittedThird) {
  const QString path = SavedPicture("cells.tft");
  // The TFT branch does not fit the picture itself, so 1:3 can reach the view only through the
  // reader's sink.
  services.fitZoom = [](int w, int h) {
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    return ZoomRatio{1, 3};
  };
  ASSERT_EQ(view().OnOpenPath(path), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(view().Picture().width(), 8u);
  EXPECT_EQ(view().Zoom(), (ZoomRatio{1, 3}));
  EXPECT_EQ(HistoryNames(), std::vector<std::string>{xlate_string("ids_open")});
}

TEST_F(OpenTest, FitsInTheStandardEditionGoesToTheImageFileLibrary) {
  // A PNG named .fits: only the image-file library reads it.
  const QString png = SavedPicture("x.png");
  const QString fits = Path("x.fits");
  ASSERT_TRUE(QFile::copy(png, fits));
  EXPECT_EQ(view().OnOpenPath(fits), 1);
}

TEST_F(OpenTest, APictureAboveTheMemoryBudgetIsRefused) {
  const QString path = SavedPicture("big.png");
  // Eight 24-bit pixels make 24-byte rows; six rows and a 40-byte header come to 184 bytes.
  SetImageMemoryBudget(100);  // below the 8 x 6 picture's block
  EXPECT_EQ(view().OnOpenPath(path), 0);
  // Reset before the assertions, since a fatal one would leave the limit in force for later tests.
  SetImageMemoryBudget(0);
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_TRUE(boxes.texts[0].startsWith(Tr("ids_erropenfile")));
  EXPECT_FALSE(view().HasImage());
  EXPECT_TRUE(HistoryNames().empty());
  EXPECT_TRUE(FrameClosedAfterEvents());
}

// A bitmap whose header claims 4096 colours for 8 bits per pixel: the picture keeps
// the 256 entries its form has and nothing past the block is read.
TEST_F(OpenTest, AColourCountBeyondTheFormIsNotBelieved) {
  const int w = 4, h = 2;
  // File header, info header, 256 entries of four bytes and eight pixels: 1086 bytes. A table of
  // 4096 entries would need 16384 bytes.
  QByteArray file(14 + 40 + 1024 + w * h, '\0');
  auto put32 = [&](int at, uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
  auto put16 = [&](int at, uint16_t v) { std::memcpy(file.data() + at, &v, 2); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, uint32_t(file.size()));
  put32(10, 14 + 40 + 1024);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  put16(26, 1);
  put16(28, 8);
  put32(46, 4096);  // colours used
  for (int i = 0; i < 256; ++i) {
    file[54 + 4 * i] = char(i);
    file[54 + 4 * i + 1] = char(255 - i);
    file[54 + 4 * i + 2] = char(i / 2);
  }
  // Indices run from 250 to 253, so column 1 of the first stored row holds 251, whose green is 255
  // - 251 = 4.
  for (int i = 0; i < w * h; ++i) file[54 + 1024 + i] = char(250 + i % 4);
  const QString path = Path("claims.bmp");
  WriteBytes(path, file);
  ASSERT_EQ(view().OnOpenPath(path), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
  const Dib& picture = view().Picture();
  EXPECT_EQ(picture.bitCount(), 8);
  EXPECT_EQ(DibPaletteCount(picture), 256);
  EXPECT_LE(picture.size(), size_t(40 + 1024 + 4 * h));
  EXPECT_EQ(DibColours(picture)[251].rgbGreen, 4);
  EXPECT_EQ(fixtures::Index(picture, 1, 0), 251u);
  QImage shown(300, 200, QImage::Format_RGB32);
  view().viewport()->render(&shown);  // drawing reads only the 256 entries
}

TEST_F(OpenTest, AttachedPicturesAreNumberedOrTitled) {
  CScopeFrame second(kImageKind, nullptr, &services);
  ASSERT_NE(view().AttachImage(fixtures::Rgb24Filled(4, 4, 1, 2, 3), {}, 0, 0, QString(), false, 0), nullptr);
  ASSERT_NE(second.View()->AttachImage(fixtures::Rgb24Filled(4, 4, 1, 2, 3), {}, 2, 3, QString(), false, 5e5),
            nullptr);
  // Both views draw from one counter, so the second number follows the first.
  const int a = view().Name().toInt();
  EXPECT_EQ(view().Name().size(), 4);
  EXPECT_EQ(second.View()->Name().toInt(), a + 1);
  // Denominator 2 came before numerator 3 in the call.
  EXPECT_EQ(second.View()->Zoom(), (ZoomRatio{3, 2}));
  EXPECT_EQ(second.View()->Resolution(), 5e5);
  // An attached picture in an image view starts out modified, hence the star.
  EXPECT_EQ(frame->windowTitle(), view().Name() + QLatin1Char('*'));

  CScopeFrame titled(kImageKind, nullptr, &services);
  titled.View()->AttachImage(fixtures::Rgb24Filled(4, 4, 1, 2, 3), {}, 0, 0, QStringLiteral("*Stack result"), false, 0);
  EXPECT_EQ(titled.View()->Name(), QStringLiteral("Stack result"));
  EXPECT_FALSE(titled.View()->HasFile());
  EXPECT_EQ(store.FindUndoHistory(titled.View()).steps.size(), 1u);
}

}  // namespace
}  // namespace kestrix
