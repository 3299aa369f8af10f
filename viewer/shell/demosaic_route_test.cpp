// The shell's start-up with the hidden demosaic mode switched on: the capture engine's
// demosaic callback reaches the processing library's real demosaic.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <random>
#include <vector>

#include "app.h"
#include "branding_signer.h"
#include "engine_state.h"
#include "pixwork/pixwork.h"
#include "profile_store.h"
#include "startup_values.h"
#include "xlate.h"

namespace kestrix {
namespace {

// A program folder with its data folder and a branding file signed by a test key; the
// machine settings name the key and switch the hidden demosaic mode on.
class DemosaicRouteStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath(QStringLiteral("bin"));
    QDir(dir_.path()).mkpath(QStringLiteral("share/kestrix/xlate"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_SHELL_XLATE_DIR "/en.json"),
                            dir_.filePath(QStringLiteral("share/kestrix/xlate/en.json"))));
    qunsetenv("KESTRIX_DATA_DIR");
    const PrivateKey key = GenerateBrandingKey(1024);
    system_.WriteProfileString("SYSTEM", "BrandingPublicKey", ToHex(PublicKeyRecord(key.get())));
    system_.WriteProfileInt("SYSTEM", "OpencvDemosaic", kDefaultHiddenModeCode);
    const QByteArray xml = "<kestrix version=\"2\"><oem ostrel=\"" KX_SDK_DIR
                           "/libostrel.so\" varnix=\"" KX_SDK_DIR "/libvarnix.so\"/></kestrix>";
    const auto file = SignBrandingBytes(key.get(), std::vector<uint8_t>(xml.begin(), xml.end()));
    QFile f(dir_.filePath(QStringLiteral("share/kestrix/kestrix.exml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
    env_.program_dir = dir_.filePath(QStringLiteral("bin"));
    env_.open_profile = [this](const QString&, const QString&) { return &profile_; };
    env_.system = &system_;
    env_.physical_memory_mib = 8192;
    env_.data_home = dir_.filePath(QStringLiteral("data"));
  }
  void TearDown() override { xlate_init(KX_SHELL_XLATE_DIR, "en"); }

  QTemporaryDir dir_;
  MemoryProfileStore profile_;
  MemoryProfileStore system_;
  AppEnvironment env_;
  AppState state_;
};

TEST_F(DemosaicRouteStartup, TheEnginesCallbackDemosaicsThroughPixworkInModeZero) {
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  const auto callback = vgrab::engine().record.demosaic_callback;
  ASSERT_NE(callback, nullptr);

  constexpr int kW = 24, kH = 16;
  std::vector<uint8_t> frame(size_t(kW * kH));
  std::mt19937 rng(2);
  for (uint8_t& s : frame) s = uint8_t(rng());
  uint32_t rggb;
  std::memcpy(&rggb, "RGGB", 4);
  const size_t size = size_t(kW) * 3 * kH;  // 72-byte rows need no padding
  std::vector<uint8_t> out(size, 0xEE);
  // As the engine calls it: code, width, height, source, destination, bits.
  EXPECT_EQ(callback(rggb, kW, kH, frame.data(), out.data(), 8), 0);

  std::vector<std::vector<uint8_t>> byMode;
  for (int32_t mode = 0; mode <= 2; ++mode) {
    byMode.emplace_back(size);
    ASSERT_EQ(pixwork_demosaic(frame.data(), byMode.back().data(), kW, kH, 8, rggb, 0, mode), 0);
  }
  ASSERT_NE(byMode[0], byMode[1]);  // the modes tell apart on this frame
  ASSERT_NE(byMode[0], byMode[2]);
  EXPECT_EQ(out, byMode[0]);  // no live camera: mode 0
  RunShutdown(&state_);
}

}  // namespace
}  // namespace kestrix
