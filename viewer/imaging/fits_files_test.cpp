#include "imaging/fits_files.h"

#include "imaging/bayer_patterns.h"
#include "imaging/dib_vector_forms.h"
#include "imaging/dib_fixtures.h"
#include "imaging/fits_header_check.h"
#include "imaging/fits_inflate.h"
#include "imaging/fits_oracle.h"
#include "imaging/memory_budget.h"
#include "imaging/picture_block_pool.h"
#include "ostrel.h"

#include <gtest/gtest.h>
#include <fitsio.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kestrix {
namespace {

using namespace fits_test;

class FitsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    BindDemosaic(&Ostrel_deBayerV2);
    SetFitsInflaterPath(KX_FITS_INFLATER);
  }
  void TearDown() override {
    BindDemosaic(nullptr);
    SetFitsInflaterPath({});
  }
};

// FITS rows (first = top of the picture) of a Dib, as the samples of plane `plane`
// (0 red, 1 green, 2 blue; grey 8-bit: the index).
std::vector<uint16_t> ExpectedPlane(const Dib& d, int plane) {
  std::vector<uint16_t> out;
  for (int r = 0; r < int(d.height()); ++r) {
    const int y = int(d.height()) - 1 - r;
    for (int x = 0; x < int(d.width()); ++x) {
      if (d.bitCount() == 8) {
        out.push_back(uint16_t(fixtures::Index(d, x, y)));
      } else if (DibIsDeep(d)) {
        out.push_back(fixtures::Sample(d, x, y, 2 - plane));
      } else {
        out.push_back(fixtures::Byte(d, x, y, 2 - plane));
      }
    }
  }
  return out;
}

std::vector<uint16_t> RawSamples(const std::string& path, bool wide) {
  const Bytes raw = ReadAll(path + ".raw");
  std::vector<uint16_t> out;
  for (size_t i = 0; i < raw.size(); i += wide ? 2 : 1) out.push_back(wide ? uint16_t(raw[i] | raw[i + 1] << 8) : raw[i]);
  return out;
}

Dib ColourPicture(int bitCount, int w, int h, uint32_t seed) {
  Dib d = fixtures::Blank(w, h, bitCount);
  fixtures::Noise(d, seed);
  if (DibIsDeep(d)) {
    const uint16_t mask = uint16_t((1u << (bitCount / 3)) - 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          // A gradient with low-bit noise: like a picture, so every compression can hold it
          // (HCOMPRESS cannot store pure 16-bit noise).
          const unsigned v = (fixtures::Sample(d, x, y, c) & 0xFF) + unsigned(x) * 997 + unsigned(y) * 2503 + unsigned(c) * 40;
          fixtures::SetSample(d, x, y, c, uint16_t(v & mask));
        }
  }
  if (bitCount == 8) fixtures::GreyRamp(d);
  return d;
}

bool SameDib(const Dib& a, const Dib& b) {
  return a && b && std::memcmp(&a.header(), &b.header(), 40) == 0 && fixtures::Pixels(a) == fixtures::Pixels(b);
}

TEST_F(FitsFiles, PicturesRoundTripThroughTheOracles) {
  struct Case {
    int bitCount;
    bool greyCheck;
    int height;
  };
  const Case cases[] = {{8, false, 15}, {24, false, 16}, {24, true, 15}, {30, false, 15}, {36, false, 16},
                        {36, true, 15}, {48, false, 17}, {48, true, 16}};
  const std::string dir = Folder("fits_pictures");
  std::vector<std::string> paths;
  std::vector<Dib> pictures;
  int i = 0;
  for (const Case& c : cases) {
    pictures.push_back(ColourPicture(c.bitCount, 17, c.height, uint32_t(11 + i)));
    paths.push_back(dir + "/p" + std::to_string(i) + ".fits");
    const int compression = i % 4;
    ASSERT_EQ(SaveFitsImage(paths.back(), pictures.back(), {compression, 0}, c.greyCheck), 0) << i;
    ++i;
  }
  ExpectVerified(paths);
  const auto oracle = ReadWithAstropy(paths);
  for (size_t k = 0; k < paths.size(); ++k) {
    SCOPED_TRACE(paths[k]);
    const Dib& d = pictures[k];
    const Oracle& o = oracle.at(paths[k]);
    const bool deep = DibIsDeep(d);
    EXPECT_EQ(o.Key("ROWORDER"), "TOP-DOWN");
    std::vector<uint16_t> want;
    for (int plane = 0; plane < (d.bitCount() == 8 ? 1 : 3); ++plane) {
      const auto p = ExpectedPlane(d, plane);
      want.insert(want.end(), p.begin(), p.end());
    }
    EXPECT_EQ(RawSamples(paths[k], deep), want);
    EXPECT_EQ(o.Key("COLORTYP"), d.bitCount() == 8 ? "<none>" : "RGB");
    EXPECT_EQ(o.Key("BITDEPTH"), deep ? std::to_string(d.bitCount() / 3) : "<none>");

    const Dib back = OpenFitsImage(paths[k]);
    ASSERT_TRUE(back);
    if (d.bitCount() == 8) {
      // Grey reopens as 24-bit, the right way up.
      ASSERT_EQ(back.bitCount(), 24);
      for (int y = 0; y < int(d.height()); ++y)
        for (int x = 0; x < int(d.width()); ++x)
          for (int c = 0; c < 3; ++c) ASSERT_EQ(fixtures::Byte(back, x, y, c), fixtures::Index(d, x, y));
    } else {
      EXPECT_TRUE(SameDib(back, d));
    }
  }
}

TEST_F(FitsFiles, GreyCheckStoresEqualChannelsAsOnePlane) {
  Dib grey = fixtures::Blank(8, 5, 36);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c) fixtures::SetSample(grey, x, y, c, uint16_t(100 * y + x));
  const std::string dir = Folder("fits_grey");
  const std::string path = dir + "/grey.fits";
  ASSERT_EQ(SaveFitsImage(path, grey, {0, 0}, true), 0);
  ExpectVerified({path});
  const Oracle o = ReadWithAstropy({path}).at(path);
  EXPECT_EQ(o.Key("shape"), "[5");
  EXPECT_EQ(o.Key("BITDEPTH"), "12");
  // Reopened as grey: the first row is the top.
  const Dib back = OpenFitsImage(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(fixtures::Sample(back, 3, 4, 1), 403);
  EXPECT_EQ(fixtures::Sample(back, 3, 0, 1), 3);
}

// The grey check reads each row as it is written: a picture whose channels differ
// anywhere, in any channel, at any place of a row's vector steps or its tail, is
// written in colour, also when the difference lies below rows already written as grey;
// the abandoned grey file leaves nothing behind. Equal channels make one plane. Both
// the vector and the plain forms.
class FitsGreyCheck : public FitsFiles, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FitsFiles::SetUp();
    vector_forms::AllowAvx2(GetParam());
  }
  void TearDown() override {
    vector_forms::AllowAvx2(true);
    FitsFiles::TearDown();
  }
};

TEST_P(FitsGreyCheck, FindsADifferenceAnywhere) {
  struct Case {
    const char* name;
    int bitCount, width, height;
    int x, y, channel;  // the one sample that differs; x < 0: none
    int naxis;
  };
  const Case cases[] = {
      {"grey, 16-bit", 48, 37, 9, -1, 0, 0, 2},
      {"grey, 8-bit", 24, 37, 9, -1, 0, 0, 2},
      {"grey, narrower than a step", 48, 5, 3, -1, 0, 0, 2},
      {"top row, first pixel, red", 48, 37, 9, 0, 0, 2, 3},
      {"top row, last pixel of a step, green", 48, 37, 9, 15, 0, 1, 3},
      {"first pixel of the second step, red", 48, 37, 9, 16, 4, 2, 3},
      {"row tail, green", 48, 37, 9, 36, 8, 1, 3},
      {"8-bit, last pixel of a step, red", 24, 37, 9, 31, 3, 2, 3},
      {"8-bit, row tail, green", 24, 37, 9, 33, 5, 1, 3},
      // Blocks of 64 rows of this width: one of the two lies past a written block.
      {"a row near one end", 48, 2048, 100, 1000, 10, 2, 3},
      {"a row near the other end", 48, 2048, 100, 1000, 90, 2, 3},
      {"first row's last pixel", 48, 2048, 100, 2047, 0, 1, 3},
      {"last row's last pixel", 48, 2048, 100, 2047, 99, 1, 3},
  };
  const std::string dir = Folder(std::string("fits_grey_check_") + (GetParam() ? "avx2" : "plain"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib d = fixtures::Blank(c.width, c.height, c.bitCount);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const unsigned v = unsigned(x * 7 + y * 3);
          if (c.bitCount == 48) {
            fixtures::SetSample(d, x, y, ch, uint16_t(v * 97));
          } else {
            fixtures::SetByte(d, x, y, ch, uint8_t(v));
          }
        }
    if (c.x >= 0) {
      if (c.bitCount == 48) {
        fixtures::SetSample(d, c.x, c.y, c.channel, uint16_t(fixtures::Sample(d, c.x, c.y, c.channel) + 1));
      } else {
        fixtures::SetByte(d, c.x, c.y, c.channel, uint8_t(fixtures::Byte(d, c.x, c.y, c.channel) + 1));
      }
    }
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/p.fits";
    ASSERT_EQ(SaveFitsImage(path, d, {0, 0}, true), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    int status = 0, naxis = 0;
    fitsfile* f = nullptr;
    ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READONLY, &status), 0);
    fits_get_img_dim(f, &naxis, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(naxis, c.naxis);
    const Dib back = OpenFitsImage(path);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameDib(back, d));
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, FitsGreyCheck, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Avx2" : "Plain"; });

// Rows are read in blocks of each plane (about 256 KiB): pictures taller than one block,
// with a short last block, in both row orders, come back whole.
TEST_F(FitsFiles, PicturesOfSeveralReadBlocksComeBackWhole) {
  const std::string dir = Folder("fits_blocks");
  for (int bitCount : {48, 24}) {
    const int w = 1024 / (bitCount / 24);  // 1 MiB is 1024 rows of either form
    const Dib picture = ColourPicture(bitCount, w, 1100, uint32_t(bitCount));
    const std::string path = dir + "/tall" + std::to_string(bitCount) + ".fits";
    ASSERT_EQ(SaveFitsImage(path, picture, {0, 0}, false), 0);
    EXPECT_TRUE(SameDib(OpenFitsImage(path), picture)) << bitCount;
  }
  Dib grey = fixtures::Blank(512, 1030, 48);
  for (int y = 0; y < 1030; ++y)
    for (int x = 0; x < 512; ++x)
      for (int c = 0; c < 3; ++c) fixtures::SetSample(grey, x, y, c, uint16_t(y * 61 + x));
  const std::string greyPath = dir + "/grey.fits";
  ASSERT_EQ(SaveFitsImage(greyPath, grey, {0, 0}, true), 0);
  const Dib back = OpenFitsImage(greyPath);
  ASSERT_TRUE(back);
  for (int y : {0, 1, 1023, 1024, 1029})
    for (int c = 0; c < 3; ++c) EXPECT_EQ(fixtures::Sample(back, 7, y, c), uint16_t(y * 61 + 7)) << y;
}

// Large pictures are read into recycled blocks that still hold an earlier picture:
// every byte, row padding included, must come out as it does in a fresh block.
TEST_F(FitsFiles, PicturesReadIntoARecycledBlockWriteEveryByte) {
  struct Case {
    const char* name;
    Dib picture;
    bool greyCheck;
  };
  Dib grey = fixtures::Blank(401, 500, 48);
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 401; ++x)
      for (int c = 0; c < 3; ++c) fixtures::SetSample(grey, x, y, c, uint16_t(y * 131 + x));
  Case cases[] = {
      {"24-bit, padded rows", ColourPicture(24, 513, 700, 3), false},
      {"48-bit", ColourPicture(48, 401, 500, 4), false},
      {"grey", std::move(grey), true},
  };
  const std::string dir = Folder("fits_recycled");
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/p.fits";
    ASSERT_EQ(SaveFitsImage(path, c.picture, {0, 0}, c.greyCheck), 0);
    c.picture.reset();
    PictureBlockPool::Shared().Clear();
    const Dib fresh = OpenFitsImage(path);
    ASSERT_TRUE(fresh);
    ASSERT_GE(fresh.size(), PictureBlockPool::kMinBlockBytes);
    const void* dirty = fixtures::DirtyPooledBlock(fresh.size());
    const Dib recycled = OpenFitsImage(path);
    ASSERT_EQ(recycled.data(), dirty);
    EXPECT_EQ(std::memcmp(fresh.data(), recycled.data(), fresh.size()), 0);
  }
  PictureBlockPool::Shared().Clear();
}

// A raw frame record whose cells follow `pattern` (memory row 0 first): red cells full.
Bytes RawFrame(const std::string& pattern, int w, int h, int bits) {
  const size_t sample = bits > 8 ? 2 : 1;
  Bytes out(40 + size_t(w) * h * sample, 0);
  BITMAPINFOHEADER hdr{};
  hdr.biSize = 40;
  hdr.biWidth = w;
  hdr.biHeight = h;
  hdr.biBitCount = uint16_t(bits);
  // The export's code for this first-row pattern (its own convention).
  const std::map<std::string, std::string> code = {{"RGGB", "RGGB"}, {"GBRG", "GRBG"}, {"GRBG", "GBRG"}, {"BGGR", "BGGR"}};
  hdr.biCompression = FourCc(code.at(pattern));
  std::memcpy(out.data(), &hdr, 40);
  const uint16_t full = uint16_t((1u << bits) - 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint16_t v = pattern[size_t((y % 2) * 2 + x % 2)] == 'R' ? full : uint16_t(x + y);
      std::memcpy(out.data() + 40 + (size_t(y) * w + x) * sample, &v, sample);
    }
  }
  return out;
}

// The Bayer path reads a whole plane into scratch taken from the block pool (a
// compressed file from the helper's plain copy): a recycled scratch block full of old bytes gives the same picture as a
// fresh one, and goes back to the pool afterwards.
TEST_F(FitsFiles, ScratchFromTheBlockPoolIsWrittenWholeAndGivenBack) {
  struct Case {
    const char* name;
    int compression;
    bool bayer;
  };
  const Case cases[] = {{"16-bit mosaic", 0, true}, {"RICE grey", 2, false}, {"GZIP 16-bit mosaic", 1, true}};
  const int w = 640, h = 901;  // samples of 2 bytes: over the pool's least block size
  const size_t scratchBytes = size_t(w) * h * 2;
  ASSERT_GE(scratchBytes, PictureBlockPool::kMinBlockBytes);
  const std::string dir = Folder("fits_scratch");
  Dib grey = fixtures::Blank(w, h, 48);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) fixtures::SetSample(grey, x, y, c, uint16_t(y * 37 + x * 3));
  const Bytes frame = RawFrame("GBRG", w, h, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/p.fits";
    const FitsSaveOptions options{c.compression, 0};
    ASSERT_EQ(c.bayer ? SaveFitsBayer(path, *reinterpret_cast<const BITMAPINFOHEADER*>(frame.data()), options)
                      : SaveFitsImage(path, grey, options, true),
              0);
    PictureBlockPool::Shared().Clear();
    const Dib fresh = OpenFitsImage(path);
    ASSERT_TRUE(fresh);
    const void* dirty = fixtures::DirtyPooledBlock(scratchBytes);
    const Dib recycled = OpenFitsImage(path);
    EXPECT_TRUE(SameDib(fresh, recycled));
    void* back = PictureBlockPool::Shared().Take(scratchBytes);
    EXPECT_EQ(back, dirty);
    PictureBlockPool::Shared().Give(back, scratchBytes);
  }
  PictureBlockPool::Shared().Clear();
}

TEST_F(FitsFiles, BayerFramesKeepTheirColoursAtEvenAndOddHeights) {
  struct Case {
    std::string pattern;
    int bits;
    int height;
    int stretch;
  };
  std::vector<Case> cases;
  for (const char* p : {"RGGB", "GRBG", "GBRG", "BGGR"})
    for (int bits : {8, 12, 16})
      for (int h : {16, 17}) cases.push_back({p, bits, h, bits == 12 ? h % 2 : 0});
  const std::string dir = Folder("fits_bayer");
  std::vector<std::string> paths;
  std::vector<Bytes> frames;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    frames.push_back(RawFrame(c.pattern, 12, c.height, c.bits));
    paths.push_back(dir + "/b" + std::to_string(i) + ".fits");
    const auto* frame = reinterpret_cast<const BITMAPINFOHEADER*>(frames.back().data());
    ASSERT_EQ(SaveFitsBayer(paths.back(), *frame, {int(i % 4), c.stretch}), 0);
  }
  ExpectVerified(paths);
  const auto oracle = ReadWithAstropy(paths);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.pattern + " " + std::to_string(c.bits) + " bits, height " + std::to_string(c.height) +
                 ", stretch " + std::to_string(c.stretch));
    const Oracle& o = oracle.at(paths[i]);
    // Memory row 0 is the top of the picture and the first FITS row (ROWORDER TOP-DOWN).
    EXPECT_EQ(o.Key("ROWORDER"), "TOP-DOWN");
    EXPECT_EQ(o.Key("BAYERPAT"), c.pattern);
    EXPECT_EQ(o.Key("COLORTYP"), c.pattern);
    EXPECT_EQ(o.Key("BAYOFFX"), "0");
    EXPECT_EQ(o.Key("BAYOFFY"), "0");
    EXPECT_EQ(o.Key("BITDEPTH"), c.bits == 12 && c.stretch == 0 ? "12" : "<none>");
    const std::vector<uint16_t> samples = RawSamples(paths[i], c.bits > 8);
    const size_t sample = c.bits > 8 ? 2 : 1;
    const int shift = c.stretch ? 16 - c.bits : 0;
    ASSERT_EQ(samples.size(), size_t(12 * c.height));
    for (int r = 0; r < c.height; ++r) {
      for (int x = 0; x < 12; ++x) {
        uint16_t v = 0;
        std::memcpy(&v, frames[i].data() + 40 + (size_t(r) * 12 + x) * sample, sample);
        ASSERT_EQ(samples[size_t(r) * 12 + x], uint16_t(v << shift)) << r << "," << x;
      }
    }
    const Dib back = OpenFitsImage(paths[i]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.bitCount(), c.bits == 8 ? 24 : c.bits == 12 && c.stretch == 0 ? 36 : 48);
    const unsigned full = c.bits == 8 ? 255u : c.bits == 16 ? 0xFFFFu : c.stretch ? 0xFFF0u : 0x0FFFu;
    for (int y = 2; y < c.height - 2; ++y) {
      for (int x = 2; x < 10; ++x) {
        const auto at = [&](int ch) {
          return c.bits == 8 ? unsigned(fixtures::Byte(back, x, y, ch)) : unsigned(fixtures::Sample(back, x, y, ch));
        };
        ASSERT_EQ(at(2), full) << x << "," << y;
      }
    }
    // A green cell keeps its own sample where the frame had it: picture row t is the
    // frame's memory row t, the Dib's stored row height-1-t.
    for (int t = 2; t < c.height - 2; ++t) {
      for (int x = 2; x < 10; ++x) {
        if (c.pattern[size_t((t % 2) * 2 + x % 2)] != 'G') continue;
        const int stored = c.height - 1 - t;
        const unsigned green = c.bits == 8 ? unsigned(fixtures::Byte(back, x, stored, 1))
                                           : unsigned(fixtures::Sample(back, x, stored, 1));
        ASSERT_EQ(green, unsigned(x + t) << shift) << x << "," << t;
      }
    }
  }
}

TEST_F(FitsFiles, ForeignFilesOpenOrAreRefused) {
  const std::string dir = Folder("fits_foreign");
  ASSERT_EQ(std::system((std::string(KX_PYTHON) + " " + KX_FITS_ORACLE + " make '" + dir + "'").c_str()), 0);
  // Rows 0..5 of four samples, first row 0..3.
  const Dib bottomUp = OpenFitsImage(dir + "/bottom_up.fits");
  ASSERT_TRUE(bottomUp);
  EXPECT_EQ(fixtures::Byte(bottomUp, 1, 0, 0), 1);  // the first FITS row at the bottom
  const Dib topDown = OpenFitsImage(dir + "/top_down_unsaid.fits");
  ASSERT_TRUE(topDown);
  EXPECT_EQ(fixtures::Byte(topDown, 1, 5, 0), 1);  // the first FITS row at the top
  for (const char* name : {"four_planes.fits", "bitpix32.fits", "bitpix-32.fits", "table_first.fits"}) {
    EXPECT_FALSE(OpenFitsImage(dir + "/" + name)) << name;
  }
  const Dib rggbx = OpenFitsImage(dir + "/rggbx.fits");
  ASSERT_TRUE(rggbx);
  EXPECT_EQ(fixtures::Byte(rggbx, 3, 3, 0), 200);
  EXPECT_EQ(fixtures::Byte(rggbx, 3, 3, 2), 200);

  // Cell (row r, column c) of the 6 x 4 image is 4r + c before scaling; the first row
  // is the top. Unsigned files are read raw and their signs flipped on the way, the
  // others through cfitsio's scaling.
  struct Scaled {
    const char* name;
    unsigned offset, factor;
  };
  for (const Scaled& s : {Scaled{"unsigned16.fits", 40000, 1}, Scaled{"signed16.fits", 0, 100},
                          Scaled{"scaled16.fits", 0, 2}}) {
    const Dib d = OpenFitsImage(dir + "/" + s.name);
    ASSERT_TRUE(d) << s.name;
    EXPECT_EQ(d.bitCount(), 48) << s.name;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 4; ++c)
        for (int ch = 0; ch < 3; ++ch)
          ASSERT_EQ(fixtures::Sample(d, c, 5 - r, ch), s.offset + s.factor * unsigned(4 * r + c)) << s.name;
  }

  const Bytes file = ReadAll(dir + "/bottom_up.fits");
  const Dib fromMemory = OpenFitsImage(file.data(), file.size());
  EXPECT_TRUE(SameDib(fromMemory, bottomUp));
  EXPECT_FALSE(OpenFitsImage(file.data(), 100));
  EXPECT_FALSE(OpenFitsImage(dir + "/missing.fits"));
}

TEST_F(FitsFiles, MemoryFilesCutShortAreRefusedWithinTheirBytes) {
  const std::string path = Folder("fits_cut") + "/whole.fits";
  const Dib picture = ColourPicture(24, 40, 40, 8);
  ASSERT_EQ(SaveFitsImage(path, picture, {}, false), 0);
  const Bytes whole = ReadAll(path);
  EXPECT_TRUE(SameDib(OpenFitsImage(whole.data(), whole.size()), picture));
  // Cut inside the header, inside the data, and one byte short of the last record.
  for (size_t size : {size_t(100), size_t(3000), whole.size() - 1 - 2880, whole.size() - 1}) {
    const Bytes cut(whole.begin(), whole.begin() + ptrdiff_t(size));
    const Dib d = OpenFitsImage(cut.data(), cut.size());
    // The final record's padding may be missing: then the picture still opens whole.
    if (size + 2880 > whole.size()) {
      EXPECT_TRUE(SameDib(d, picture)) << size;
    } else {
      EXPECT_FALSE(d) << size;
    }
  }
}

// cfitsio divides by a compressed image's tile sizes as it moves to it: headers whose
// tile or image sizes are not whole numbers of at least 1 are refused before that,
// from a file and from memory; sound compressed files still open.
TEST_F(FitsFiles, CompressedHeadersWithBadTileOrImageSizesAreRefused) {
  const std::string dir = Folder("fits_tiles");
  const Dib picture = ColourPicture(48, 8, 6, 4);
  ASSERT_EQ(SaveFitsImage(dir + "/rice.fits", picture, {2, 0}, false), 0);
  const Bytes sound = ReadAll(dir + "/rice.fits");
  ASSERT_TRUE(SameDib(OpenFitsImage(sound.data(), sound.size()), picture));
  // Replaces the value field of the first card named `key`.
  const auto patched = [&](const std::string& key, const std::string& value) {
    Bytes bytes = sound;
    for (size_t at = 0; at + 80 <= bytes.size(); at += 80) {
      if (std::string(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + 8)) != key) continue;
      std::string field(20, ' ');
      field.replace(20 - value.size(), value.size(), value);
      std::copy(field.begin(), field.end(), bytes.begin() + ptrdiff_t(at + 10));
      return bytes;
    }
    ADD_FAILURE() << key << " not found";
    return bytes;
  };
  struct Case {
    const char* key;
    const char* value;
  };
  for (const Case& c : {Case{"ZTILE1  ", "0"}, Case{"ZTILE2  ", "0   8"}, Case{"ZNAXIS1 ", "-8"},
                        Case{"ZNAXIS  ", "4"}, Case{"ZTILE3  ", "x"}}) {
    const Bytes bad = patched(c.key, c.value);
    EXPECT_FALSE(OpenFitsImage(bad.data(), bad.size())) << c.key << c.value;
    const std::string path = dir + "/bad.fits";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
    EXPECT_FALSE(OpenFitsImage(path)) << c.key << c.value;
  }
  // A tile size given twice, the second time unreadable: the END card of the compressed
  // header moves one card on to make room.
  Bytes twice = sound;
  bool added = false;
  for (size_t at = 2880; at + 160 <= twice.size() && !added; at += 80) {
    if (std::string(twice.begin() + ptrdiff_t(at), twice.begin() + ptrdiff_t(at + 8)) != "END     ") continue;
    ASSERT_EQ(std::string(twice.begin() + ptrdiff_t(at + 80), twice.begin() + ptrdiff_t(at + 160)), std::string(80, ' '));
    const std::string card = std::string("ZTILE2  =                  s  1").append(49, ' ');
    std::copy(twice.begin() + ptrdiff_t(at), twice.begin() + ptrdiff_t(at + 80), twice.begin() + ptrdiff_t(at + 80));
    std::copy(card.begin(), card.end(), twice.begin() + ptrdiff_t(at));
    added = true;
  }
  ASSERT_TRUE(added);
  EXPECT_FALSE(OpenFitsImage(twice.data(), twice.size()));
  // A name with a blank inside ("ZTILE1 2"): cfitsio ends a name at its first blank, so
  // it reads the card as ZTILE1 and divided by its 0.
  Bytes blank = patched("ZTILE1  ", "0");
  bool renamed = false;
  for (size_t at = 2880; at + 80 <= blank.size() && !renamed; at += 80) {
    if (std::string(blank.begin() + ptrdiff_t(at), blank.begin() + ptrdiff_t(at + 8)) != "ZTILE1  ") continue;
    blank[at + 7] = '2';
    renamed = true;
  }
  ASSERT_TRUE(renamed);
  EXPECT_FALSE(OpenFitsImage(blank.data(), blank.size()));

  // Tile descriptors (count, heap offset; big-endian 32-bit, one table row per plane)
  // that point outside the heap: cfitsio would allocate and read what they claim (a
  // fuzzed file of this form took it 20 s).
  size_t dataStart = 0;
  for (size_t at = 2880; at + 80 <= sound.size() && dataStart == 0; at += 80) {
    if (std::string(sound.begin() + ptrdiff_t(at), sound.begin() + ptrdiff_t(at + 8)) == "END     ")
      dataStart = (at / 2880 + 1) * 2880;
  }
  ASSERT_GT(dataStart, 0u);
  const uint64_t extension = 2880;  // after the empty primary array's one header record
  const auto Reader = [](const Bytes& bytes) {
    return [&bytes](uint64_t offset, uint8_t* out, size_t n) {
      if (offset > bytes.size() || n > bytes.size() - offset) return false;
      std::memcpy(out, bytes.data() + offset, n);
      return true;
    };
  };
  ASSERT_EQ(std::string(sound.begin() + ptrdiff_t(extension), sound.begin() + ptrdiff_t(extension + 8)), "XTENSION");
  EXPECT_TRUE(CompressedImageHeaderIsSound(Reader(sound), extension));
  using Descriptors = std::array<std::pair<uint32_t, uint32_t>, 3>;
  const Descriptors kBad[] = {
      {{{0xFF360000u, 0x00630000u}, {0, 0x00630000u}, {0x00630000u, 0x00630000u}}},  // the fuzzed file's
      {{{0xFF360000u, 0}, {0, 0}, {0, 0}}},                                           // a negative count
      {{{0x00630000u, 0}, {0, 0}, {0, 0}}},                                           // past the heap's end
  };
  for (const Descriptors& d : kBad) {
    Bytes bad = sound;
    for (size_t row = 0; row < d.size(); ++row) {
      for (size_t i = 0; i < 4; ++i) {
        bad[dataStart + 8 * row + i] = uint8_t(d[row].first >> (24 - 8 * i));
        bad[dataStart + 8 * row + 4 + i] = uint8_t(d[row].second >> (24 - 8 * i));
      }
    }
    EXPECT_FALSE(CompressedImageHeaderIsSound(Reader(bad), extension)) << d[0].first;
    EXPECT_FALSE(OpenFitsImage(bad.data(), bad.size())) << d[0].first;
  }

  // Rice-coded tiles whose bits run out inside a block: the first pixel, a block that
  // asks for one bit per sample, then only zeros. cfitsio's decoder would look for the
  // next set bit past the tile's bytes (a fuzzed file of this form stopped the program).
  Bytes zeros = sound;
  const size_t heap = dataStart + 3 * 8;  // the heap follows the three descriptor rows
  for (size_t row = 0; row < 3; ++row) {
    uint32_t count = 0, at = 0;
    for (size_t i = 0; i < 4; ++i) {
      count = count << 8 | sound[dataStart + 8 * row + i];
      at = at << 8 | sound[dataStart + 8 * row + 4 + i];
    }
    ASSERT_GE(count, 3u);
    std::fill_n(zeros.begin() + ptrdiff_t(heap + at), count, uint8_t(0));
    zeros[heap + at + 2] = 0x20;
  }
  EXPECT_FALSE(CompressedImageHeaderIsSound(Reader(zeros), extension));
  EXPECT_FALSE(OpenFitsImage(zeros.data(), zeros.size()));
}

// Files found by fuzzing that stop cfitsio while it decodes a compressed image (a
// division by zero, an integer text overrunning its message buffer, a Rice tile read
// past its end). They cost the helper process its life and the caller nothing: the file
// is refused and the next compressed file opens.
TEST_F(FitsFiles, HostileCompressedFilesStopOnlyTheHelper) {
  const std::string dir = Folder("fits_hostile");
  const std::string sound = dir + "/sound.fits";
  const Dib picture = ColourPicture(48, 8, 6, 4);
  ASSERT_EQ(SaveFitsImage(sound, picture, {2, 0}, false), 0);
  struct Case {
    const char* name;
    bool stopsCfitsio;  // else cfitsio fails on it cleanly
  };
  for (const Case& c : {Case{"compressed_tile_count_divides_by_zero.fits", true},
                        Case{"compressed_image_size_divides_by_zero.fits", true},
                        Case{"compressed_long_text_for_a_number.fits", true},
                        Case{"compressed_rice_tile_runs_out.fits", false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string(KX_FITS_HOSTILE) + "/" + c.name;
    Bytes bytes = ReadAll(path);
    EXPECT_FALSE(OpenFitsImage(path));
    EXPECT_FALSE(OpenFitsImage(bytes.data(), bytes.size()));
    EXPECT_TRUE(SameDib(OpenFitsImage(sound), picture));

    // What the helper does with it, run alone on the file as the memory road hands it
    // over (padded to whole records): a file that stops cfitsio ends the helper by a
    // signal or by the sanitizer's report (exit status 1), never by an answer of its own.
    bytes.resize((bytes.size() + 2879) / 2880 * 2880, 0);
    const std::string padded = dir + "/padded.fits";
    std::ofstream(padded, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Named before the fork: the child may only make async-signal-safe calls.
    const char* const inflater = KX_FITS_INFLATER;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int in = ::open(padded.c_str(), O_RDONLY);
      const int null = ::open("/dev/null", O_WRONLY);
      if (in < 0 || null < 0 || dup2(in, 3) < 0 || dup2(null, 4) < 0 || dup2(null, 2) < 0) _exit(100);
      execl(inflater, inflater, "100000000", "10", static_cast<char*>(nullptr));
      _exit(101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const bool stopped = WIFSIGNALED(status) || WEXITSTATUS(status) == 1;
    EXPECT_EQ(stopped, c.stopsCfitsio) << status;
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// A plain file whose BITDEPTH is a long text with no closing quote: cfitsio's integer
// conversion overran its message buffer on it and aborted. The value is read as text
// and converted here: the picture opens with the value ignored.
TEST_F(FitsFiles, KeywordTextsThatAreNoNumbersAreIgnored) {
  const Bytes file = ReadAll(std::string(KX_FITS_HOSTILE) + "/plain_bitdepth_quote_unclosed.fits");
  const Dib d = OpenFitsImage(file.data(), file.size());  // its last record is cut short
  ASSERT_TRUE(d);
  EXPECT_EQ(d.width(), 8);
  EXPECT_EQ(d.height(), 7);
  EXPECT_EQ(d.bitCount(), 48);  // a 16-bit mosaic with no usable BITDEPTH

  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {{"12", 12},         {"  +12  ", 12},   {"'12'", 12},     {"' 12 '", 12},
                        {"12.0", 12},       {"1.2D1", 12},     {"-3.5E2", -350}, {"'abc'", std::nullopt},
                        {"", std::nullopt}, {"T", std::nullopt}, {"'              1,", std::nullopt},
                        {"12 13", std::nullopt}, {"1E999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(FitsNumberValue(c.text), c.value) << c.text;
}

// The helper's word is its exit status: a file it wrote counts only when it exits with
// 0, and its file is read as a plain file, never handed on to a helper again.
TEST_F(FitsFiles, HelperResultsCountOnlyOnACleanExit) {
  const std::string dir = Folder("fits_helper");
  const Dib picture = ColourPicture(48, 8, 6, 4);
  const std::string plain = dir + "/plain.fits", compressed = dir + "/gzip.fits";
  ASSERT_EQ(SaveFitsImage(plain, picture, {}, false), 0);
  ASSERT_EQ(SaveFitsImage(compressed, picture, {1, 0}, false), 0);
  const std::string budget = std::to_string(ImageMemoryBudget());
  struct Case {
    const char* name;
    std::string body;
    bool opens;
  };
  const Case cases[] = {
      {"writes the plain file", "[ \"$1\" = " + budget + " ] || exit 9\ncat '" + plain + "' >&4\nexit 0", true},
      {"writes it and fails", "cat '" + plain + "' >&4\nexit 3", false},
      {"writes it and dies", "cat '" + plain + "' >&4\nkill -SEGV $$", false},
      {"writes nonsense", "echo nonsense >&4\nexit 0", false},
      {"hands the compressed file back", "cat <&3 >&4\nexit 0", false},
      {"writes nothing", "exit 0", false},
  };
  const Bytes bytes = ReadAll(compressed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = dir + "/helper.sh";
    std::ofstream(script, std::ios::trunc) << "#!/bin/sh\n" << c.body << "\n";
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    SetFitsInflaterPath(script);
    EXPECT_EQ(bool(OpenFitsImage(compressed)), c.opens);
    const Dib fromMemory = OpenFitsImage(bytes.data(), bytes.size());
    EXPECT_EQ(bool(fromMemory), c.opens);
    if (c.opens) {
      EXPECT_TRUE(SameDib(fromMemory, picture));
    }
  }
  // No helper: compressed files are refused, plain ones open as ever.
  SetFitsInflaterPath(dir + "/missing");
  EXPECT_FALSE(OpenFitsImage(compressed));
  EXPECT_TRUE(SameDib(OpenFitsImage(plain), picture));
}

// A file is opened once and read through that descriptor by cfitsio, the header check
// and the helper: a file put in its place once it is open (here one that stops cfitsio
// as it moves to the extension) never reaches cfitsio in the program.
TEST_F(FitsFiles, AFileReplacedOnceOpenIsReadAsItWasOpened) {
  const std::string dir = Folder("fits_replaced");
  const Dib picture = ColourPicture(48, 8, 6, 4);
  const std::string hostile = std::string(KX_FITS_HOSTILE) + "/compressed_tile_count_divides_by_zero.fits";
  for (const int compression : {0, 2}) {
    SCOPED_TRACE(compression);
    const std::string path = dir + "/swapped.fits", planted = dir + "/planted.fits";
    ASSERT_EQ(SaveFitsImage(path, picture, {compression, 0}, false), 0);
    const Bytes bad = ReadAll(hostile);
    std::ofstream(planted, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
    int swaps = 0;
    SetFitsOpenedHook([&](const std::string& opened) {
      ++swaps;
      std::filesystem::rename(planted, opened);
    });
    const Dib read = OpenFitsImage(path);
    SetFitsOpenedHook(nullptr);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(ReadAll(path), bad);
    EXPECT_TRUE(SameDib(read, picture));
  }
}

// The program finds the helper beside itself in the build tree and in the installed
// helper folder otherwise; a file there that cannot be run does not count.
TEST_F(FitsFiles, TheHelperIsFoundBesideTheProgramOrInItsInstalledFolder) {
  namespace fs = std::filesystem;
  const fs::path prefix = Folder("fits_helper_find");
  const fs::path bin = prefix / "bin", installed = (bin / KX_FITS_INFLATER_FROM_BINDIR).lexically_normal();
  fs::create_directories(bin);
  fs::create_directories(installed.parent_path());
  const auto place = [](const fs::path& p, fs::perms mode) {
    std::ofstream(p, std::ios::trunc) << "#!/bin/sh\n";
    fs::permissions(p, mode);
  };
  EXPECT_EQ(FindFitsInflater(bin), "");
  place(installed, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(FindFitsInflater(bin), "");
  place(installed, fs::perms::owner_all);
  EXPECT_EQ(FindFitsInflater(bin), installed.string());
  place(bin / "kestrix-fits-inflate", fs::perms::owner_all);
  EXPECT_EQ(FindFitsInflater(bin), (bin / "kestrix-fits-inflate").string());
}

TEST_F(FitsFiles, UnwrittenFormsCreateNoFile) {
  const std::string dir = Folder("fits_refused");
  Dib palette = ColourPicture(8, 4, 4, 1);
  fixtures::SetColour(palette, 5, 1, 2, 3);
  const Dib forms[] = {fixtures::Blank(4, 4, 4), fixtures::Blank(4, 4, 32), std::move(palette), Dib{}};
  for (const Dib& d : forms) {
    EXPECT_EQ(SaveFitsImage(dir + "/x.fits", d, {}, false), kFitsNotImplemented);
    EXPECT_FALSE(fs::exists(dir + "/x.fits"));
  }
}

TEST_F(FitsFiles, SpecialNamesAndReplacingFiles) {
  const std::string dir = Folder("fits_names");
  const Dib picture = ColourPicture(24, 6, 5, 3);
  for (const char* name : {"a(1).fits", "b[2].fits", "plain.fits"}) {
    const std::string path = dir + "/" + name;
    ASSERT_EQ(SaveFitsImage(path, picture, {}, false), 0) << name;
    EXPECT_TRUE(SameDib(OpenFitsImage(path), picture)) << name;
  }
  // Saving over an existing file replaces it.
  const Dib other = ColourPicture(24, 6, 5, 4);
  ASSERT_EQ(SaveFitsImage(dir + "/plain.fits", other, {}, false), 0);
  EXPECT_TRUE(SameDib(OpenFitsImage(dir + "/plain.fits"), other));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 3u);
}

TEST_F(FitsFiles, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string dir = Folder("fits_full");
  const std::string path = dir + "/kept.fits";
  ASSERT_EQ(SaveFitsImage(path, ColourPicture(24, 6, 5, 5), {}, false), 0);
  const Bytes before = ReadAll(path);
  const Dib big = ColourPicture(48, 300, 200, 6);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A full file system: writes past 64 KiB fail.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int32_t rc = SaveFitsImage(path, big, {}, false);
    ::_exit(rc == 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
  EXPECT_EQ(ReadAll(path), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
}

// Two programs saving to one path at once: each save lands whole under a temporary
// name of its own, so the file is always one of the two pictures.
TEST_F(FitsFiles, TwoSavesAtOnceLeaveOneWholeFile) {
  const std::string dir = Folder("fits_two");
  const std::string path = dir + "/shared.fits";
  const Dib first = ColourPicture(24, 64, 48, 7), second = ColourPicture(24, 80, 40, 8);
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = ::fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      int failed = 0;
      for (int n = 0; n < 10; ++n) failed += SaveFitsImage(path, i == 0 ? first : second, {}, false) != 0;
      ::_exit(failed == 0 ? 0 : 1);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  const Dib last = OpenFitsImage(path);
  EXPECT_TRUE(SameDib(last, first) || SameDib(last, second));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace kestrix
