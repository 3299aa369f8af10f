// The Ostrel source against a simulated camera of the real libostrel.so (the test's
// environment plugs SIM-M15B2; the library reads the list once per process). The
// library runs on its own steady clock, so waits are real with generous upper bounds,
// never speed checks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "source.h"
#include "testing/loaded_ostrel.h"
#include "testing/raw_pattern.h"
#include "testing/recording_sink.h"

namespace vgrab {
namespace {

constexpr uint32_t kRealWaitMs = 60000;
// The two cameras the test's environment plugs (OSTREL_SIMULATE in CMakeLists.txt).
constexpr const char* kMonoModel = "M15B2";
constexpr const char* kColourModel = "M1556";
constexpr uint32_t kOptionRaw = 4, kOptionBitDepth = 6, kOptionOutputFormat = 12;

// The test's own binding of the same library instance the source loads.
using Camera = testing::LoadedOstrel;

// What the program's demosaic callback saw; it answers `answer`.
struct DemosaicSeen {
  int calls = 0;
  uint32_t code = 0;
  int32_t width = 0, height = 0;
  uint8_t bits = 0;
  int answer = 0;
};
DemosaicSeen g_demosaic;

// Fills the destination it is given with a marker byte, as far as the form the
// library's converter writes reaches: an undersized destination shows under ASan.
int RecordingDemosaic(uint32_t code, int32_t width, int32_t height, const void*, void* dst,
                      uint8_t bits) {
  g_demosaic.calls++;
  g_demosaic.code = code;
  g_demosaic.width = width;
  g_demosaic.height = height;
  g_demosaic.bits = bits;
  if (g_demosaic.answer < 0) return g_demosaic.answer;
  const int out_bits = bits > 8 ? 48 : 24;
  std::memset(dst, 0x5A, BitmapStride(width, out_bits) * size_t(height));
  return 0;
}

class OstrelSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(cam.lib, nullptr) << dlerror();
    id = cam.IdOf(kMonoModel);
    colour_id = cam.IdOf(kColourModel);
    ASSERT_FALSE(id.empty()) << "OSTREL_SIMULATE does not plug " << kMonoModel;
    ASSERT_FALSE(colour_id.empty()) << "OSTREL_SIMULATE does not plug " << kColourModel;
    g_demosaic = {};
  }

  std::unique_ptr<Source> Make(const SourceContext& context, const std::string& identifier) {
    const CaptureSource record{identifier.c_str(), "camera", 1, 0, nullptr};
    return MakeOstrelSource(record, context);
  }
  static SourceContext Context(const char* library = OSTREL_LIBRARY) {
    SourceContext context;
    context.camera_library = library;
    return context;
  }

  // Starts `source`, switches the camera to raw (and deep samples when `deep`)
  // through its camera object, and starts it again: raw mode needs a stopped camera.
  void RestartRaw(Source& source, testing::RecordingSink& sink, bool deep) {
    ASSERT_EQ(source.Start(sink, {}), 0);
    auto* h = static_cast<HOstrel>(source.Interface(nullptr));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(cam.Stop(h), 0);
    ASSERT_GE(cam.put_Option(h, kOptionRaw, 1), 0);
    if (deep) {
      ASSERT_GE(cam.put_Option(h, kOptionBitDepth, 1), 0);
    }
    source.Stop();
    ASSERT_EQ(source.Start(sink, {}), 0);
  }

  // The last frame the sink received.
  static SourceFrame Last(testing::RecordingSink& sink) { return sink.Frames().back(); }

  Camera cam;
  std::string id;         // the monochrome camera
  std::string colour_id;  // the Bayer camera
};

// The source asks the library for pictures bottom row first (its upside-down option
// off), the form the engine publishes, so the frame thread takes the buffer as it is;
// the monochrome camera's are marked grey.
TEST_F(OstrelSourceTest, StreamsBottomUpGreyBgrFramesWithSequenceAndTimeStamp) {
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(Context(), id);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.WaitFrames(4, kRealWaitMs));
  const VideoSize video = source->Video();
  const std::vector<SourceFrame> frames = sink.Frames();
  for (size_t i = 0; i < frames.size(); ++i) {
    const SourceFrame& f = frames[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(f.form, PixelForm::kBgr24);
    EXPECT_TRUE(f.bottom_up);
    EXPECT_TRUE(f.grey);
    EXPECT_EQ(f.width, video.width);
    EXPECT_EQ(f.height, video.height);
    EXPECT_EQ(f.stride, BitmapStride(video.width, 24));
    EXPECT_EQ(f.data.size(), f.stride * size_t(f.height));
    EXPECT_EQ(f.raw.bits, 0);
    EXPECT_EQ(f.info.width, uint32_t(video.width));
    if (i > 0) {
      EXPECT_GT(f.info.seq, frames[i - 1].info.seq);
      EXPECT_GE(f.info.timestamp, frames[i - 1].info.timestamp);
    }
  }
  EXPECT_NE(frames.back().info.flag & OSTREL_FRAMEINFO_FLAG_SEQ, 0u);
  source->Stop();
  const size_t after = sink.Frames().size();
  EXPECT_FALSE(sink.WaitFrames(after + 1, 300)) << "a frame came after Stop";
}

// The camera pane's resolution list changes a streaming camera: the library takes a
// new resolution only while stopped, so the source stops it, changes it and streams on
// at the new size (and back).
TEST_F(OstrelSourceTest, ANewResolutionTakesEffectWhileStreaming) {
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(Context(), id);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.WaitFrames(2, kRealWaitMs));
  const std::vector<Capability> sizes = source->Capabilities(false);
  ASSERT_GE(sizes.size(), 2u);
  for (const size_t index : {size_t(1), size_t(0)}) {
    SCOPED_TRACE(index);
    ASSERT_GE(source->PutEsize(int32_t(index), false), 0);
    EXPECT_EQ(source->Video().width, sizes[index].width);
    EXPECT_EQ(source->Video().height, sizes[index].height);
    const size_t before = sink.Frames().size();
    ASSERT_TRUE(sink.WaitFrames(before + 3, kRealWaitMs)) << "the stream stopped";
    const SourceFrame last = Last(sink);
    EXPECT_EQ(last.width, sizes[index].width);
    EXPECT_EQ(last.height, sizes[index].height);
  }
  EXPECT_LT(source->PutEsize(int32_t(sizes.size()), false), 0) << "an index past the list";
  source->Stop();
}

// The RAW capture format needs the live frames' raw samples (a grab, a time-lapse's
// pictures): chosen while the camera streams (or before it starts), the camera streams
// raw; another format sets it back. A camera set to raw through its own object stays
// raw whatever the capture format.
TEST_F(OstrelSourceTest, TheRawCaptureFormatStreamsRawFramesUntilAnotherIsChosen) {
  const auto raw_option = [&](Source& source) {
    int32_t value = -1;
    EXPECT_GE(cam.get_Option(static_cast<HOstrel>(source.Interface(nullptr)), kOptionRaw, &value), 0);
    return value;
  };
  const auto next_frame_is_raw = [&](testing::RecordingSink& sink) {
    const size_t before = sink.Frames().size();
    EXPECT_TRUE(sink.WaitFrames(before + 2, kRealWaitMs)) << "the stream stopped";
    return Last(sink).raw.bits > 0;
  };
  {
    SCOPED_TRACE("chosen while streaming");
    testing::RecordingSink sink;  // outlives the source
    auto source = Make(Context(), colour_id);
    ASSERT_EQ(source->Start(sink, {}), 0);
    EXPECT_FALSE(next_frame_is_raw(sink));
    ASSERT_GE(source->PutCaptureFormat(kVgrabRaw), 0);
    EXPECT_EQ(raw_option(*source), 1);
    EXPECT_TRUE(next_frame_is_raw(sink));
    ASSERT_GE(source->PutCaptureFormat(kVgrabRgb48), 0);
    EXPECT_EQ(raw_option(*source), 0);
    EXPECT_FALSE(next_frame_is_raw(sink));
    source->Stop();
  }
  {
    SCOPED_TRACE("chosen before the start");
    testing::RecordingSink sink;
    auto source = Make(Context(), colour_id);
    ASSERT_GE(source->PutCaptureFormat(kVgrabRaw), 0);
    ASSERT_EQ(source->Start(sink, {}), 0);
    EXPECT_TRUE(next_frame_is_raw(sink));
    source->Stop();
  }
  {
    SCOPED_TRACE("set to raw by the program");
    testing::RecordingSink sink;
    auto source = Make(Context(), colour_id);
    RestartRaw(*source, sink, false);
    ASSERT_GE(source->PutCaptureFormat(kVgrabRaw), 0);
    ASSERT_GE(source->PutCaptureFormat(kVgrabRgb24), 0);
    EXPECT_EQ(raw_option(*source), 1);
    EXPECT_TRUE(next_frame_is_raw(sink));
    source->Stop();
  }
}

TEST_F(OstrelSourceTest, FortyEightBitOutputGivesFortyEightBitFrames) {
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(Context(), id);
  ASSERT_EQ(source->Start(sink, {}), 0);
  auto* h = static_cast<HOstrel>(source->Interface(nullptr));
  ASSERT_EQ(cam.Stop(h), 0);
  ASSERT_GE(cam.put_Option(h, kOptionOutputFormat, 1), 0);
  source->Stop();
  ASSERT_EQ(source->Start(sink, {}), 0);
  const size_t before = sink.Frames().size();
  ASSERT_TRUE(sink.WaitFrames(before + 2, kRealWaitMs));
  source->Stop();
  const SourceFrame f = Last(sink);
  EXPECT_EQ(f.form, PixelForm::kBgr48);
  EXPECT_EQ(f.stride, BitmapStride(f.width, 48));
  EXPECT_EQ(f.data.size(), f.stride * size_t(f.height));
  EXPECT_TRUE(f.bottom_up);  // the source's request holds for every output format
  EXPECT_TRUE(std::any_of(f.data.begin(), f.data.end(), [](uint8_t b) { return b != 0; }));
}

TEST_F(OstrelSourceTest, RawFramesKeepThePatternSamplesAndAreConvertedByTheLibrary) {
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(Context(), id);
  RestartRaw(*source, sink, false);
  const size_t before = sink.Frames().size();
  ASSERT_TRUE(sink.WaitFrames(before + 2, kRealWaitMs));
  const SourceFrame f = Last(sink);
  ASSERT_EQ(f.raw.bits, 8);
  uint32_t fourcc = 0, depth = 0;
  ASSERT_GE(cam.get_RawFormat(static_cast<HOstrel>(source->Interface(nullptr)), &fourcc, &depth),
            0);
  EXPECT_EQ(f.raw.fourcc, fourcc);
  ASSERT_EQ(f.raw.data.size(), size_t(f.width) * size_t(f.height));
  // The raw frame is one frame of the simulated sensor's chart, with the bright
  // bar the live stream moves over it.
  EXPECT_TRUE(testing::RawIsChartFrame(f.raw.data.data(), f.width, f.height, 8, f.raw.fourcc))
      << "raw samples are not a frame of the chart";
  // Without a demosaic callback the picture is the library's conversion.
  EXPECT_EQ(f.form, PixelForm::kBgr24);
  EXPECT_FALSE(f.bottom_up);
  EXPECT_EQ(f.stride, BitmapStride(f.width, 24));
  std::vector<uint8_t> want(f.stride * size_t(f.height));
  ASSERT_EQ(cam.deBayerV2(f.raw.fourcc, f.width, f.height, f.raw.data.data(), want.data(), 8, 24),
            0);
  EXPECT_EQ(f.data, want);
}

// The program's demosaic callback gets the destination the library's converter would
// fill (24 bits for 8-bit samples, 48 above); a negative answer leaves the frame to
// the library's conversion.
struct DemosaicCase {
  const char* name;
  bool colour;
  bool deep;
  int answer;
};

class OstrelDemosaic : public OstrelSourceTest,
                       public ::testing::WithParamInterface<DemosaicCase> {};

TEST_P(OstrelDemosaic, CallbackGetsTheLibrarysDestinationForm) {
  const DemosaicCase c = GetParam();
  g_demosaic.answer = c.answer;
  SourceContext context = Context();
  context.demosaic_callback = &RecordingDemosaic;
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(context, c.colour ? colour_id : id);
  RestartRaw(*source, sink, c.deep);
  const size_t before = sink.Frames().size();
  ASSERT_TRUE(sink.WaitFrames(before + 1, kRealWaitMs));
  source->Stop();  // the callback's record is read below
  const SourceFrame f = Last(sink);
  ASSERT_GT(f.raw.bits, 0);
  if (c.deep) {
    EXPECT_GT(f.raw.bits, 8);
    EXPECT_EQ(f.raw.data.size(), size_t(f.width) * size_t(f.height) * 2);
  }
  const int out_bits = f.raw.bits > 8 ? 48 : 24;
  EXPECT_GT(g_demosaic.calls, 0);
  EXPECT_EQ(g_demosaic.code, f.raw.fourcc);
  EXPECT_EQ(g_demosaic.width, f.width);
  EXPECT_EQ(g_demosaic.height, f.height);
  EXPECT_EQ(int(g_demosaic.bits), f.raw.bits);
  EXPECT_EQ(f.form, out_bits == 48 ? PixelForm::kBgr48 : PixelForm::kBgr24);
  EXPECT_EQ(f.stride, BitmapStride(f.width, out_bits));
  ASSERT_EQ(f.data.size(), f.stride * size_t(f.height));
  std::vector<uint8_t> want(f.data.size(), 0x5A);
  if (c.answer < 0) {
    std::fill(want.begin(), want.end(), 0);
    ASSERT_EQ(cam.deBayerV2(f.raw.fourcc, f.width, f.height, f.raw.data.data(), want.data(),
                            uint8_t(f.raw.bits), uint8_t(out_bits)),
              0);
  }
  EXPECT_EQ(f.data, want);
}

INSTANTIATE_TEST_SUITE_P(Raw, OstrelDemosaic,
                         ::testing::Values(DemosaicCase{"MonoEightBit", false, false, 0},
                                           DemosaicCase{"MonoDeepBits", false, true, 0},
                                           DemosaicCase{"BayerEightBit", true, false, 0},
                                           DemosaicCase{"BayerDeepBits", true, true, 0},
                                           DemosaicCase{"RefusedBayerEightBit", true, false, -1},
                                           DemosaicCase{"RefusedBayerDeepBits", true, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OstrelSourceTest, SnapHandsOverAStillOfTheStillSizeWithItsType) {
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(Context(), id);
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.WaitFrames(1, kRealWaitMs));
  EXPECT_TRUE(source->CanSnapStill());
  const VideoSize still_size = source->Still();
  ASSERT_EQ(source->SnapStill(0, 7), 0);
  ASSERT_TRUE(sink.WaitStills(1, kRealWaitMs));
  const testing::RecordingSink::Still still = sink.Stills().front();
  EXPECT_EQ(still.type, 7);
  EXPECT_EQ(still.frame.width, still_size.width);
  EXPECT_EQ(still.frame.height, still_size.height);
  EXPECT_EQ(still.frame.data.size(),
            BitmapStride(still_size.width, 24) * size_t(still_size.height));
}

// The engine processes the stream exactly while the camera hands raw samples; its
// stills are of its own sizes exactly when the model lists still resolutions.
TEST_F(OstrelSourceTest, EngineProcessingFollowsTheRawOptionAndOwnStillsTheModel) {
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(Context(), colour_id);
  EXPECT_FALSE(source->EngineProcesses());  // not open
  EXPECT_FALSE(source->HasOwnStills());
  ASSERT_EQ(source->Start(sink, {}), 0);
  auto* h = static_cast<HOstrel>(source->Interface(nullptr));
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(source->EngineProcesses());
  EXPECT_EQ(source->HasOwnStills(), cam.get_StillResolutionNumber(h) > 0);
  source->Stop();
  RestartRaw(*source, sink, false);
  EXPECT_TRUE(source->EngineProcesses());
}

TEST_F(OstrelSourceTest, StartAnswersBusyForAHeldCameraAndGoneForAnUnlistedOne) {
  HOstrel held = cam.Open(id.c_str());
  ASSERT_NE(held, nullptr);
  testing::RecordingSink sink;
  auto busy = Make(Context(), id);
  EXPECT_EQ(busy->Start(sink, {}), kDeviceBusy);
  cam.Close(held);
  auto gone = Make(Context(), id + "-unplugged");
  EXPECT_EQ(gone->Start(sink, {}), kDeviceGone);
  auto no_library = Make(Context("/nonexistent/libostrel.so"), id);
  EXPECT_EQ(no_library->Start(sink, {}), kDeviceGone);
  EXPECT_TRUE(sink.Frames().empty());
}

TEST_F(OstrelSourceTest, CameraObjectIsTheHandleWhoseSlotsWork) {
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(Context(), id);
  EXPECT_EQ(source->Interface(nullptr), nullptr) << "no camera before Start";
  ASSERT_EQ(source->Start(sink, {}), 0);
  void* object = source->Interface(nullptr);
  ASSERT_NE(object, nullptr);
  const win::GUID other{0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(source->Interface(&other), nullptr);
  // Slot 4 of the camera's table is get_Size; slot 2 releases the caller's reference.
  using GetSize = HRESULT (*)(void*, int32_t*, int32_t*);
  using Release = uint32_t (*)(void*);
  int32_t width = 0, height = 0;
  ASSERT_EQ((*reinterpret_cast<GetSize* const*>(object))[4](object, &width, &height), 0);
  EXPECT_EQ(width, source->Video().width);
  EXPECT_EQ(height, source->Video().height);
  (*reinterpret_cast<Release* const*>(object))[2](object);
  int32_t w2 = 0, h2 = 0;
  EXPECT_EQ(cam.get_Size(static_cast<HOstrel>(object), &w2, &h2), 0)
      << "the engine's camera outlives the release";
}

TEST_F(OstrelSourceTest, RgbGainOpensTheCameraWithWhiteBalanceByGains) {
  for (const bool rgb_gain : {false, true}) {
    SCOPED_TRACE(rgb_gain);
    SourceContext context = Context();
    context.rgb_gain = rgb_gain;
    testing::RecordingSink sink;  // outlives the source
    auto source = Make(context, colour_id);
    ASSERT_EQ(source->Start(sink, {}), 0);
    auto* h = static_cast<HOstrel>(source->Interface(nullptr));
    int32_t temp = 0, tint = 0;
    int32_t gains[3] = {};
    const HRESULT temptint = cam.get_TempTint(h, &temp, &tint);
    const HRESULT by_gains = cam.get_WhiteBalanceGain(h, gains);
    if (rgb_gain) {
      EXPECT_GE(by_gains, 0);
      EXPECT_LT(temptint, 0);
    } else {
      EXPECT_GE(temptint, 0);
      EXPECT_LT(by_gains, 0);
    }
    source->Stop();
  }
}

TEST_F(OstrelSourceTest, UnplugEndsTheSourceAsLost) {
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(Context(), id);
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.WaitFrames(1, kRealWaitMs));
  ASSERT_GE(cam.Replug(id.c_str()), 0);
  ASSERT_TRUE(sink.WaitEnded(kRealWaitMs));
  EXPECT_TRUE(sink.Lost());
}

}  // namespace
}  // namespace vgrab
