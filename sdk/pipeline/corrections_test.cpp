// Flat-field, dark-field and fixed-pattern learning runs on synthetic frames and the
// correction of frames with their tables; the correction files: byte-exact headers,
// round trips, the S_OK / S_FALSE answers and every refusal.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pipeline/correction_files.h"
#include "pipeline/corrections.h"
#include "pipeline/pipeline_host.h"
#include "pipeline/raw_stage.h"

namespace ostrel {
namespace {

using testing::HostOptions;
using testing::PipelineHost;

// The arguments go straight into the host options; `mode` becomes RgbMode, and the grey tests pass
// 3 with a mono model. `wide` must agree with the sample type of the buffers fed later, because
// Form16 decides whether samples are read as 8 or 16 bits.
HostOptions Frame(int32_t w, int32_t h, uint8_t format, bool wide, uint32_t mode = 0) {
  HostOptions o;
  o.Width = w;
  o.Height = h;
  o.PixelFormat = format;
  o.Form16 = wide;
  o.RgbMode = mode;
  return o;
}

// A flat field seen through a lens: each colour at its own level, darker towards the
// corners (as much as 40 %).
template <typename S>
std::vector<S> VignettedField(const Pipeline& p, bool mono) {
  const int32_t w = p.Width, h = p.Height;
  // Full scale for the pipeline's depth, 255 at 8 bits, so the same relative levels serve every
  // format under test.
  const double top = double((1u << p.BitDepth) - 1);
  const double level[3] = {0.55, 0.75, 0.4};
  std::vector<S> raw(size_t(w * h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / w, dy = (y - h / 2.0) / h;
      // The fall-off is quadratic from the centre. At pixel (0, 0) both dx and dy are -0.5, so
      // fall = 1 - 0.8 x 0.5 x 2 = 0.2; an 8-bit green or mono sample there is 255 x 0.75 x 0.2 =
      // 38, against about 191 in the centre.
      const double fall = 1.0 - 0.8 * (dx * dx + dy * dy) * 2;
      // A mono field takes the level at index 1, the same one green uses, so there is a single
      // level to flatten.
      const int colour = mono ? 1 : BayerColourAt(p.BayerPattern, x, y);
      raw[size_t(y * w + x)] = S(top * level[colour] * fall);
    }
  }
  return raw;
}

template <typename S>
void Feed(Pipeline& p, const PlCorrectionFrame& f, std::vector<S> frame, int times) {
  for (int i = 0; i < times; ++i) {
    // RunCorrections writes into the buffer it is given. A new copy per pass keeps each frame of a
    // run identical, whatever the previous pass did to its samples.
    std::vector<S> copy = frame;
    RunCorrections(p, f, copy.data(), nullptr);
  }
}

// `format` sets the bit depth of the model, `wide` the sample type, and `mono` whether one level
// or three are expected after correction.
struct FlatCase {
  uint8_t format;
  bool wide;
  bool mono;
};

TEST(Corrections, FlatFieldComesOutFlat) {
  for (const FlatCase c : {FlatCase{0, false, false}, FlatCase{2, true, false}, FlatCase{4, true, false},
                           FlatCase{0, false, true}, FlatCase{2, true, true}}) {
    const ModelRecord m = testing::FrameModel(PlBitDepthOfFormat(c.format), c.mono);
    PipelineHost host(m, Frame(40, 30, c.format, c.wide, c.mono ? 3 : 0));
    ASSERT_NE(host.get(), nullptr);
    Pipeline& p = *host;
    const PlCorrectionFrame f{40, 30, p.BayerPattern, c.mono, false};
    // The low digit matches the four frames fed below. The count has to be in place before the run
    // starts; with a larger one the tables would not be ready after those four frames.
    PL_SetFfcStatus(&p, 0xFF000004);
    ASSERT_EQ(PL_StartCorrectionRun(&p, PlCorrection::kFlat), S_OK);
    // The argument is passed for its type alone: decltype turns it into S, so one body covers
    // 8-bit and 16-bit buffers. The call at the end of the loop chooses the type from c.wide.
    const auto run = [&](auto sample) {
      using S = decltype(sample);
      const std::vector<S> field = VignettedField<S>(p, c.mono);
      Feed(p, f, field, 4);
      EXPECT_EQ(host.recorder.ffc, 4) << "the callback follows every frame of the run";
      EXPECT_EQ(p.FfcReady, 1);
      EXPECT_EQ(p.FfcRequest, 0);
      // Learning alone does not turn the correction on; status 1 does, and it is set only once the
      // table is ready. The frame corrected next is the learnt field itself, so any remaining
      // spread comes from rounding of the gains.
      EXPECT_EQ(PL_SetFfcStatus(&p, 1), S_OK);
      std::vector<S> frame = field;
      RunCorrections(p, f, frame.data(), nullptr);
      // Each colour comes out at one level: within 1 LSB up to 12 bits; at 16 bits the
      // 12 fractional bits of a gain leave level / 4096 more.
      int32_t lo[3] = {1 << 30, 1 << 30, 1 << 30}, hi[3] = {0, 0, 0};
      for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
          // Levels are compared within a colour, never between colours, since each colour of the
          // field has its own level. Mono frames collect everything in slot 0, the only slot
          // checked for them.
          const int k = c.mono ? 0 : BayerColourAt(p.BayerPattern, x, y);
          lo[k] = std::min<int32_t>(lo[k], frame[size_t(y * 40 + x)]);
          hi[k] = std::max<int32_t>(hi[k], frame[size_t(y * 40 + x)]);
        }
      }
      // At 16 bits this allows 1 + 65536 / 4096 = 17 steps between the darkest and brightest
      // sample of a colour; at 12 bits or fewer it allows 1.
      const int32_t slack = p.BitDepth > 12 ? 1 + (1 << p.BitDepth) / 4096 : 1;
      for (int k = 0; k < (c.mono ? 1 : 3); ++k) {
        EXPECT_LE(hi[k] - lo[k], slack) << "colour " << k << " format " << int(c.format);
      }
    };
    if (c.wide) run(uint16_t{}); else run(uint8_t{});
  }
}

// Two ways a run can end without a table. In both, FfcRequest must return to 0, otherwise later
// frames would still be taken as part of the run, and FfcReady must stay 0.
TEST(Corrections, BlackFlatFieldAndSizeChangeLeaveTheTables) {
  const ModelRecord m = testing::FrameModel(8);
  PipelineHost host(m, Frame(16, 12, 0, false));
  Pipeline& p = *host;
  const PlCorrectionFrame f{16, 12, p.BayerPattern, false, false};
  // No frame count was set, so the run lasts one frame and the single black frame below completes
  // it. A black field has no level from which to derive a gain.
  PL_StartCorrectionRun(&p, PlCorrection::kFlat);
  Feed(p, f, std::vector<uint8_t>(16 * 12, 0), 1);
  EXPECT_EQ(p.FfcReady, 0);
  EXPECT_EQ(p.FfcRequest, 0);
  // A run whose frames change size ends without tables.
  PL_SetFfcStatus(&p, 0xFF000003);
  PL_StartCorrectionRun(&p, PlCorrection::kFlat);
  Feed(p, f, std::vector<uint8_t>(16 * 12, 100), 1);
  // This is only the second of three frames, so a cleared request here means the run was aborted
  // by the new size and not that it reached its count.
  Feed(p, PlCorrectionFrame{8, 6, p.BayerPattern, false, false}, std::vector<uint8_t>(8 * 6, 100), 1);
  EXPECT_EQ(p.FfcRequest, 0);
  EXPECT_EQ(p.FfcReady, 0);
}

TEST(Corrections, DarkFieldSubtractsAndRepairsItsHotPixels) {
  const ModelRecord m = testing::FrameModel(12);
  PipelineHost host(m, Frame(24, 20, 2, true));
  Pipeline& p = *host;
  const PlCorrectionFrame f{24, 20, p.BayerPattern, false, false};
  // Dark level 160 (10 on the 8-bit scale), one hot green pixel and one warm one.
  std::vector<uint16_t> dark(24 * 20, 160);
  int32_t hx = 0, hy = 0;
  // Finds the first green pixel away from the border, so that neighbours two pixels off lie inside
  // the frame. The inner break leaves only the x loop; hx, which is at least 4 once found, stops
  // the y loop. A Bayer row always holds green, so this ends in row 4.
  for (int32_t y = 4; y < 16 && hx == 0; ++y) {
    for (int32_t x = 4; x < 20; ++x) {
      if (BayerColourAt(p.BayerPattern, x, y) == 1) {
        hx = x;
        hy = y;
        break;
      }
    }
  }
  dark[size_t(hy * 24 + hx)] = 1200;           // 0.587 x 1200 / 16 = 44 > 10.x + 16
  // Two rows down is the same Bayer colour, so the second listed pixel is one of the first one's
  // same-colour neighbours at distance 2.
  dark[size_t((hy + 2) * 24 + hx)] = 1000;     // 36.7: above too, listed
  dark[size_t(10 * 24 + 10)] = 200;            // a little warm: not listed
  PL_SetDfcStatus(&p, 0xFF000002);
  // The second run repeats the first with the same frames. If the list were appended to instead of
  // replaced, it would hold four entries and the size check below would fail.
  for (int run = 0; run < 2; ++run) {
    PL_StartCorrectionRun(&p, PlCorrection::kDark);
    Feed(p, f, dark, 2);
  }
  ASSERT_EQ(p.DfcReady, 1);
  // Two runs list each pixel once: the list is replaced per run.
  EXPECT_EQ(p.DfcRun.Tables->DarkPixels.size(), 2u);
  PL_SetDfcStatus(&p, 1);
  std::vector<uint16_t> frame(24 * 20);
  // Every sample is its learnt dark value plus 500, so subtraction must bring back 500 whatever
  // the pixel's own offset: 160 + 500 = 660 for a normal pixel, 200 + 500 = 700 for the warm one.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint16_t(dark[i] + 500);
  // 10 - 160 is negative. In unsigned 16-bit arithmetic it would wrap to a very bright value,
  // hence the check for 0.
  frame[5] = 10;  // below its dark value: becomes 0
  RunCorrections(p, f, frame.data(), nullptr);
  EXPECT_EQ(frame[5], 0);
  EXPECT_EQ(frame[size_t(10 * 24 + 10)], 500);
  EXPECT_EQ(frame[size_t(hy * 24 + hx)], 500) << "the hot pixel is repaired from its neighbours";
}

TEST(Corrections, FixedPatternOffsets) {
  const ModelRecord m = testing::FrameModel(8, true);
  PipelineHost host(m, Frame(8, 8, 0, false, 3));
  Pipeline& p = *host;
  const PlCorrectionFrame f{8, 8, 0, true, false};
  // Pixel 0 sits 3 above the frame mean (100) in every frame, pixel 1 alternates 2 and
  // 3 below it; pixel 2 keeps the mean exact.
  PL_SetFpncStatus(&p, 0xFF000008);
  PL_StartCorrectionRun(&p, PlCorrection::kPattern);
  for (int k = 0; k < 8; ++k) {
    // The first three pixels sum to 300 in each frame, 103 + 98 + 99 or 103 + 97 + 100, and the
    // other 61 are 100, so the mean is exactly 100 and the deviations are whole numbers.
    std::vector<uint8_t> frame(64, 100);
    frame[0] = 103;
    frame[1] = uint8_t(k % 2 ? 97 : 98);
    frame[2] = uint8_t(k % 2 ? 100 : 99);
    Feed(p, f, frame, 1);
  }
  ASSERT_EQ(p.FpncReady, 1);
  EXPECT_EQ(p.FpncRun.Tables->Offset[0], 3);
  // The deviations of pixel 1 are -2 and -3 in turn, -20 over eight frames or -2.5 on average; the
  // expected entry is -2.
  EXPECT_EQ(p.FpncRun.Tables->Offset[1], -2);
  PL_SetFpncStatus(&p, 1);
  std::vector<uint8_t> frame(64, 100);
  frame[0] = 254;
  frame[1] = 254;
  RunCorrections(p, f, frame.data(), nullptr);
  // Offsets are subtracted: 254 - 3 = 251 here, while pixel 1 gives 254 + 2 = 256, one more than 8
  // bits can hold.
  EXPECT_EQ(frame[0], 251);
  EXPECT_EQ(frame[1], 255) << "limited to the depth";
  // A frame of another size (a region) is left alone.
  std::vector<uint8_t> small(16, 100);
  RunCorrections(p, PlCorrectionFrame{4, 4, 0, true, false}, small.data(), nullptr);
  EXPECT_EQ(small, std::vector<uint8_t>(16, 100));
}

// Through the grey frame driver: the run learns from the frames it processes, and the
// next frames leave the driver flat.
TEST(Corrections, GreyDriverLearnsAndFlattens) {
  ModelRecord m = testing::FrameModel(8, true);
  m.supportcurve = 0;
  PipelineHost host(m, Frame(32, 24, 0, false, 3));
  Pipeline& p = *host;
  const std::vector<uint8_t> field = VignettedField<uint8_t>(p, true);
  PL_SetFfcStatus(&p, 0xFF000002);
  PL_StartCorrectionRun(&p, PlCorrection::kFlat);
  // The 64 bytes past the image are spare room; the minimum and maximum below look only at the
  // first 32 x 24 bytes.
  std::vector<uint8_t> out(32 * 24 + 64);
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> raw = field;
    PL_ProcessMono(&p, raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
  }
  ASSERT_EQ(p.FfcReady, 1);
  ASSERT_EQ(PL_SetFfcStatus(&p, 1), S_OK);
  std::vector<uint8_t> raw = field;
  PL_ProcessMono(&p, raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
  const auto [lo, hi] = std::minmax_element(out.begin(), out.begin() + 32 * 24);
  EXPECT_LE(*hi - *lo, 1);
  // An all-black output would also pass the spread check, so a minimum level is required too. The
  // raw corner is about 38, which means the corners must really have been raised.
  EXPECT_GT(*lo, 100);
}

// ---- Files ---------------------------------------------------------------------------

std::string TempPath(const std::string& name) {
  // The directory comes from the environment, with /tmp as the default, and is created if needed.
  // When that fails, the file is placed directly in /tmp.
  const char* dir = std::getenv("OSTREL_TEST_TMP");
  std::string d = dir != nullptr ? dir : "/tmp";
  std::string cmd = "mkdir -p '" + d + "'";
  if (std::system(cmd.c_str()) != 0) return "/tmp/" + name;
  return d + "/" + name;
}

// A file that cannot be opened reads as an empty vector, which the tests use to show that no file
// was created.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A pipeline with a ready table of each correction learnt from a ramp.
void Learn(Pipeline& p, const PlCorrectionFrame& f) {
  // RGB rows are padded to a multiple of 4 bytes: with three channels, 6 pixels take 18 bytes,
  // rounded up to 20, so four rows need 80.
  const size_t rgb_bytes = size_t((f.Width * p.OutChannels + 3) & ~3) * size_t(f.Height);
  std::vector<uint8_t> bytes(f.Rgb ? rgb_bytes : size_t(f.Width * f.Height) * (p.Form16 ? 2 : 1));
  // The ramp runs from 20 to 69 and so never reaches 0: an all-black field would leave the
  // flat-field run without a table. No frame count is set, so one frame completes each run started
  // below.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(20 + i % 50);
  for (PlCorrection c : {PlCorrection::kFlat, PlCorrection::kDark, PlCorrection::kPattern}) {
    PL_StartCorrectionRun(&p, c);
    std::vector<uint8_t> copy = bytes;
    RunCorrections(p, f, copy.data(), nullptr);
  }
}

struct FileCase {
  HRESULT (*exporter)(Pipeline*, const char*, int32_t, int32_t);
  HRESULT (*importer)(Pipeline*, const char*, int32_t, int32_t);
  const char* name;
  uint8_t id0;  // first identifier byte
  // Bytes per stored value in these 8-bit cases: dark frames store one byte, flat-field and
  // pattern tables four.
  size_t sample;
};

TEST(CorrectionFiles, ExportHeadersAndRoundTrips) {
  const ModelRecord m = testing::FrameModel(8);
  const FileCase cases[] = {{&PL_DfcExport, &PL_DfcImport, "a.dfc", 0x6c, 1},
                            {&PL_FfcExport, &PL_FfcImport, "a.ffc", 0x16, 4},
                            {&PL_FpncExport, &PL_FpncImport, "a.fpnc", 0x70, 4}};
  for (const bool rgb : {false, true}) {
    PipelineHost source(m, Frame(6, 4, rgb ? 8 : 0, false));
    const PlCorrectionFrame f{6, 4, source->BayerPattern, false, rgb};
    for (const FileCase& c : cases) {
      const std::string path = TempPath(std::string(rgb ? "rgb_" : "raw_") + c.name);
      // A file left by an earlier execution would make the check that no file is created fail, so
      // it is removed first.
      std::remove(path.c_str());
      EXPECT_EQ(c.exporter(source.get(), path.c_str(), 6, 4), E_UNEXPECTED) << "nothing learnt yet";
      EXPECT_TRUE(ReadAll(path).empty()) << "no file is created";
    }
    Learn(*source, f);
    for (const FileCase& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = TempPath(std::string(rgb ? "rgb_" : "raw_") + c.name);
      ASSERT_EQ(c.exporter(source.get(), path.c_str(), 6, 4), S_OK);
      const std::vector<uint8_t> bytes = ReadAll(path);
      const size_t planes = rgb ? 3 : 1;
      // The header takes 25 bytes and the values follow without row padding: a raw dark file is 25
      // + 24 = 49 bytes, an RGB flat-field file 25 + 3 x 24 x 4 = 313.
      ASSERT_EQ(bytes.size(), 25 + planes * 6 * 4 * c.sample);
      EXPECT_EQ(bytes[0], c.id0);
      // Width 6 and height 4 are stored as 32-bit little-endian numbers at offsets 16 and 20,
      // followed by one byte holding the bit depth.
      EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 25),
                (std::vector<uint8_t>{6, 0, 0, 0, 4, 0, 0, 0, 8}));
      // Into a fresh pipeline: S_OK with one callback, then S_FALSE without one.
      PipelineHost target(m, Frame(6, 4, rgb ? 8 : 0, false));
      EXPECT_EQ(c.importer(target.get(), path.c_str(), 6, 4), S_OK);
      EXPECT_EQ(c.importer(target.get(), path.c_str(), 6, 4), S_FALSE);
      // The target is new for each file, so its three counters start at 0 and their sum shows that
      // the second import, answered with S_FALSE, raised no callback.
      EXPECT_EQ(target.recorder.ffc + target.recorder.dfc + target.recorder.fpnc, 1);
      const std::string again = path + ".again";
      ASSERT_EQ(c.exporter(target.get(), again.c_str(), 6, 4), S_OK);
      EXPECT_EQ(ReadAll(again), bytes) << "round trip";
    }
  }
}

TEST(CorrectionFiles, RefusalsChangeNothing) {
  const ModelRecord m8 = testing::FrameModel(8);
  const ModelRecord m12 = testing::FrameModel(12);
  PipelineHost source(m8, Frame(6, 4, 0, false));
  Learn(*source, PlCorrectionFrame{6, 4, source->BayerPattern, false, false});
  const std::string dfc = TempPath("r.dfc");
  const std::string ffc = TempPath("r.ffc");
  ASSERT_EQ(PL_DfcExport(source.get(), dfc.c_str(), 6, 4), S_OK);
  ASSERT_EQ(PL_FfcExport(source.get(), ffc.c_str(), 6, 4), S_OK);
  std::vector<uint8_t> short_file = ReadAll(dfc);
  short_file.pop_back();
  const std::string cut = TempPath("cut.dfc");
  WriteAll(cut, short_file);
  const std::string header_only = TempPath("header.dfc");
  const std::vector<uint8_t> whole = ReadAll(dfc);
  // Twenty bytes end after the width, so the height and the depth are missing and the header
  // cannot be read whole.
  WriteAll(header_only, std::vector<uint8_t>(whole.begin(), whole.begin() + 20));

  PipelineHost deep(m12, Frame(6, 4, 2, true));
  EXPECT_EQ(PL_DfcImport(deep.get(), dfc.c_str(), 6, 4), E_INVALIDARG) << "8-bit file, 12-bit pipeline";
  PipelineHost same(m8, Frame(6, 4, 0, false));
  EXPECT_EQ(PL_DfcImport(same.get(), ffc.c_str(), 6, 4), E_INVALIDARG) << "a flat-field file read as dark field";
  EXPECT_EQ(PL_DfcImport(same.get(), dfc.c_str(), 8, 4), E_INVALIDARG) << "another width";
  EXPECT_EQ(PL_DfcImport(same.get(), cut.c_str(), 6, 4), E_INVALIDARG) << "one byte short";
  EXPECT_EQ(PL_DfcImport(same.get(), header_only.c_str(), 6, 4), E_INVALIDARG) << "short header";
  EXPECT_EQ(PL_DfcImport(same.get(), TempPath("missing.dfc").c_str(), 6, 4), E_INVALIDARG);
  // Checked once after all the refusals on this pipeline, so a table or ready flag left by any one
  // of them shows up here.
  EXPECT_EQ(same->DfcReady, 0);
  EXPECT_FALSE(same->DfcRun.Tables) << "no partial table";
  PipelineHost odd(m8, Frame(6, 4, 19, false));
  EXPECT_EQ(PL_DfcImport(odd.get(), dfc.c_str(), 6, 4), E_UNEXPECTED) << "no file layout for the format";
  // An import replaces a learnt dark frame and its hot-pixel list.
  EXPECT_EQ(PL_DfcImport(source.get(), dfc.c_str(), 6, 4), S_FALSE);
  EXPECT_TRUE(source->DfcRun.Tables->DarkPixels.empty());
  // An export that cannot create its file leaves no file and answers E_INVALIDARG.
  EXPECT_EQ(PL_DfcExport(source.get(), "/nonexistent-dir/x.dfc", 6, 4), E_INVALIDARG);
}

// Files beside `path` whose names start with ".<name>.": temporary files left behind.
size_t TemporariesOf(const std::string& path) {
  const std::filesystem::path p(path);
  // For whole.ffc the prefix is ".whole.ffc."; rfind with position 0 matches only at the start of
  // a name, so neither whole.ffc nor whole.ffc.rgb is counted.
  const std::string prefix = "." + p.filename().string() + ".";
  size_t count = 0;
  for (const auto& e : std::filesystem::directory_iterator(p.parent_path()))
    count += e.path().filename().string().rfind(prefix, 0) == 0;
  return count;
}

// An export that fails half-way (the file-size limit stands in for a full disk) keeps
// the previous file; two pipelines exporting to one path at once leave one whole file.
TEST(CorrectionFiles, ExportsReplaceTheFileWholeOrNotAtAll) {
  const ModelRecord m = testing::FrameModel(8);
  PipelineHost raw(m, Frame(6, 4, 0, false)), rgb(m, Frame(6, 4, 8, false));
  Learn(*raw, PlCorrectionFrame{6, 4, raw->BayerPattern, false, false});
  Learn(*rgb, PlCorrectionFrame{6, 4, rgb->BayerPattern, false, true});
  const std::string path = TempPath("whole.ffc");
  ASSERT_EQ(PL_FfcExport(raw.get(), path.c_str(), 6, 4), S_OK);
  const std::vector<uint8_t> raw_file = ReadAll(path);
  ASSERT_EQ(PL_FfcExport(rgb.get(), (path + ".rgb").c_str(), 6, 4), S_OK);
  const std::vector<uint8_t> rgb_file = ReadAll(path + ".rgb");
  // The two files differ in size, 121 and 313 bytes, so a file mixed from both exports or cut
  // short would equal neither.
  ASSERT_GT(rgb_file.size(), raw_file.size());

  // The size limit applies to a whole process, so the failing export runs in a child and the
  // parent can still write files afterwards. The child leaves through _exit, which skips the
  // parent's exit handlers, and reports its result as the exit status.
  const pid_t child = ::fork();
  if (child == 0) {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the export can answer.
    std::signal(SIGXFSZ, SIG_IGN);
    // 64 bytes hold the 25-byte header but not the 313-byte file, so the failure comes after
    // writing has begun.
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(PL_FfcExport(rgb.get(), path.c_str(), 6, 4) == E_FAIL ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut export did not answer E_FAIL";
  EXPECT_EQ(ReadAll(path), raw_file);
  EXPECT_EQ(TemporariesOf(path), 0u);

  auto exporter = [&path](Pipeline* p) {
    // Fifty rounds in each thread make the exports overlap many times; the file is read only after
    // both threads have joined, when either pipeline may have been the last to replace it.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(PL_FfcExport(p, path.c_str(), 6, 4), S_OK);
  };
  std::thread first(exporter, raw.get()), second(exporter, rgb.get());
  first.join();
  second.join();
  const std::vector<uint8_t> last = ReadAll(path);
  EXPECT_TRUE(last == raw_file || last == rgb_file);
  EXPECT_EQ(TemporariesOf(path), 0u);
}

}  // namespace
}  // namespace ostrel
