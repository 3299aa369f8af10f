// The watermark: bitmap files checked whole and turned into the engine's 32-bit
// picture, and the dialog that hands it to a real engine handle and stores the
// transparency.
#include "capture/watermark_dialog.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture/live_calibration.h"
#include "capture/live_watermark_commands.h"
#include "capture/watermark_bitmap.h"
#include "foundation/edit_browse_ctrl_ex.h"
#include "foundation/profile_store.h"
#include "test_message_sink.h"
#include "vgrab/engine.h"
#include "vgrab/testing/scripted_source.h"
#include "vgrab/vgrab_additions.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Offsets count from the start of the buffer and need not be aligned, hence the copy. The buffer
// must already be long enough.
template <class T>
void Put(std::vector<uint8_t>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}
template <class T>
T Get(const std::vector<uint8_t>& b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// A bitmap file of `bits` per pixel whose pixel (x, y) of stored row y is colour(x, y)
// (blue, green, red); rows padded to 4 bytes.
std::vector<uint8_t> BitmapFile(int32_t width, int32_t height, uint16_t bits,
                                uint32_t (*colour)(int x, int y) = [](int, int) { return 0x00FFFFFFu; }) {
  // A negative height changes only the header field; rows are laid out from its absolute value,
  // and stored row 0 comes first in either case.
  const int32_t rows = height < 0 ? -height : height;
  const size_t bytesPerPixel = bits / 8;
  // Rounds up to a multiple of 4: three 24-bit pixels take 9 bytes and are stored in 12.
  const size_t stride = (size_t(width) * bits / 8 + 3) / 4 * 4;
  const size_t offset = 54;
  // Starts as zeros, so the reserved words, the compression and the image size are already valid
  // without being written.
  std::vector<uint8_t> b(offset + stride * size_t(rows));
  b[0] = 'B';
  b[1] = 'M';
  Put<uint32_t>(b, 2, uint32_t(b.size()));
  Put<uint32_t>(b, 10, uint32_t(offset));
  // The information header starts at 14, so its fields sit 14 further on than in a record: width
  // is at 18 here and at 4 there.
  Put<uint32_t>(b, 14, 40);
  Put<int32_t>(b, 18, width);
  Put<int32_t>(b, 22, height);
  Put<uint16_t>(b, 26, 1);
  Put<uint16_t>(b, 28, bits);
  for (int y = 0; y < rows; ++y) {
    // Below 24 bits the pixels stay zero. Those files are refused for their depth before any pixel
    // is read, so their content does not matter.
    for (int x = 0; x < width && bytesPerPixel >= 3; ++x) {
      const uint32_t c = colour(x, y);
      uint8_t* p = b.data() + offset + stride * size_t(y) + size_t(x) * bytesPerPixel;
      p[0] = uint8_t(c);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c >> 16);
      // Neither 0 nor 255, so an alpha that the conversion had overwritten with fully hidden or
      // opaque would show.
      if (bytesPerPixel == 4) p[3] = 0x80;
    }
  }
  return b;
}

// Pixel (x, stored row y) of a record: blue, green, red, alpha.
std::array<int, 4> PixelOf(const WatermarkBitmap& w, int x, int y) {
  // Takes the width from the record itself. No padding enters the sum, since rows of 4-byte pixels
  // are multiples of 4 already.
  const int32_t width = Get<int32_t>(w.record, 4);
  const uint8_t* p = w.record.data() + 40 + (size_t(y) * size_t(width) + size_t(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(WatermarkBitmap, TransparencyPremultipliesEveryPixel) {
  // The product is cut, not rounded: 99 gives 25245 / 100 = 252, hence 3.
  EXPECT_EQ(WatermarkAlpha(20), 204);
  EXPECT_EQ(WatermarkAlpha(1), 253);
  EXPECT_EQ(WatermarkAlpha(99), 3);
  // The file is white by default, so each channel becomes 255 * 204 / 255 = 204, equal to the
  // alpha.
  const WatermarkBitmap white = MakeWatermarkBitmap(BitmapFile(3, 2, 24), 20);
  ASSERT_EQ(white.status, WatermarkBitmapStatus::kOk);
  EXPECT_EQ(Get<uint16_t>(white.record, 14), 32);
  EXPECT_EQ(Get<uint32_t>(white.record, 20), 0u) << "image size";
  ASSERT_EQ(white.record.size(), 40u + 3 * 2 * 4);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelOf(white, x, y), (std::array<int, 4>{204, 204, 204, 204}));
  // A colour at transparency 50: alpha 128 (255 - 127), each channel c x 128 / 255.
  const WatermarkBitmap orange = MakeWatermarkBitmap(BitmapFile(1, 1, 24, [](int, int) { return 0x00FF8040u; }), 50);
  // The colour value keeps red on top and blue at the bottom, so 0x40, 0x80, 0xFF come out in that
  // order: 64 * 128 / 255 = 32, 128 * 128 / 255 = 64, and 255 gives 128.
  EXPECT_EQ(PixelOf(orange, 0, 0), (std::array<int, 4>{32, 64, 128, 128}));
}

TEST(WatermarkBitmap, TransparencyZeroHidesTheTopLeftColour) {
  // Uniform: all of it goes.
  const WatermarkBitmap uniform = MakeWatermarkBitmap(BitmapFile(5, 3, 24), 0);
  ASSERT_EQ(uniform.status, WatermarkBitmapStatus::kOk);
  // Hidden pixels lose their colour as well as their alpha, because premultiplied colour must be
  // zero where alpha is zero.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelOf(uniform, x, y), (std::array<int, 4>{0, 0, 0, 0}));
  // Bottom-up: the top-left pixel is the first of the last stored row (red here); the
  // rest keeps its colour, opaque.
  const auto redTopLeft = [](int x, int y) { return x == 0 && y == 2 ? 0x00FF0000u : 0x000000FFu; };
  const WatermarkBitmap bottomUp = MakeWatermarkBitmap(BitmapFile(2, 3, 24, redTopLeft), 0);
  // Had the first stored row been taken as the top, the key would be blue: this red pixel would
  // stay and the blue ones would vanish.
  EXPECT_EQ(PixelOf(bottomUp, 0, 2), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(PixelOf(bottomUp, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  // Top-down (negative height): the first stored row is the top.
  const auto redFirst = [](int x, int y) { return x == 0 && y == 0 ? 0x00FF0000u : 0x000000FFu; };
  const WatermarkBitmap topDown = MakeWatermarkBitmap(BitmapFile(2, -3, 24, redFirst), 0);
  ASSERT_EQ(topDown.status, WatermarkBitmapStatus::kOk);
  EXPECT_EQ(Get<int32_t>(topDown.record, 8), -3) << "the row order stays";
  EXPECT_EQ(PixelOf(topDown, 0, 0), (std::array<int, 4>{0, 0, 0, 0}));
  // The last stored pixel is blue, unlike the key, so it stays opaque.
  EXPECT_EQ(PixelOf(topDown, 1, 2), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(WatermarkBitmap, ThirtyTwoBitFilesPassAndOtherDepthsAreRefused) {
  // The pixels differ from one another, so a shifted or reordered copy would fail the comparison.
  // The 70 passed below must have no effect, as 32-bit files carry their own alpha.
  const std::vector<uint8_t> file = BitmapFile(3, 2, 32, [](int x, int y) { return uint32_t(x * 16 + y); });
  const WatermarkBitmap deep = MakeWatermarkBitmap(file, 70);
  ASSERT_EQ(deep.status, WatermarkBitmapStatus::kOk);
  // Offset 14 skips the file header; from there on the record must equal the file byte for byte.
  EXPECT_TRUE(std::equal(deep.record.begin(), deep.record.end(), file.begin() + 14)) << "used as it is";
  for (uint16_t bits : {1, 4, 8, 16}) {
    EXPECT_EQ(MakeWatermarkBitmap(BitmapFile(4, 4, bits), 0).status, WatermarkBitmapStatus::kNotColour) << bits;
  }
}

TEST(WatermarkBitmap, DamagedAndCraftedFilesAreRefusedWhole) {
  struct Case {
    const char* what;
    void (*change)(std::vector<uint8_t>&);
  };
  // The starting file is valid: 54 bytes of headers and 4 rows of 12 make 102. A case changes one
  // aspect of it, so the refusal can be traced to that aspect. A total size of 14 is just below
  // the smallest accepted value, 15, and dropping a single byte leaves the last row incomplete.
  const Case cases[] = {
      {"not BM", [](std::vector<uint8_t>& b) { b[1] = 'A'; }},
      {"reserved word 1", [](std::vector<uint8_t>& b) { Put<uint16_t>(b, 6, 1); }},
      {"reserved word 2", [](std::vector<uint8_t>& b) { Put<uint16_t>(b, 8, 1); }},
      {"total size 14", [](std::vector<uint8_t>& b) { Put<uint32_t>(b, 2, 14); }},
      {"a 12-byte header", [](std::vector<uint8_t>& b) { Put<uint32_t>(b, 14, 12); }},
      {"compressed", [](std::vector<uint8_t>& b) { Put<uint32_t>(b, 30, 1); }},
      {"width 0", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 18, 0); }},
      {"negative width", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 18, -4); }},
      {"height 0", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 22, 0); }},
      {"rows beyond the file", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"cut inside the header", [](std::vector<uint8_t>& b) { b.resize(40); }},
      {"pixel offset beyond the file", [](std::vector<uint8_t>& b) { Put<uint32_t>(b, 10, 0xFFFFFFF0u); }},
      // Sizes whose products overflow 32 bits, in a file of 102 bytes.
      {"width x height past 32 bits", [](std::vector<uint8_t>& b) {
         // 65536 x 65536 is 2 to the 32nd, which would be 0 in 32-bit arithmetic and look like a
         // tiny picture.
         Put<int32_t>(b, 18, 0x10000);
         Put<int32_t>(b, 22, 0x10000);
       }},
      {"the most negative height", [](std::vector<uint8_t>& b) { Put<int32_t>(b, 22, INT32_MIN); }},
      {"wider than any watermark", [](std::vector<uint8_t>& b) {
         // One row of 268451840 pixels still fits the signed field but is 16384 pixels over the
         // limit, so it tests the area bound by a narrow margin.
         Put<int32_t>(b, 18, 16385 * 16384);
         Put<int32_t>(b, 22, 1);
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = BitmapFile(4, 4, 24);
    c.change(file);
    const WatermarkBitmap w = MakeWatermarkBitmap(file, 0);
    EXPECT_EQ(w.status, WatermarkBitmapStatus::kUnreadable) << c.what;
    EXPECT_TRUE(w.record.empty()) << c.what;
  }
  // With no bytes at all, the length check must answer before the signature is looked at.
  EXPECT_EQ(MakeWatermarkBitmap({}, 0).status, WatermarkBitmapStatus::kUnreadable);
}

// Gives each test a real engine handle on a scripted source, a folder for its files, a profile
// kept in memory and a sink whose recorded texts stand for the message boxes shown. GoogleTest
// builds a new fixture per test, so no watermark or stored transparency carries over.
class WatermarkDialog : public ::testing::Test {
 protected:
  // The engine library is started before the handle is made. The live geometry is global, so it is
  // cleared first and then given the 640 x 480 picture the dialog's engine call relies on.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    VgrabInitRecord r{};
    vgrab_init(&r);
    engine = vgrab::MakeHandle(std::make_unique<vgrab::testing::ScriptedSource>(vgrab::testing::Script{}), 1, 2, 0);
    ASSERT_NE(engine, nullptr);
    TheLiveGeometry() = {};
    TheLiveGeometry().videoWidth = 640;
    TheLiveGeometry().videoHeight = 480;
  }
  // The reverse of SetUp: the handle goes before the library is shut down, and the global geometry
  // is reset for whichever test runs next.
  void TearDown() override {
    vgrab_free(engine);
    vgrab_fini();
    ResetLiveGeometry();
  }
  std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder.filePath(QString::fromUtf8(name)).toStdString();
    // Binary mode keeps pixel bytes equal to 10 from being expanded on Windows. The stream is a
    // temporary, so the file is closed and complete before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // OK with `file` and `transparency`; true when the dialog closed.
  bool Ok(CWatermarkDlg& dialog, const std::string& file, const QString& transparency = QStringLiteral("20")) {
    // The fields are filled directly and accept is called without a click. The result becomes
    // Accepted only when accept runs through to its base class, so an early return reads as false.
    dialog.FileField()->setText(QString::fromStdString(file));
    dialog.TransparencyField()->setText(transparency);
    dialog.show();
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  }
  // Must be composed exactly as RefuseFile composes it, because the tests compare whole texts.
  QString OpenError(const std::string& path) {
    return QStringLiteral("%1: %2").arg(xlate_qstring("ids_erropenfile"), QString::fromStdString(path));
  }

  QTemporaryDir folder;
  HVgrab engine = nullptr;
  MemoryProfileStore profile;
  RecordingMessageSink boxes;
};

TEST_F(WatermarkDialog, OpensWithTheTransparencyAndItsLimits) {
  CWatermarkDlg dialog(engine, 44, &profile);
  EXPECT_EQ(dialog.TransparencyField()->text(), QStringLiteral("44"));
  EXPECT_EQ(dialog.TransparencyField()->maxLength(), 2);
  EXPECT_EQ(dialog.TransparencySpin()->minimum(), 0);
  EXPECT_EQ(dialog.TransparencySpin()->maximum(), 99);
  // Setting 7 after opening at 44 shows that a step of the spin reaches the edit, which is the
  // field accept reads.
  dialog.TransparencySpin()->setValue(7);
  EXPECT_EQ(dialog.TransparencyField()->text(), QStringLiteral("7"));
  EXPECT_EQ(dialog.objectName(), QStringLiteral("IDD_WATERMARK"));
}

TEST_F(WatermarkDialog, OkHandsTheBitmapToTheEngineAndStoresTheTransparency) {
  const std::string path = Write("logo.bmp", BitmapFile(16, 8, 24));
  CWatermarkDlg dialog(engine, 50, &profile);
  // The spaces around the path check that accept trims it. The dialog opens at 50 but Ok enters
  // 20, so the stored 20 proves that the edited value is used.
  ASSERT_TRUE(Ok(dialog, "  " + path + " "));
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QStringLiteral("; ")).toStdString();
  EXPECT_EQ(vgrab_water_can(engine), 1);
  // The fallback of -1 lies outside 0 to 99, so a value that was never stored cannot pass for a
  // stored one.
  EXPECT_EQ(profile.GetProfileInt("Water", "Transparnet", -1), 20);
  // An empty file removes it.
  CWatermarkDlg again(engine, 20, &profile);
  ASSERT_TRUE(Ok(again, "", QStringLiteral("0")));
  EXPECT_EQ(vgrab_water_can(engine), 0);
  EXPECT_EQ(profile.GetProfileInt("Water", "Transparnet", -1), 0);
}

TEST_F(WatermarkDialog, RefusalsKeepTheDialogAndTheWatermark) {
  const std::string good = Write("good.bmp", BitmapFile(4, 4, 24));
  CWatermarkDlg first(engine, 50, &profile);
  // Puts a watermark and a stored 20 in place, which the refusals below must leave alone.
  ASSERT_TRUE(Ok(first, good));
  std::vector<uint8_t> cut = BitmapFile(64, 64, 24);
  // Half of 54 + 64 * 192 = 12342 bytes is 6171: the headers survive intact and claim rows the
  // file no longer has.
  cut.resize(cut.size() / 2);
  struct Case {
    const char* what;
    std::string path;
    QString transparency;
    QString message;
  };
  const std::string truncated = Write("cut.bmp", cut);
  const std::string grey = Write("grey.bmp", BitmapFile(4, 4, 8));
  const std::string missing = folder.filePath(QStringLiteral("none.bmp")).toStdString();
  // The bad transparencies are two characters long on purpose: the field cuts longer text to its
  // limit, so "100" would arrive as a valid "10".
  const Case cases[] = {
      {"a truncated bitmap", truncated, QStringLiteral("20"), OpenError(truncated)},
      {"a missing file", missing, QStringLiteral("20"), OpenError(missing)},
      {"an 8-bit bitmap", grey, QStringLiteral("20"), xlate_qstring("ids_watermarkdlg24bit")},
      {"not a number", good, QStringLiteral("x1"), xlate_qstring("ids_outofrange")},
      {"a negative transparency", good, QStringLiteral("-1"), xlate_qstring("ids_outofrange")},
  };
  for (const Case& c : cases) {
    // Cleared per case so that the count of one below means exactly one message for this refusal.
    boxes.texts.clear();
    CWatermarkDlg dialog(engine, 50, &profile);
    EXPECT_FALSE(Ok(dialog, c.path, c.transparency)) << c.what;
    ASSERT_EQ(boxes.texts.size(), 1) << c.what;
    EXPECT_EQ(boxes.texts[0], c.message) << c.what;
    EXPECT_EQ(vgrab_water_can(engine), 1) << c.what << ": the previous watermark stays";
    EXPECT_EQ(profile.GetProfileInt("Water", "Transparnet", -1), 20) << c.what;
  }
}

TEST_F(WatermarkDialog, AnEngineRefusalIsReportedAfterTheFact) {
  // A drawing file the engine cannot read: it is the engine that refuses.
  const std::string drawing = Write("broken.dxf", {'n', 'o'});
  CWatermarkDlg dialog(engine, 50, &profile);
  // The extension sends the path straight to the engine without the file being opened here. By the
  // time the refusal comes back accept no longer stops, so the dialog closes and 30 is stored.
  EXPECT_TRUE(Ok(dialog, drawing, QStringLiteral("30")));
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.texts[0], OpenError(drawing));
  // No watermark was set earlier in this test, so keeping the previous state means having none.
  EXPECT_EQ(vgrab_water_can(engine), 0);
  EXPECT_EQ(profile.GetProfileInt("Water", "Transparnet", -1), 30) << "the dialog closes all the same";
}

TEST_F(WatermarkDialog, MoveAndRotateToZeroFollowTheWatermark) {
  using Enabled = std::optional<bool>;
  // Without an engine nothing is offered and nothing runs.
  for (int command : {kCmdWatermarkMoveTo, kCmdWatermarkMoveZero, kCmdWatermarkRotateTo, kCmdWatermarkRotateZero,
                      kCmdVideoWatermark}) {
    // A null engine gives false, not an empty optional: the command is known but unavailable. An
    // empty optional is the answer for a command that belongs elsewhere, as with 31053 below.
    EXPECT_EQ(LiveWatermarkCommandEnabled(nullptr, command), Enabled(false)) << command;
    EXPECT_FALSE(RunLiveWatermarkCommand(nullptr, command, nullptr)) << command;
  }
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, 31053), std::nullopt) << "not a watermark command";
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdVideoWatermark), Enabled(true));
  // No watermark yet: only the dialog is offered.
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkMoveTo), Enabled(false));
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkRotateTo), Enabled(false));
  CWatermarkDlg dialog(engine, 0, &profile);
  // Setting a watermark enables the move and rotate commands. The two zero commands also need an
  // offset or an angle to undo, so they stay disabled until the calls below.
  ASSERT_TRUE(Ok(dialog, Write("mark.bmp", BitmapFile(4, 4, 24))));
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkMoveTo), Enabled(true));
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkRotateTo), Enabled(true));
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkMoveZero), Enabled(false)) << "at zero already";
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkRotateZero), Enabled(false)) << "not turned";
  vgrab_water_move(engine, 30, -12);
  vgrab_water_rotate(engine, 45000);
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkMoveZero), Enabled(true));
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkRotateZero), Enabled(true));
  EXPECT_TRUE(RunLiveWatermarkCommand(engine, kCmdWatermarkMoveZero, nullptr));
  // A step of zero changes nothing and returns the current state, so these calls serve as reads.
  // The position is back at 0 while the angle still reads 45000, so the two are reset
  // independently.
  EXPECT_EQ(vgrab_water_move(engine, 0, 0), 0u);
  EXPECT_EQ(vgrab_water_rotate(engine, 0), 45000) << "moving leaves the angle";
  EXPECT_TRUE(RunLiveWatermarkCommand(engine, kCmdWatermarkRotateZero, nullptr));
  EXPECT_EQ(vgrab_water_rotate(engine, 0), 0);
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkMoveZero), Enabled(false));
  EXPECT_EQ(LiveWatermarkCommandEnabled(engine, kCmdWatermarkRotateZero), Enabled(false));
}

TEST(PositionPane, VideoTimesAsHoursMinutesSeconds) {
  constexpr int64_t kSecond = 10000000;  // 100 ns units
  // 65 seconds split into 1 minute and 5 seconds. Minutes and seconds are padded to two digits,
  // hours are not.
  EXPECT_EQ(PlaybackPositionText(65 * kSecond, 120 * kSecond), QStringLiteral("0:01:05/0:02:00"));
  // 3725.5 seconds are 1 hour, 2 minutes and 5.5 seconds; the half is dropped, not rounded up to
  // 6.
  EXPECT_EQ(PlaybackPositionText(0, 3725 * kSecond + kSecond / 2), QStringLiteral("0:00:00/1:02:05"));
  // Ten hours take two digits, so the hour field grows as needed.
  EXPECT_EQ(PlaybackPositionText(36000 * kSecond, 36001 * kSecond), QStringLiteral("10:00:00/10:00:01"));
  // With a null first argument the text is empty whichever way the flag is set.
  EXPECT_EQ(LivePositionPaneText(nullptr, true), QString());
  EXPECT_EQ(LivePositionPaneText(nullptr, false), QString());
}

}  // namespace
}  // namespace kestrix
