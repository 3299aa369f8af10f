// Pictures the right way up and colours in the right order, from the simulated camera
// to every file: the test chart's marker and colour patches are where they belong in
// frames pulled through the library's C API, in the capture engine's grabs, in stills
// saved as TIFF, PNG, JPEG, FITS and DNG, in AVI, MP4 and SER recordings and in the
// MJPEG broadcast, each read back by an outside tool. The test's environment plugs a
// colour and a monochrome camera, both still (":static": no bar, no noise), and the
// camera whose sensor sends YUV 4:2:2 (UYVY), whose frames the library converts itself.
//
// The library runs on its own steady clock: waits are real, with generous bounds.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "imaging/bayer_patterns.h"
#include "imaging/dib.h"
#include "imaging/fits_files.h"
#include "kernels/bayer_arrangement.h"
#include "ostrel.h"
#include "rastio/image_info.h"
#include "rastio/rastio.h"
#include "engine.h"
#include "record_ser.h"
#include "settings_group.h"
#include "testing/chart_check.h"
#include "testing/engine_test_env.h"
#include "testing/free_port.h"
#include "testing/loaded_ostrel.h"
#include "testing/simulated_camera_engine.h"
#include "win/clock.h"

namespace vgrab::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kColourModel = "M15D3";
constexpr const char* kMonoModel = "M15B2";
constexpr const char* kYuvModel = "M6200";
constexpr uint32_t kOptionRaw = 4, kOptionRotate = 24, kOptionUpsideDown = 35, kOptionByteOrder = 42;
constexpr int32_t kWidth = 320, kHeight = 240;
constexpr uint32_t kRealWaitMs = 60000;

std::string TempDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("orientation_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command; its standard output, and its exit status in `status`.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = ::pclose(p);
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The first frame of a video file as ffmpeg decodes it, top row first.
RgbPicture DecodeFirstFrame(const std::string& path, int32_t width, int32_t height, const char* demuxer_options = "") {
  int status = -1;
  const std::string out = Shell(std::string("ffmpeg -v error ") + demuxer_options + " -i '" + path +
                                  "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null",
                              &status);
  if (status != 0 || out.size() != size_t(width) * size_t(height) * 3) return {};
  return FromRgb24(reinterpret_cast<const uint8_t*>(out.data()), width, height);
}

// The test's own binding of the library instance the engine loads, with the pull
// export the engine's frames are compared against.
struct Library : LoadedOstrel {
  decltype(&DllPullImageExt) pull = Find<decltype(&DllPullImageExt)>("DllPullImageExt");
  decltype(&Ostrel_put_eSize) put_eSize = Find<decltype(&Ostrel_put_eSize)>("Ostrel_put_eSize");
  ~Library() {
    if (lib != nullptr) dlclose(lib);
  }
};

// How a case sets the camera up.
struct CameraSetup {
  const char* name;
  bool hflip = false, vflip = false;
  int32_t rotate = 0;
  Turn turn = Turn::kNone;
  bool bottom_up = false;  // pictures asked for bottom row first (upside-down option 0)
};
const CameraSetup kSetups[] = {
    {"plain"},
    {"hflip", true, false, 0, Turn::kMirrorX},
    {"vflip", false, true, 0, Turn::kMirrorY},
    {"both flips", true, true, 0, Turn::kHalf},
    {"rotate 180", false, false, 180, Turn::kHalf},
    {"rotate 90", false, false, 90, Turn::kQuarterLeft},
};

// ---- (a) frames pulled through the library's C API ----

// A camera as the library's pulls see it. `resolution` < 0: a region of kWidth x kHeight
// (the sensor windows it, so the chart fills it); else that whole resolution of
// `width` x `height`, for a camera that sends its whole readout whatever region is asked.
// A YUV camera's raw frames are its UYVY bytes, which no demosaic turns into a picture.
struct PulledCamera {
  const char* model;
  bool mono = false, yuv = false;
  int32_t resolution = -1, width = kWidth, height = kHeight;
};
const PulledCamera kPulledCameras[] = {
    {.model = kColourModel},
    {.model = kMonoModel, .mono = true},
    {.model = kYuvModel, .yuv = true, .resolution = 0, .width = 1600, .height = 1200},
    {.model = kYuvModel, .yuv = true, .resolution = 1, .width = 800, .height = 600},
};

std::string NameOf(const PulledCamera& cam) {
  return std::string(cam.model) + " " + std::to_string(cam.width) + " x " + std::to_string(cam.height);
}

// What is wrong with the chroma of the chart's patches in a raw UYVY frame of `cam`
// (empty: nothing): each colour patch's U (blue less luma) and V (red less luma) must lie
// on the side of mid-scale its colour puts them, grey's and white's at mid-scale.
std::string UyvyChromaProblems(const std::vector<uint8_t>& frame, const PulledCamera& cam) {
  if (frame.size() < size_t(cam.width) * size_t(cam.height) * 2) return "frame too short";
  std::string out;
  for (const camsim::ChartPatch& q : camsim::kChartPatches) {
    // The middle pixel pair of the patch.
    const int32_t x = int32_t((q.x0 + q.x1) / 2 * float(cam.width)) & ~1;
    const int32_t y = int32_t((q.y0 + q.y1) / 2 * float(cam.height));
    const uint8_t* pair = frame.data() + (size_t(y) * size_t(cam.width) + size_t(x)) * 2;
    const float luma = 0.299f * q.colour.r + 0.587f * q.colour.g + 0.114f * q.colour.b;
    const struct {
      char name;
      int value;
      float want;  // the colour's difference from its luma
    } chroma[] = {{'U', pair[0] - 128, q.colour.b - luma}, {'V', pair[2] - 128, q.colour.r - luma}};
    for (const auto& c : chroma) {
      const bool right = std::abs(c.want) < 0.05f ? std::abs(c.value) <= 8
                         : c.want > 0             ? c.value > 16
                                                  : c.value < -16;
      if (!right) out += std::string(q.name) + " patch has " + c.name + " " + std::to_string(c.value + 128) + "; ";
    }
  }
  return out;
}

class CApiFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(lib.lib, nullptr) << dlerror();
    ASSERT_NE(lib.pull, nullptr);
    ASSERT_NE(lib.put_eSize, nullptr);
  }
  // Opens `cam`, sets it up, streams and pulls the second frame (the first may
  // predate the settings): RGB as the library converts it (in its blue-first byte
  // order, or red first with `red_first`), raw debayered by the library's own converter
  // with the code it reports. A YUV camera's raw frame is left in `yuv_out`.
  RgbPicture Pull(const PulledCamera& cam, const CameraSetup& s, bool raw, uint32_t* fourcc_out,
                  bool red_first = false, std::vector<uint8_t>* yuv_out = nullptr) {
    const std::string id = lib.IdOf(cam.model);
    EXPECT_FALSE(id.empty()) << cam.model;
    HOstrel h = lib.Open(id.c_str());
    if (h == nullptr) return {};
    if (cam.resolution >= 0) {
      EXPECT_GE(lib.put_eSize(h, uint32_t(cam.resolution)), 0);
    } else {
      EXPECT_GE(lib.put_Roi(h, 0, 0, kWidth, kHeight), 0);
    }
    EXPECT_GE(lib.put_Option(h, kOptionRaw, raw ? 1 : 0), 0);
    if (red_first) EXPECT_GE(lib.put_Option(h, kOptionByteOrder, 0), 0);
    EXPECT_GE(lib.put_HFlip(h, s.hflip ? 1 : 0), 0);
    EXPECT_GE(lib.put_VFlip(h, s.vflip ? 1 : 0), 0);
    if (!raw) EXPECT_GE(lib.put_Option(h, kOptionRotate, s.rotate), 0);
    if (s.bottom_up) EXPECT_GE(lib.put_Option(h, kOptionUpsideDown, 0), 0);
    EXPECT_GE(lib.StartPullModeWithCallback(h, [](unsigned, void*) {}, nullptr), 0);
    const bool turned = s.rotate == 90 && !raw;
    const int32_t w = turned ? cam.height : cam.width, hh = turned ? cam.width : cam.height;
    std::vector<uint8_t> buffer(size_t(BitmapStride(w, 24)) * size_t(hh) * 2);
    FrameInfo info{};
    int pulled = 0;
    const bool ok = WaitReal(
        [&] {
          if (lib.pull(h, buffer.data(), 0, raw ? 0 : 24, raw ? -1 : 0, &info) >= 0) ++pulled;
          return pulled >= 2;
        },
        kRealWaitMs);
    EXPECT_TRUE(ok) << "no frames";
    RgbPicture picture;
    if (ok && !raw) {
      if (red_first) {
        // Red-first rows read as blue-first ones once each pixel's ends trade places.
        const size_t stride = BitmapStride(int32_t(info.width), 24);
        for (uint32_t y = 0; y < info.height; ++y)
          for (uint32_t x = 0; x < info.width; ++x) {
            uint8_t* px = buffer.data() + y * stride + x * 3;
            std::swap(px[0], px[2]);
          }
      }
      picture = FromBgrRows(buffer.data(), int32_t(info.width), int32_t(info.height),
                            BitmapStride(int32_t(info.width), 24), 8, s.bottom_up);
    } else if (ok && cam.yuv) {
      uint32_t fourcc = 0, bits = 0;
      EXPECT_GE(lib.get_RawFormat(h, &fourcc, &bits), 0);
      if (fourcc_out != nullptr) *fourcc_out = fourcc;
      EXPECT_EQ(info.width, uint32_t(cam.width));
      EXPECT_EQ(info.height, uint32_t(cam.height));
      const size_t bytes = size_t(info.width) * info.height * 2;
      if (yuv_out != nullptr) yuv_out->assign(buffer.begin(), buffer.begin() + ptrdiff_t(bytes));
    } else if (ok) {
      uint32_t fourcc = 0, bits = 0;
      EXPECT_GE(lib.get_RawFormat(h, &fourcc, &bits), 0);
      if (fourcc_out != nullptr) *fourcc_out = fourcc;
      std::vector<uint8_t> rgb(size_t(BitmapStride(int32_t(info.width), 24)) * info.height);
      EXPECT_GE(lib.deBayerV2(fourcc, int32_t(info.width), int32_t(info.height), buffer.data(), rgb.data(), 8, 24), 0);
      picture = FromBgrRows(rgb.data(), int32_t(info.width), int32_t(info.height),
                            BitmapStride(int32_t(info.width), 24), 8, false);
    }
    lib.Stop(h);
    lib.Close(h);
    return picture;
  }
  Library lib;
};

TEST_F(CApiFrames, TheChartIsWhereTheSettingsPutIt) {
  for (const PulledCamera& cam : kPulledCameras) {
    for (const bool raw : {false, true}) {
      for (const CameraSetup& s : kSetups) {
        // Raw frames are the sensor's readout as these models' drivers deliver it:
        // flips and turns apply to pictures only.
        if (raw && s.turn != Turn::kNone) continue;
        SCOPED_TRACE(NameOf(cam) + (raw ? " raw, " : " RGB, ") + s.name);
        if (raw && cam.yuv) {
          // The sensor's own chroma, UYVY as its controller is told to send it (U first).
          uint32_t fourcc = 0;
          std::vector<uint8_t> frame;
          Pull(cam, s, raw, &fourcc, false, &frame);
          EXPECT_EQ(fourcc, 0x59565955u) << "not UYVY";
          EXPECT_EQ(UyvyChromaProblems(frame, cam), "");
          continue;
        }
        const RgbPicture p = Pull(cam, s, raw, nullptr);
        EXPECT_EQ(ChartProblems(p, cam.width, cam.height, s.turn, cam.mono), "");
      }
    }
  }
}

// Pictures asked for bottom row first are the same pictures: the flips and the turns
// act on the picture, not on the buffer's row order (a quarter turn of a bottom-up
// buffer once turned it the other way).
TEST_F(CApiFrames, PicturesBottomRowFirstAreTheSamePictures) {
  const CameraSetup setups[] = {
      {"plain", false, false, 0, Turn::kNone, true},
      {"vflip", false, true, 0, Turn::kMirrorY, true},
      {"rotate 180", false, false, 180, Turn::kHalf, true},
      {"rotate 90", false, false, 90, Turn::kQuarterLeft, true},
  };
  for (const PulledCamera& cam : kPulledCameras) {
    if (cam.yuv) continue;
    for (const CameraSetup& s : setups) {
      SCOPED_TRACE(NameOf(cam) + ", " + s.name + ", bottom row first");
      const RgbPicture p = Pull(cam, s, false, nullptr);
      EXPECT_EQ(ChartProblems(p, cam.width, cam.height, s.turn, cam.mono), "");
    }
  }
}

// Colour pictures in the red-first byte order keep their colours: the library's own
// conversion of YUV frames follows the order as the demosaic of Bayer frames does.
TEST_F(CApiFrames, TheRedFirstByteOrderKeepsTheChartsColours) {
  for (const PulledCamera& cam : kPulledCameras) {
    if (cam.mono) continue;
    SCOPED_TRACE(NameOf(cam));
    const RgbPicture p = Pull(cam, kSetups[0], false, nullptr, true);
    EXPECT_EQ(ChartProblems(p, cam.width, cam.height, Turn::kNone, false), "");
  }
}

// ---- (b)-(e) the capture engine: grabs, stills, recordings, broadcast ----

// A picture saved by the image-file library and decoded by ffmpeg (dcraw_emu first
// for DNG, which ffmpeg does not read).
RgbPicture ReadBackStill(const std::string& path, int32_t width, int32_t height) {
  if (path.ends_with(".dng")) {
    int status = -1;
    Shell("dcraw_emu -T -w '" + path + "' 2>&1", &status);
    if (status != 0) return {};
    return DecodeFirstFrame(path + ".tiff", width, height);
  }
  return DecodeFirstFrame(path, width, height);
}

// A FITS file as astropy reads it, the first FITS row at the top unless ROWORDER says
// BOTTOM-UP; a Bayer mosaic (BAYERPAT) as half-size pixels of its 2 x 2 cells.
// Answers the picture and its width and height.
RgbPicture ReadFitsWithAstropy(const std::string& path) {
  const std::string script = R"(
import sys, numpy as np
from astropy.io import fits
h = fits.open(sys.argv[1])[0]
d = h.data.astype(np.float64)
full = 255.0 if h.header['BITPIX'] == 8 else 65535.0
if h.header.get('ROWORDER', 'TOP-DOWN') == 'BOTTOM-UP':
    d = d[..., ::-1, :]
if d.ndim == 3:
    rgb = np.stack([d[0], d[1], d[2]], axis=-1)
elif 'BAYERPAT' in h.header:
    p = h.header['BAYERPAT']
    cells = {'R': [], 'G': [], 'B': []}
    for i, (dy, dx) in enumerate(((0, 0), (0, 1), (1, 0), (1, 1))):
        cells[p[i]].append(d[dy::2, dx::2])
    rgb = np.stack([np.mean(cells[c], axis=0) for c in 'RGB'], axis=-1)
else:
    rgb = np.stack([d, d, d], axis=-1)
out = np.clip(rgb / full * 255.0 + 0.5, 0, 255).astype(np.uint8)
sys.stdout.write('%d %d\n' % (out.shape[1], out.shape[0]))
sys.stdout.flush()
sys.stdout.buffer.write(out.tobytes())
)";
  const std::string file = path + ".py";
  std::ofstream(file) << script;
  int status = -1;
  const std::string out = Shell("/usr/bin/python3 '" + file + "' '" + path + "'", &status);
  const size_t eol = out.find('\n');
  int w = 0, h = 0;
  if (status != 0 || eol == std::string::npos || std::sscanf(out.c_str(), "%d %d", &w, &h) != 2) return {};
  if (out.size() - eol - 1 != size_t(w) * size_t(h) * 3) return {};
  return FromRgb24(reinterpret_cast<const uint8_t*>(out.data() + eol + 1), w, h);
}

// The tags exiftool -validate says are missing (empty: none).
std::string MissingTags(const std::string& path) {
  const std::string out = Shell("exiftool -validate -warning -a '" + path + "' 2>&1");
  std::string missing;
  size_t at = 0;
  while ((at = out.find("Missing required", at)) != std::string::npos) {
    const size_t end = out.find('\n', at);
    missing += out.substr(at, end - at) + "; ";
    at = end;
  }
  return missing;
}

// The camera as the program drives it: the engine over the real library, the
// camera set up through the library's handle as the program's camera pane does.
class EngineChart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir_ + "/settings"));
    VgrabInitRecord r{};
    std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
    r.company = "OrientationTest";
    r.product = "Engine";
    r.sink = &sink_;
    r.camera_library = OSTREL_LIBRARY;
    r.uvc_devices = 1;  // the capture devices too (VGRAB_SIMULATE)
    vgrab_init(&r);
    ASSERT_NE(lib_.lib, nullptr);
  }
  void TearDown() override {
    handle_.reset();
    vgrab_fini();
    fs::remove_all(dir_);
  }

  // The engine of `model` streaming with setup `s` (raw or RGB), frames of the
  // expected size arrived; null on failure. `resolution` < 0: a region of kWidth x
  // kHeight; else that whole resolution, of `width` x `height`.
  HVgrab Open(const char* model, const CameraSetup& s, bool raw, int32_t resolution = -1, int32_t width = kWidth,
              int32_t height = kHeight) {
    handle_.reset();
    std::string id;
    VgrabDevice* devices = vgrab_enum_device();
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
      if (d->kind == 1 && d->displayname != nullptr && std::string(d->displayname).find(model) != std::string::npos) id = d->id;
    vgrab_free_dsvi(devices);
    EXPECT_FALSE(id.empty()) << model;
    if (id.empty()) return nullptr;
    const CaptureSource record{id.c_str(), "camera", 1, 0, nullptr};
    handle_.reset(vgrab_device(kFrameWindow, kView, -1, &record));
    HVgrab h = handle_.get();
    if (h == nullptr || vgrab_start(h, 4, 3, 0) != 0) return nullptr;
    auto* camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
    if (camera == nullptr) return nullptr;
    // Raw mode needs a stopped camera (the engine carries it over to the next start);
    // the region, flips and turn are set on the restarted camera, as the camera pane does.
    // Raw mode needs a stopped camera (the engine carries it over to the next start,
    // which opens the camera again); the region, flips and turn are set on the
    // streaming camera, as the camera pane does.
    if (raw) {
      lib_.Stop(camera);
      EXPECT_GE(lib_.put_Option(camera, kOptionRaw, 1), 0);
      vgrab_stop(h, 0);
      if (vgrab_start(h, 4, 3, 0) != 0) return nullptr;
      camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
      if (camera == nullptr) return nullptr;
    }
    if (resolution < 0) {
      EXPECT_GE(lib_.put_Roi(camera, 0, 0, kWidth, kHeight), 0);
    } else if (resolution > 0) {
      // As the program's resolution list sets it: the engine restarts the camera.
      EXPECT_EQ(vgrab_put_esize(h, resolution, 0), 0);
      camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
      if (camera == nullptr) return nullptr;
    }
    EXPECT_GE(lib_.put_HFlip(camera, s.hflip ? 1 : 0), 0);
    EXPECT_GE(lib_.put_VFlip(camera, s.vflip ? 1 : 0), 0);
    if (!raw) EXPECT_GE(lib_.put_Option(camera, kOptionRotate, s.rotate), 0);
    const uint32_t w = uint32_t(s.rotate == 90 && !raw ? height : width);
    const uint32_t hh = uint32_t(s.rotate == 90 && !raw ? width : height);
    // Two frames of the new setting: the first may have left before it applied. A
    // camera that numbers no frames (info flag bit 0 clear) gets a second instead.
    uint32_t first_seq = 0;
    uint64_t first_ms = 0;
    const bool ok = WaitReal([&] {
      FrameInfo info{};
      if (vgrab_get_frameinfo(h, &info) != 0 || info.width != w || info.height != hh) return false;
      if ((info.flag & 1) == 0) {
        if (first_ms == 0) first_ms = win::SteadyMs();
        return win::SteadyMs() - first_ms >= 1000;
      }
      if (first_seq == 0) first_seq = info.seq + 1;
      return info.seq + 1 != first_seq;
    });
    EXPECT_TRUE(ok) << "no frames of " << w << " x " << hh;
    return ok ? h : nullptr;
  }

  // The newest frame grabbed in `format`: the 40-byte header and its samples.
  std::vector<uint8_t> Grab(HVgrab h, int32_t format) {
    std::vector<uint8_t> buffer(40 + size_t(BitmapStride(kWidth, 48)) * kHeight * 2);
    FrameInfo info{};
    const uint64_t n = vgrab_grab(h, buffer.data(), &info, buffer.size(), format, 0, 0, 0, 0, 0);
    buffer.resize(size_t(n));
    return buffer;
  }

  // Records `frames` frames into `path` and waits for the recording to end.
  bool Record(HVgrab h, const std::string& path, int32_t frames) {
    if (vgrab_capture_astro(h, path.c_str(), 0, frames) != 0) return false;
    return WaitReal([&] { return vgrab_fcapturing(h) == 0; });
  }

  std::string dir_;
  RecordingEventSink sink_;
  Library lib_;
  Handle handle_;
};

struct Camera {
  const char* model;
  bool mono;
};
const Camera kCameras[] = {{kColourModel, false}, {kMonoModel, true}};

RgbPicture FromGrab(const std::vector<uint8_t>& grab) {
  if (grab.size() < 40) return {};
  BITMAPINFOHEADER h;
  std::memcpy(&h, grab.data(), sizeof h);
  return FromBgrRows(grab.data() + 40, h.biWidth, h.biHeight, BitmapStride(h.biWidth, h.biBitCount), 8, true);
}

kestrix::Dib DibOf(const std::vector<uint8_t>& grab) {
  kestrix::Dib dib = kestrix::Dib::allocate(grab.size());
  if (dib) std::memcpy(dib.data(), grab.data(), grab.size());
  return dib;
}

TEST_F(EngineChart, PicturesGrabsStillsRecordingsAndTheBroadcastShowTheChartWhereItBelongs) {
  for (const Camera& cam : kCameras) {
    for (const CameraSetup& s : kSetups) {
      SCOPED_TRACE(std::string(cam.model) + ", " + s.name);
      HVgrab h = Open(cam.model, s, false);
      ASSERT_NE(h, nullptr);
      const int32_t w = s.turn == Turn::kQuarterLeft ? kHeight : kWidth;
      const int32_t hh = s.turn == Turn::kQuarterLeft ? kWidth : kHeight;
      const auto expect_chart = [&](const RgbPicture& p, const std::string& what) {
        EXPECT_EQ(ChartProblems(p, kWidth, kHeight, s.turn, cam.mono), "") << what;
      };

      // (b) what the live view draws and grabs take: the engine's bottom-up picture.
      const std::vector<uint8_t> grab = Grab(h, kVgrabRgb24);
      ASSERT_FALSE(grab.empty());
      expect_chart(FromGrab(grab), "RGB grab");

      // (c) the still saved in each format, read back by outside tools.
      const kestrix::Dib still = DibOf(grab);
      for (const char* ext : {".tif", ".png", ".jpg", ".dng"}) {
        const std::string path = dir_ + "/still" + ext;
        ImageInfo info{};
        std::snprintf(info.cameraModel, sizeof info.cameraModel, "%s", cam.model);
        ASSERT_NE(Rastio_Save(path.c_str(), &still.header(), &info), 0) << ext;
        expect_chart(ReadBackStill(path, w, hh), std::string("still ") + ext);
        if (std::string(ext) != ".dng") EXPECT_EQ(MissingTags(path), "") << ext;
      }
      const std::string fits = dir_ + "/still.fits";
      ASSERT_EQ(kestrix::SaveFitsImage(fits, still, kestrix::FitsSaveOptions{0, 0}, cam.mono, nullptr), 0);
      expect_chart(ReadFitsWithAstropy(fits), "RGB FITS");

      // (d) recordings, decoded by ffmpeg.
      for (const char* ext : {".avi", ".mp4"}) {
        const std::string path = dir_ + "/video" + ext;
        ASSERT_TRUE(Record(h, path, 3)) << ext;
        expect_chart(DecodeFirstFrame(path, w, hh), std::string("recording ") + ext);
      }

      // (e) the MJPEG broadcast as ffmpeg reads it.
      int port = -1;
      for (int attempt = 0; attempt < 5 && port < 0; ++attempt) {
        const int candidate = FreeLoopbackPort();
        write_setting({"OrientationTest", "Engine"}, "broadcastport", candidate);
        if (vgrab_start_broadcast(h) == kSOk) port = candidate;
      }
      ASSERT_GT(port, 0);
      expect_chart(DecodeFirstFrame("http://127.0.0.1:" + std::to_string(port) + "/live.mjpg", w, hh, "-f mpjpeg"),
                   "broadcast");
      EXPECT_EQ(vgrab_stop_broadcast(h), kSOk);
    }
  }
}

// Raw mode: the raw grab saved as FITS, a SER recording decoded by ffmpeg (which
// debayers by the file's colour id) and parsed by its header, and the picture the
// engine makes of the raw frames; the flips turn them all as they turn RGB frames.
TEST_F(EngineChart, RawFramesKeepTheChartInFitsSerAndThePicture) {
  for (const Camera& cam : kCameras) {
    for (const CameraSetup& s : kSetups) {
      if (s.rotate != 0) continue;  // a turn applies to the library's pictures only
      SCOPED_TRACE(std::string(cam.model) + " raw, " + s.name);
      HVgrab h = Open(cam.model, s, true);
      ASSERT_NE(h, nullptr);
      auto* camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
      uint32_t fourcc = 0, bits = 0;
      ASSERT_GE(lib_.get_RawFormat(camera, &fourcc, &bits), 0);
      EXPECT_EQ(fourcc == 0x59595959u, cam.mono);

      EXPECT_EQ(ChartProblems(FromGrab(Grab(h, kVgrabRgb24)), kWidth, kHeight, s.turn, cam.mono), "")
          << "picture of the raw frames";

      const std::vector<uint8_t> raw = Grab(h, kVgrabRaw);
      ASSERT_GE(raw.size(), 40u);
      const std::string fits = dir_ + "/raw.fits";
      ASSERT_EQ(kestrix::SaveFitsBayer(fits, *reinterpret_cast<const BITMAPINFOHEADER*>(raw.data()),
                                       kestrix::FitsSaveOptions{0, 0}, nullptr),
                0);
      // A mosaic reads back as one pixel per 2 x 2 cell, a mono frame whole.
      const int32_t scale = cam.mono ? 1 : 2;
      EXPECT_EQ(ChartProblems(ReadFitsWithAstropy(fits), kWidth / scale, kHeight / scale, s.turn, cam.mono), "")
          << "raw FITS";

      const std::string ser = dir_ + "/raw.ser";
      ASSERT_TRUE(Record(h, ser, 3));
      const std::vector<uint8_t> file = ReadFile(ser);
      ASSERT_GE(file.size(), kSerHeaderBytes);
      uint32_t colour_id = 0;
      std::memcpy(&colour_id, file.data() + 18, 4);
      // The code of the frames the engine hands out (the grab's), which a flip of an
      // even-sized mosaic moves off the sensor's.
      const uint32_t handed = reinterpret_cast<const BITMAPINFOHEADER*>(raw.data())->biCompression;
      EXPECT_EQ(colour_id, SerColourId(handed));
      if (s.turn == Turn::kNone) EXPECT_EQ(handed, fourcc);
      EXPECT_EQ(ChartProblems(DecodeFirstFrame(ser, kWidth, kHeight), kWidth, kHeight, s.turn, cam.mono), "")
          << "SER as ffmpeg debayers it";
    }
  }
}

// The 4:2:2 camera in raw mode: the engine makes the picture of its luma and chroma
// pairs itself, the flips turning it as they turn a Bayer camera's; it has no raw
// samples, so a raw grab gives nothing and a SER recording is refused.
TEST_F(EngineChart, AYuvCamerasRawFramesShowTheChartAndAreNoRawSamples) {
  constexpr int32_t kYuvWidth = 800, kYuvHeight = 600;
  for (const CameraSetup& s : kSetups) {
    if (s.rotate != 0) continue;
    SCOPED_TRACE(std::string("M6200 raw, ") + s.name);
    HVgrab h = Open(kYuvModel, s, true, 1, kYuvWidth, kYuvHeight);
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> grab(40 + size_t(BitmapStride(kYuvWidth, 24)) * kYuvHeight);
    FrameInfo info{};
    grab.resize(size_t(vgrab_grab(h, grab.data(), &info, grab.size(), kVgrabRgb24, 0, 0, 0, 0, 0)));
    EXPECT_EQ(ChartProblems(FromGrab(grab), kYuvWidth, kYuvHeight, s.turn, false), "") << "picture of the raw frames";
    std::vector<uint8_t> raw(size_t(kYuvWidth) * kYuvHeight * 2 + 40);
    EXPECT_EQ(vgrab_grab(h, raw.data(), &info, raw.size(), kVgrabRaw, 0, 0, 0, 0, 0), 0u) << "a raw grab";
    EXPECT_NE(vgrab_capture_astro(h, (dir_ + "/yuv.ser").c_str(), 0, 3), 0) << "a SER recording";
  }
}

// ---- every Bayer order, at every origin parity, in SER and FITS ----

// A frame of the chart as a sensor with arrangement `sensor` (the library's index)
// reads it through a region starting at (x0, y0): each sample the colour of the
// sensor's own cell there, from the demosaic kernels' table (not from the code
// conversions under test).
std::vector<uint8_t> MosaicFrame(uint8_t sensor, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  std::vector<uint8_t> out(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int sx = (x + x0) & 1, sy = (y + y0) & 1;
      const uint8_t position = ostrel::kArrangementRgb[4 * sensor + 2 * sx + sy];  // 0 red, 1 green, 2 blue
      const camsim::ChartRgb c = camsim::ChartColour(uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h));
      const float v = position == 0 ? c.r : position == 1 ? c.g : c.b;
      out[size_t(y) * size_t(w) + size_t(x)] = uint8_t(v * 255.0f + 0.5f);
    }
  return out;
}

TEST(BayerOrders, EveryOrderAtEveryOriginGivesTheSameColoursInSerAndFits) {
  const std::string dir = TempDir("bayer_orders");
  constexpr int32_t w = 160, h = 120;
  for (uint8_t sensor = 0; sensor < 4; ++sensor) {
    for (const auto& [x0, y0] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
      const uint32_t code = ostrel::ShiftedFourcc(ostrel::kBayerFourcc[sensor], x0, y0);
      const std::string name = std::string(reinterpret_cast<const char*>(&ostrel::kBayerFourcc[sensor]), 4) +
                               " from " + std::to_string(x0) + "," + std::to_string(y0);
      SCOPED_TRACE(name);
      const std::vector<uint8_t> mosaic = MosaicFrame(sensor, x0, y0, w, h);

      const std::string ser = dir + "/m.ser";
      int error = 0;
      auto writer = SerWriter::Create(ser, SerFormat{w, h, 8, SerColourId(code)}, &error);
      ASSERT_NE(writer, nullptr) << error;
      ASSERT_TRUE(writer->Write(mosaic.data(), SerStamp(0)));
      ASSERT_TRUE(writer->Close());
      EXPECT_EQ(ChartProblems(DecodeFirstFrame(ser, w, h), w, h, Turn::kNone, false), "") << "SER";

      std::vector<uint8_t> record(40 + mosaic.size());
      BITMAPINFOHEADER header{};
      header.biSize = 40;
      header.biWidth = w;
      header.biHeight = h;
      header.biBitCount = 8;
      header.biCompression = code;
      std::memcpy(record.data(), &header, 40);
      std::memcpy(record.data() + 40, mosaic.data(), mosaic.size());
      const std::string fits = dir + "/m.fits";
      ASSERT_EQ(kestrix::SaveFitsBayer(fits, *reinterpret_cast<const BITMAPINFOHEADER*>(record.data()),
                                       kestrix::FitsSaveOptions{0, 0}, nullptr),
                0);
      EXPECT_EQ(ChartProblems(ReadFitsWithAstropy(fits), w / 2, h / 2, Turn::kNone, false), "") << "FITS";
    }
  }
  fs::remove_all(dir);
}

// ---- recordings: rate, time stamps, raw right after switching ----

// The time stamps of the frames the engine hands a new recording, seen beside it: each
// frame goes to every attached consumer in turn, so a frame taken while a recording
// other than the earlier one (kept attached after its end) is attached is one that
// recording was handed.
class RecordedStamps final : public vgrab::FrameConsumer {
 public:
  explicit RecordedStamps(HVgrab h) : h_(h), earlier_(h->Attached("record")) {}
  void Consume(const vgrab::FramePtr& frame) override {
    const std::shared_ptr<vgrab::FrameConsumer> recording = h_->Attached("record");
    if (recording == nullptr || recording == earlier_) return;
    std::lock_guard lock(mu_);
    stamps_.push_back(frame->info.timestamp);
  }
  std::vector<uint64_t> Taken() {
    std::lock_guard lock(mu_);
    return stamps_;
  }

 private:
  HVgrab h_;
  const std::shared_ptr<vgrab::FrameConsumer> earlier_;
  std::mutex mu_;
  std::vector<uint64_t> stamps_;
};

// Starts `start` (a recording of `frames` frames) and answers the rate its frames came
// at: the first `frames` frames the engine handed it, against their own time stamps; 0
// when the recording did not start or end, or a frame had no stamp. A frame the camera
// sent that never reached the engine (a sequence number skipped under load) is in no
// recording and does not count; one the recording queues beyond its limit is not written.
double RateWhileRecording(HVgrab h, uint32_t frames, const std::function<bool()>& start) {
  auto stamps = std::make_shared<RecordedStamps>(h);
  h->Attach("rate-probe", stamps);
  const bool ended = start() && WaitReal([&] { return vgrab_fcapturing(h) == 0; });
  h->Detach("rate-probe");
  std::vector<uint64_t> taken = stamps->Taken();
  if (!ended || frames < 10 || taken.size() < frames) return 0;
  taken.resize(frames);
  if (std::find(taken.begin(), taken.end(), 0u) != taken.end() || taken.back() <= taken.front()) return 0;
  return double(frames - 1) * 1e6 / double(taken.back() - taken.front());
}

// The frame rate a video file's header gives as ffprobe reads it ("num/den"), empty
// when ffprobe cannot read it.
std::string HeaderRate(const std::string& path) {
  int status = -1;
  const std::string rate = Shell("ffprobe -v error -select_streams v:0 -show_entries stream=avg_frame_rate "
                                 "-of csv=p=0 '" + path + "'",
                                 &status);
  return status == 0 ? rate.substr(0, rate.find_first_of("\r\n")) : std::string();
}

// A recording started right after a region change takes the rate the frames come at.
TEST_F(EngineChart, TheRecordingsRateIsTheRateItsFramesCameAt) {
  HVgrab h = Open(kColourModel, kSetups[0], false);
  ASSERT_NE(h, nullptr);
  auto* camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
  for (const char* ext : {".avi", ".mp4"}) {
    SCOPED_TRACE(ext);
    // A smaller region streams faster; the recording starts at once.
    const int32_t rw = ext == std::string(".avi") ? 160 : 320, rh = ext == std::string(".avi") ? 120 : 240;
    ASSERT_GE(lib_.put_Roi(camera, 0, 0, uint32_t(rw), uint32_t(rh)), 0);
    ASSERT_TRUE(WaitReal([&] {
      FrameInfo info{};
      return vgrab_get_frameinfo(h, &info) == 0 && info.width == uint32_t(rw);
    }));
    const std::string path = dir_ + "/rate" + ext;
    const double measured = RateWhileRecording(h, 40, [&] { return vgrab_capture_astro(h, path.c_str(), 0, 40) == 0; });
    ASSERT_GT(measured, 0) << "the recording did not start or end, or too few frames came";
    const std::string rate = HeaderRate(path);
    int num = 0, den = 0;
    ASSERT_EQ(std::sscanf(rate.c_str(), "%d/%d", &num, &den), 2) << rate;
    ASSERT_GT(den, 0);
    const double header = double(num) / double(den);
    EXPECT_NEAR(header, measured, measured * 0.02) << "header " << rate << ", measured " << measured;
  }
}

// A capture device that tells its frame interval: an AVI and an MP4 started at once
// take that rate, which the frames keep to.
TEST_F(EngineChart, ACaptureDeviceRecordsAtTheRateItIsProgrammedFor) {
  setenv("VGRAB_SIMULATE", "uvc:320x240", 1);
  std::string id;
  VgrabDevice* devices = vgrab_enum_device();
  for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
    if (d->kind == 3 && std::string(d->id).find("uvc") != std::string::npos) id = d->id;
  vgrab_free_dsvi(devices);
  unsetenv("VGRAB_SIMULATE");
  ASSERT_FALSE(id.empty());
  const CaptureSource record{id.c_str(), "device", 3, 0, nullptr};
  handle_.reset(vgrab_device(kFrameWindow, kView, -1, &record));
  HVgrab h = handle_.get();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  for (const char* ext : {".avi", ".mp4"}) {
    SCOPED_TRACE(ext);
    const std::string path = dir_ + "/device" + ext;
    const double measured = RateWhileRecording(h, 30, [&] { return vgrab_capture_astro(h, path.c_str(), 0, 30) == 0; });
    ASSERT_GT(measured, 0) << "the recording did not start or end, or too few frames came";
    const std::string rate = HeaderRate(path);
    int num = 0, den = 0;
    ASSERT_EQ(std::sscanf(rate.c_str(), "%d/%d", &num, &den), 2) << rate;
    // The simulated device's interval, 1/30 s, whatever rate the frames came at: on a
    // busy machine the device delivers fewer (25.8 per second seen on two cores), and
    // the header still holds the rate it is programmed for.
    EXPECT_EQ(num, 30) << rate << " (frames came at " << measured << " per second)";
    EXPECT_EQ(den, 1) << rate;
  }
}

// A SER file's header holds the start as local time and as UTC.
TEST_F(EngineChart, SerLocalAndUtcStartsDifferByTheTimeZonesOffset) {
  const char* before = std::getenv("TZ");
  const std::string kept = before != nullptr ? before : "";
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  HVgrab h = Open(kMonoModel, kSetups[0], true);
  ASSERT_NE(h, nullptr);
  const std::string ser = dir_ + "/zone.ser";
  ASSERT_TRUE(Record(h, ser, 2));
  const std::vector<uint8_t> file = ReadFile(ser);
  ASSERT_GE(file.size(), kSerHeaderBytes);
  int64_t local = 0, utc = 0;
  std::memcpy(&local, file.data() + 162, 8);
  std::memcpy(&utc, file.data() + 170, 8);
  const time_t seconds = time_t((utc - SerStamp(0)) / 10000000);
  struct tm zone {};
  ASSERT_NE(::localtime_r(&seconds, &zone), nullptr);
  EXPECT_EQ(local - utc, int64_t(zone.tm_gmtoff) * 10000000);
  EXPECT_NE(zone.tm_gmtoff, 0);
  if (before != nullptr) {
    ::setenv("TZ", kept.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// Switching to raw and to another region, as the camera pane does, then recording at
// once: the SER file takes the raw frames of the new region.
TEST_F(EngineChart, ARawSerStartsRightAfterSwitchingToRaw) {
  HVgrab h = Open(kColourModel, kSetups[0], false);
  ASSERT_NE(h, nullptr);
  auto* camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
  lib_.Stop(camera);
  ASSERT_GE(lib_.put_Option(camera, kOptionRaw, 1), 0);
  vgrab_stop(h, 0);
  ASSERT_EQ(vgrab_start(h, 4, 3, 0), 0);
  camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
  ASSERT_NE(camera, nullptr);
  ASSERT_GE(lib_.put_Roi(camera, 0, 0, 160, 120), 0);
  const std::string ser = dir_ + "/switched.ser";
  ASSERT_EQ(vgrab_capture_astro(h, ser.c_str(), 0, 3), 0);
  ASSERT_TRUE(WaitReal([&] { return vgrab_fcapturing(h) == 0; }));
  const std::vector<uint8_t> file = ReadFile(ser);
  ASSERT_GE(file.size(), kSerHeaderBytes);
  uint32_t fields[5] = {};
  std::memcpy(fields, file.data() + 18, sizeof fields);  // colour id, endianness, width, height, depth
  uint32_t fourcc = 0, bits = 0;
  camera = static_cast<HOstrel>(vgrab_get_interface(h, nullptr));
  ASSERT_GE(lib_.get_RawFormat(camera, &fourcc, &bits), 0);
  EXPECT_EQ(fields[0], SerColourId(fourcc));
  EXPECT_EQ(fields[2], 160u);
  EXPECT_EQ(fields[3], 120u);
  uint32_t frames = 0;
  std::memcpy(&frames, file.data() + 38, 4);
  EXPECT_EQ(frames, 3u);
}

}  // namespace
}  // namespace vgrab::testing
