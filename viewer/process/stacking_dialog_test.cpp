// Image stacking of a video file, through the function the shell's command runs:
// with the sibling library's real player on small lossless videos (the average of
// matching frames, "ids_stackingfail" when nothing matches, a file that does not
// play, Cancel), and with a scripted player for what a real file cannot produce on
// demand (a length of 0 or none, a frame of another size mid-stream, Enter while
// playing).
#include "stacking_dialog.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/modal_helper.h"
#include "foundation/test_message_sink.h"
#include "rastio/dib_layout.h"
#include "vgrab.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Bottom-up 24-bit rows (padded to 4 bytes) of one picture.
using Rows = std::vector<uint8_t>;

size_t StrideOf(int width, int bits = 24) { return size_t(dib_layout::Stride(width, uint32_t(bits))); }

// A textured picture the matcher can lock onto: smooth blobs plus blurred noise.
Rows Textured(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int> noise(size_t(width) * size_t(height));
  for (int& v : noise) v = int(rng() % 256);
  Rows rows(StrideOf(width) * size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int sum = 0, n = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int yy = std::clamp(y + dy, 0, height - 1), xx = std::clamp(x + dx, 0, width - 1);
          sum += noise[size_t(yy) * size_t(width) + size_t(xx)];
          ++n;
        }
      const int blob = (((x / 24) + (y / 24)) % 2) * 90;
      uint8_t* p = &rows[size_t(y) * StrideOf(width) + size_t(x) * 3];
      const int v = std::min(255, sum / n / 2 + blob);
      p[0] = uint8_t(v);
      p[1] = uint8_t(255 - v);
      p[2] = uint8_t((v * 3) & 255);
    }
  return rows;
}

// Pure noise, different for every seed: nothing to align to.
Rows Noise(int width, int height, uint32_t seed) {
  std::mt19937 rng(seed);
  Rows rows(StrideOf(width) * size_t(height), 0);
  for (int y = 0; y < height; ++y)
    for (size_t i = 0; i < size_t(width) * 3; ++i) rows[size_t(y) * StrideOf(width) + i] = uint8_t(rng());
  return rows;
}

// The pixels of a picture without the row padding, for comparing.
std::vector<uint8_t> Pixels(const uint8_t* rows, int width, int height) {
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y) {
    const uint8_t* r = rows + size_t(y) * StrideOf(width);
    out.insert(out.end(), r, r + size_t(width) * 3);
  }
  return out;
}

// The sibling library loaded as the program loads it; its player's functions bound
// by their short names, as the shell binds them.
class RealPlayer : public testing::Test {
 protected:
  void SetUp() override {
    lib_ = dlopen(VARNIX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    calls_ = VideoPlayerCalls::Bound(
        [this](const char* name) { return dlsym(lib_, ("Varnix_" + std::string(name)).c_str()); });
    ASSERT_TRUE(calls_.Complete());
    ASSERT_TRUE(dir_.isValid());
  }
  // A lossless video of the given pictures, written with the capture engine's writer.
  QString Video(const char* name, int width, int height, const std::vector<Rows>& frames) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    HVgrabAvi avi = vgrab_avi_open(path.toUtf8().constData(), width, height, -1, 25.0);
    EXPECT_NE(avi, nullptr);
    for (const Rows& f : frames) EXPECT_EQ(vgrab_avi_write(avi, f.data()), 0);
    vgrab_avi_close(avi);
    return path;
  }

  void* lib_ = nullptr;
  VideoPlayerCalls calls_;
  QTemporaryDir dir_;
  RecordingMessageSink boxes_;
};

TEST_F(RealPlayer, TwoIdenticalFramesGiveTheirAverage) {
  const int w = 162, h = 120;  // rows of 486 bytes, padded to 488
  const Rows frame = Textured(w, h, 11);
  const Dib average = RunStackingDialog(nullptr, calls_, Video("two.avi", w, h, {frame, frame}));
  EXPECT_TRUE(boxes_.texts.isEmpty()) << boxes_.texts.join('\n').toStdString();
  ASSERT_TRUE(average);
  EXPECT_EQ(average.header().biWidth, w);
  EXPECT_EQ(average.header().biHeight, h);
  EXPECT_EQ(average.bitCount(), 24);
  EXPECT_EQ(average.header().biXPelsPerMeter, 0);
  EXPECT_EQ(average.header().biYPelsPerMeter, 0);
  ASSERT_EQ(average.size(), 40 + StrideOf(w) * h);
  EXPECT_EQ(Pixels(DibGetBits(average), w, h), Pixels(frame.data(), w, h));
}

TEST_F(RealPlayer, FramesThatNeverMatchTheFirstGiveTheStackingFailure) {
  const int w = 160, h = 120;
  const QString path =
      Video("unmatched.avi", w, h, {Textured(w, h, 3), Noise(w, h, 4), Noise(w, h, 5), Noise(w, h, 6)});
  EXPECT_FALSE(RunStackingDialog(nullptr, calls_, path));
  ASSERT_EQ(boxes_.texts.size(), 1);
  EXPECT_EQ(boxes_.texts[0], xlate_qstring("ids_stackingfail"));
  EXPECT_EQ(boxes_.icons[0], MessageIcon::Warning);
}

TEST_F(RealPlayer, AFileThatDoesNotPlayNamesItsPath) {
  const QString text = dir_.filePath("notes.avi");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a video\n");
  f.close();
  for (const QString& path : {dir_.filePath("missing.avi"), text}) {
    SCOPED_TRACE(path.toStdString());
    boxes_.texts.clear();
    boxes_.icons.clear();
    EXPECT_FALSE(RunStackingDialog(nullptr, calls_, path));
    ASSERT_EQ(boxes_.texts.size(), 1);
    EXPECT_EQ(boxes_.texts[0], xlate_qstring("ids_videofilestartfail") + '\n' + path);
    EXPECT_EQ(boxes_.icons[0], MessageIcon::Warning);
  }
}

// The real Stop, with a record of each call.
decltype(&Varnix_Stop) g_real_stop = nullptr;
std::vector<HVarnix> g_stopped;
int32_t RecordedStop(HVarnix h) {
  g_stopped.push_back(h);
  return g_real_stop(h);
}

TEST_F(RealPlayer, CancelDuringPlaybackStopsThePlayerAndGivesNothing) {
  const int w = 160, h = 120;
  const Rows frame = Textured(w, h, 8);
  const QString path = Video("long.avi", w, h, std::vector<Rows>(40, frame));
  g_real_stop = calls_.stop;
  g_stopped.clear();
  VideoPlayerCalls calls = calls_;
  calls.stop = &RecordedStop;
  int32_t summed_at_cancel = -1;
  WhenModalOpens([&](QDialog* d) {
    auto* dialog = static_cast<CStackingDlg*>(d);
    // Cancel once two frames are in: playback is well under way.
    auto* poll = new QTimer(dialog);
    QObject::connect(poll, &QTimer::timeout, dialog, [&, dialog, poll] {
      if (dialog->FrameCount() < 2) return;
      poll->stop();
      summed_at_cancel = dialog->FrameCount();
      dialog->findChild<QPushButton*>(QString::number(CStackingDlg::kCancel))->click();
    });
    poll->start(1);
  });
  EXPECT_FALSE(RunStackingDialog(nullptr, calls, path));
  EXPECT_GE(summed_at_cancel, 2);
  EXPECT_LT(summed_at_cancel, 40);
  ASSERT_EQ(g_stopped.size(), 1u);
  EXPECT_LT(calls_.step(g_stopped[0]), 0) << "the player is released";
  EXPECT_TRUE(boxes_.texts.isEmpty());
}

// A player that does what the test says: frames delivered on the caller's thread at
// each step (then the end once, unless `hold` keeps it playing), and the length and
// position it is told. One at a time, reached through a global as the C calls are.
struct ScriptedPlayer {
  struct Frame {
    VarnixBitmapHeader header{};
    Rows rows;
  };
  std::vector<Frame> frames;
  bool hold = false;  // no frame is ever delivered: playback just runs
  int32_t duration_status = 0, duration = 100, position = 0;
  VARNIX_FRAME_CALLBACK callback = nullptr;
  void* ctx = nullptr;
  size_t next = 0;
  bool ended = false;
  int stops = 0;

  static Frame Filled(int width, int height, int bits, uint8_t b, uint8_t g, uint8_t r) {
    Frame f;
    f.header = {40, width, height, 1, uint16_t(bits), 0, 0, 0, 0, 0, 0};
    const size_t stride = StrideOf(width, bits);
    f.header.biSizeImage = uint32_t(stride * size_t(height));
    f.rows.assign(stride * size_t(height), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &f.rows[size_t(y) * stride + size_t(x) * size_t(bits / 8)];
        p[0] = b, p[1] = g, p[2] = r;
      }
    return f;
  }

  static ScriptedPlayer* current;
  static HVarnix Open(const char*) { return reinterpret_cast<HVarnix>(current); }
  static ScriptedPlayer& Of(HVarnix h) { return *reinterpret_cast<ScriptedPlayer*>(h); }
  static int32_t Start(HVarnix h, VARNIX_FRAME_CALLBACK on_frame, VARNIX_EVENT_CALLBACK, void* ctx) {
    Of(h).callback = on_frame;
    Of(h).ctx = ctx;
    return 0;
  }
  static int32_t Step(HVarnix h) {
    ScriptedPlayer& p = Of(h);
    if (p.hold || p.ended) return 0;
    if (p.next < p.frames.size()) {
      const Frame& f = p.frames[p.next++];
      p.callback(f.rows.data(), &f.header, p.ctx);
    } else {
      p.ended = true;
      p.callback(nullptr, nullptr, p.ctx);
    }
    return 0;
  }
  static int32_t Stop(HVarnix h) {
    ++Of(h).stops;
    return 0;
  }
  static int32_t Duration(HVarnix h, int32_t* d) {
    *d = Of(h).duration;
    return Of(h).duration_status;
  }
  static int32_t Position(HVarnix h, int32_t* pos) {
    *pos = Of(h).position;
    return 0;
  }
  VideoPlayerCalls Calls() {
    current = this;
    return {&Open, &Start, &Step, &Stop, &Duration, &Position};
  }
};
ScriptedPlayer* ScriptedPlayer::current = nullptr;

int32_t AcceptAll(uint8_t*, const uint8_t*, int, int) { return 0; }

TEST(ScriptedPlayerStacking, ALengthThatCannotBeUsedCountsAs100) {
  const struct {
    int32_t status, duration, progress;
  } cases[] = {
      {int32_t(0x80004005u), 50, 37},  // not read
      {0, 0, 37},                      // 0 would divide by zero
      {0, -5, 37},
      {0, 200, 18},  // as reported: 37 of 200
      {0, 20, 100},  // capped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    RecordingMessageSink boxes;
    ScriptedPlayer player;
    player.frames = {ScriptedPlayer::Filled(8, 6, 24, 1, 2, 3), ScriptedPlayer::Filled(8, 6, 24, 1, 2, 3)};
    player.duration_status = c.status;
    player.duration = c.duration;
    player.position = 37;
    CStackingDlg dialog(QStringLiteral("/videos/a.avi"), player.Calls(), nullptr, &AcceptAll);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Duration(), c.status < 0 || c.duration <= 0 ? 100 : c.duration);
    EXPECT_EQ(dialog.Progress()->value(), c.progress);
    EXPECT_EQ(player.stops, 1);
  }
}

TEST(ScriptedPlayerStacking, AFrameOfAnotherSizeOrDepthMidStreamIsLeftOut) {
  RecordingMessageSink boxes;
  ScriptedPlayer player;
  // Each of the other frames is larger than the buffers made for the first.
  player.frames = {ScriptedPlayer::Filled(8, 6, 24, 10, 20, 30), ScriptedPlayer::Filled(12, 6, 24, 99, 99, 99),
                   ScriptedPlayer::Filled(8, 9, 24, 99, 99, 99),  ScriptedPlayer::Filled(8, 6, 32, 99, 99, 99),
                   ScriptedPlayer::Filled(8, 6, 24, 13, 25, 31)};
  CStackingDlg dialog(QStringLiteral("/videos/changed.avi"), player.Calls(), nullptr, &AcceptAll);
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.FrameCount(), 2);
  const Dib average = dialog.BuildAverageImage();
  ASSERT_TRUE(average);
  EXPECT_EQ(average.header().biWidth * 100 + average.header().biHeight, 806);
  const uint8_t* p = DibGetBits(average);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{11, 22, 30}));
  EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST(ScriptedPlayerStacking, EnterDoesNothingWhilePlayingAndEscapeStopsThePlayer) {
  RecordingMessageSink boxes;
  ScriptedPlayer player;
  player.hold = true;
  CStackingDlg dialog(QStringLiteral("/videos/slow.avi"), player.Calls(), nullptr, &AcceptAll);
  dialog.show();
  QCoreApplication::sendPostedEvents(&dialog);
  ASSERT_TRUE(dialog.PlayerOpen());
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(&dialog, key);
    QCoreApplication::sendPostedEvents(&dialog);
    EXPECT_TRUE(dialog.isVisible()) << key;
    EXPECT_EQ(player.stops, 0) << key;
  }
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(player.stops, 1);
  EXPECT_FALSE(dialog.PlayerOpen());
  EXPECT_TRUE(boxes.texts.isEmpty());
}

}  // namespace
}  // namespace kestrix
