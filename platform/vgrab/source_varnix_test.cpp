// The Varnix source and list entries against the real libvarnix.so and its simulated
// cameras (VARNIX_SIMULATE, read at every enumeration). The library runs on its own
// steady clock, so waits are real with generous upper bounds, never speed checks.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "device_sources.h"
#include "source.h"
#include "testing/recording_sink.h"
#include "varnix.h"

namespace vgrab {
namespace {

constexpr uint32_t kRealWaitMs = 60000;
// Repeats the constant in source_varnix.cpp, which an unnamed namespace hides; the two must stay
// equal, since the test reads back here what PutCodec wrote there.
constexpr int32_t kCodecParameter = 24;

// v1080 has a capture size of its own and flag 0x8; v4k has neither; vmono is held by
// another process.
constexpr const char* kCameras = "v1080;v4k;vmono:busy";

// The tests' own way into the library, to check the source's results independently. Camera handles
// obtained through the source are passed to it, so both must be using the same library.
struct Library {
  explicit Library(const char* file) : lib(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}
  template <class F>
  F Find(const char* name) const {
    // Null for a library that did not load, so the fixture can be constructed and SetUp can then
    // report the failure.
    return lib != nullptr ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
  }
  // Must stay ahead of the function pointers: members are initialised in the order of declaration,
  // and Find reads `lib`.
  void* lib;
  decltype(&Varnix_Enum) Enum = Find<decltype(&Varnix_Enum)>("Varnix_Enum");
  decltype(&Varnix_get_Para) get_Para = Find<decltype(&Varnix_get_Para)>("Varnix_get_Para");
  decltype(&Varnix_get_Size) get_Size = Find<decltype(&Varnix_get_Size)>("Varnix_get_Size");

  // The identifier of the simulated camera of `key`.
  std::string IdOf(const std::string& key) const {
    std::vector<VarnixEnumEntry> entries(16);
    const int32_t n = Enum != nullptr ? Enum(entries.data(), 16) : 0;
    for (int32_t i = 0; i < n; ++i) {
      const std::string id(entries[i].id);
      // The key must be the end of a longer identifier; one equal to the key does not match.
      if (id.size() > key.size() && id.compare(id.size() - key.size(), key.size(), key) == 0)
        return id;
    }
    // MakeVarnixSource answers an empty identifier with null.
    return {};
  }
};

class VarnixSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `varnix` is already loaded by now; that is early enough because the variable is read at each
    // enumeration, not at load.
    setenv("VARNIX_SIMULATE", kCameras, 1);
    ASSERT_NE(varnix.lib, nullptr) << dlerror();
  }
  void TearDown() override { unsetenv("VARNIX_SIMULATE"); }

  // The record only borrows the characters of `id`; VarnixSource copies them into its own string,
  // so a temporary from IdOf will do.
  static std::unique_ptr<Source> Make(const std::string& id, const char* library = VARNIX_LIBRARY) {
    const CaptureSource record{id.c_str(), "camera", 2, 0, nullptr};
    SourceContext context;
    context.sibling_library = library;
    return MakeVarnixSource(record, context);
  }

  Library varnix{VARNIX_LIBRARY};
};

TEST_F(VarnixSourceTest, StreamsBottomUpFramesAndPassesParameterEventsOn) {
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(varnix.IdOf("v1080"));
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.WaitFrames(3, kRealWaitMs));
  EXPECT_EQ(source->Video().width, 1920);
  EXPECT_EQ(source->Video().height, 1080);
  const std::vector<SourceFrame> frames = sink.Frames();
  for (size_t i = 0; i < frames.size(); ++i) {
    const SourceFrame& f = frames[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(f.form, PixelForm::kBgr24);
    EXPECT_TRUE(f.bottom_up);
    EXPECT_EQ(f.width, 1920);
    EXPECT_EQ(f.height, 1080);
    // A row is 1920 * 3 = 5760 bytes, already a multiple of 4, so it has no padding: 6220800 bytes
    // in all.
    EXPECT_EQ(f.data.size(), BitmapStride(1920, 24) * 1080);
    // Start sets the counter to 0 and OnFrame increments it before use, so the frame at index 0
    // carries number 1.
    EXPECT_EQ(f.info.seq, uint32_t(i + 1));
  }

  // The codec switch is parameter 24 of the camera the program reads as the object.
  ASSERT_EQ(source->PutCodec(1), 0);
  // This copy is kept beyond Stop on purpose, to show below that the handle is dead by then.
  auto* camera = static_cast<HVarnix>(source->Interface(nullptr));
  ASSERT_NE(camera, nullptr);
  int32_t codec = -1;
  ASSERT_EQ(varnix.get_Para(camera, kCodecParameter, &codec), 0);
  EXPECT_EQ(codec, 1);
  const auto saw_codec_event = [&sink] {
    for (const auto& e : sink.Events())
      if (e.code == kCodecParameter && e.value == 1) return true;
    return false;
  };
  // The event arrives on the camera's thread, perhaps after PutCodec has returned. Each round
  // waits for one more frame, so the stream paces the polling and 200 bounds it.
  for (size_t n = sink.Frames().size() + 1; !saw_codec_event() && n < 200; ++n) {
    ASSERT_TRUE(sink.WaitFrames(n, kRealWaitMs));
  }
  EXPECT_TRUE(saw_codec_event());
  // By its four-character code too; an unknown code is refused.
  EXPECT_EQ(source->PutCodec(VARNIX_FOURCC('M', 'J', 'P', 'G')), 0);
  // The code is no valid index, so PutCodec searched the camera's list and found it at 0; the
  // parameter goes back from 1 to 0.
  ASSERT_EQ(varnix.get_Para(camera, kCodecParameter, &codec), 0);
  EXPECT_EQ(codec, 0);
  // Not in the camera's list, so the index stays -1 and the parameter is never written.
  EXPECT_EQ(source->PutCodec(VARNIX_FOURCC('H', '2', '6', '4')), kEInvalidArg);

  source->Stop();
  EXPECT_EQ(source->Interface(nullptr), nullptr);
  // `codec` is only a place for the outputs here; the return value is what counts.
  EXPECT_EQ(varnix.get_Size(camera, &codec, &codec), VARNIX_E_INVALIDARG)
      << "Stop ends the camera's handle";
  const size_t after = sink.Frames().size();
  // This wait is meant to run out. Stop has waited for the camera's thread, so the count taken
  // above is final.
  EXPECT_FALSE(sink.WaitFrames(after + 1, 300)) << "a frame came after Stop";
}

// A snapped still, through Varnix_Capture: the model's capture size, its live size
// when it has none.
struct StillCase {
  const char* key;
  int32_t width, height;
};

class VarnixStill : public VarnixSourceTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(VarnixStill, SnapHandsOverAStillOfTheModelsSize) {
  const StillCase c = GetParam();
  testing::RecordingSink sink;  // outlives the source
  auto source = Make(varnix.IdOf(c.key));
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.WaitFrames(1, kRealWaitMs));
  EXPECT_TRUE(source->CanSnapStill());
  EXPECT_EQ(source->Still().width, c.width);
  EXPECT_EQ(source->Still().height, c.height);
  // The 5 is kept in `still_type_` and must come back with the still; the first argument is
  // ignored by this source.
  ASSERT_EQ(source->SnapStill(0, 5), 0);
  ASSERT_TRUE(sink.WaitStills(1, kRealWaitMs));
  source->Stop();
  const testing::RecordingSink::Still still = sink.Stills().front();
  EXPECT_EQ(still.type, 5);
  EXPECT_EQ(still.frame.width, c.width);
  EXPECT_EQ(still.frame.height, c.height);
  EXPECT_EQ(still.frame.data.size(), BitmapStride(c.width, 24) * size_t(c.height));
}

// Both expect 3840 x 2160, by different routes: v1080 reports a capture size unlike its live 1920
// x 1080, while v4k reports none and Still falls back to Video. Keys also become test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Models, VarnixStill,
                         ::testing::Values(StillCase{"v1080", 3840, 2160},
                                           StillCase{"v4k", 3840, 2160}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST_F(VarnixSourceTest, StartAnswersBusyForAHeldCameraAndGoneForAnUnlistedOne) {
  testing::RecordingSink sink;
  // The held flag in the enumeration decides this one, before any open.
  EXPECT_EQ(Make(varnix.IdOf("vmono"))->Start(sink, {}), kDeviceBusy);
  EXPECT_EQ(Make("sim9-nosuch")->Start(sink, {}), kDeviceGone);
  // The identifier is good, but without the library's exports Start gives up before it enumerates.
  EXPECT_EQ(Make(varnix.IdOf("v1080"), "/nonexistent/libvarnix.so")->Start(sink, {}), kDeviceGone);
  // A camera another handle has open is held too.
  auto first = Make(varnix.IdOf("v4k"));
  ASSERT_EQ(first->Start(sink, {}), 0);
  EXPECT_EQ(Make(varnix.IdOf("v4k"))->Start(sink, {}), kDeviceBusy);
  first->Stop();
}

TEST_F(VarnixSourceTest, UnplugEndsTheSourceAsLost) {
  Library hooked(VARNIX_UNPLUG_LIBRARY);
  ASSERT_NE(hooked.lib, nullptr) << dlerror();
  const auto unplug = hooked.Find<int (*)(HVarnix)>("VarnixTest_Unplug");
  ASSERT_NE(unplug, nullptr);
  testing::RecordingSink sink;  // outlives the source
  // Identifier, source and hook must all use this library, since the hook receives a handle that
  // it opened.
  auto source = Make(hooked.IdOf("v1080"), VARNIX_UNPLUG_LIBRARY);
  ASSERT_EQ(source->Start(sink, {}), 0);
  ASSERT_TRUE(sink.WaitFrames(1, kRealWaitMs));
  ASSERT_EQ(unplug(static_cast<HVarnix>(source->Interface(nullptr))), 0);
  ASSERT_TRUE(sink.WaitEnded(kRealWaitMs));
  // OnEvent turns id -1 into Ended(true) and does not forward it as a camera event.
  EXPECT_TRUE(sink.Lost());
  for (const auto& e : sink.Events())
    EXPECT_NE(e.code, -1) << "the loss is the end, not a parameter event";
}

TEST_F(VarnixSourceTest, ListsTheCamerasWithTheHeldOneMarked) {
  std::vector<ListedDevice> list;
  AppendVarnixCameras(VARNIX_LIBRARY, list);
  ASSERT_EQ(list.size(), 3u);
  std::vector<std::string> names;
  for (const ListedDevice& d : list) {
    EXPECT_EQ(d.kind, 2);
    EXPECT_EQ(d.subkind, 0);
    EXPECT_FALSE(d.id.empty());
    names.push_back(d.displayname);
  }
  EXPECT_EQ(names[0].find(" (!)"), std::string::npos);
  EXPECT_EQ(names[1].find(" (!)"), std::string::npos);
  // Guards the substr below, whose start would wrap around for a shorter name, and requires some
  // text before the mark.
  ASSERT_GT(names[2].size(), 4u);
  EXPECT_EQ(names[2].substr(names[2].size() - 4), " (!)");
  // The mark goes on the display name alone; the identifier must stay usable for opening.
  EXPECT_EQ(list[2].id, varnix.IdOf("vmono"));

  std::vector<ListedDevice> none;
  AppendVarnixCameras("/nonexistent/libvarnix.so", none);
  AppendVarnixCameras("", none);
  EXPECT_TRUE(none.empty());
}

TEST_F(VarnixSourceTest, DeviceListHasTheVarnixCamerasOnlyWhileTheSiblingIsEnabled) {
  struct Case {
    uint32_t sibling_enabled;
    size_t listed;
  };
  // The library path is the same in both rounds, so only the switch can account for the
  // difference.
  for (const Case c : {Case{0, 0}, Case{1, 3}}) {
    SCOPED_TRACE(c.sibling_enabled);
    VgrabInitRecord record{};
    record.sibling_library = VARNIX_LIBRARY;
    record.sibling_enabled = c.sibling_enabled;
    vgrab_init(&record);
    VgrabDevice* devices = vgrab_enum_device();
    size_t listed = 0, held = 0;
    // The array ends at an entry with a null id.
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d) {
      ++listed;
      EXPECT_EQ(d->kind, 2);
      if (std::string(d->displayname).ends_with(" (!)")) ++held;
    }
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(held, c.listed == 0 ? 0u : 1u);
    vgrab_free_dsvi(devices);
    vgrab_fini();
  }
}

}  // namespace
}  // namespace vgrab
