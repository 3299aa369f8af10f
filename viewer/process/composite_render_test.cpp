#include "composite_render.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/dib_fixtures.h"

namespace kestrix::composite {
namespace {

using fixtures::Byte;
using fixtures::Sample;
using fixtures::SetSample;

std::shared_ptr<const Dib> Share(Dib dib) { return std::make_shared<const Dib>(std::move(dib)); }

CompositeChannel Listed(Dib picture, uint32_t colour = kWhite) {
  CompositeChannel c;
  c.image = Share(std::move(picture));
  c.listed = true;
  c.colour = colour;
  return c;
}

// A deep picture (three samples a pixel) filled with one sample value.
Dib DeepFilled(int width, int height, int bitCount, uint16_t value) {
  Dib dib = fixtures::Blank(width, height, bitCount);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) SetSample(dib, x, y, k, value);
  return dib;
}

struct Scene : CompositeScene {
  Scene(int width, int height, int sampleBits = 8) {
    this->width = width;
    this->height = height;
    this->sampleBits = sampleBits;
    composite = AllocateCompositePicture(width, height, sampleBits);
  }
  std::optional<double> Render() { return RenderComposite(*this, composite); }
  Dib composite;
};

TEST(CompositeRender, PictureHasTheCompositeForm) {
  const Dib bytes = AllocateCompositePicture(5, 3, 8);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes.bitCount(), 24);
  EXPECT_EQ(bytes.header().biSize, 40u);
  EXPECT_EQ(DibStride(bytes), 16u);  // (24 x 5 + 31) / 32 x 4
  EXPECT_EQ(bytes.header().biSizeImage, 48u);
  const Dib deep = AllocateCompositePicture(5, 3, 12);
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep.bitCount(), 36);
  EXPECT_EQ(DibStride(deep), 32u);  // 48 bits a pixel
  EXPECT_EQ(fixtures::Pixels(deep), std::vector<uint8_t>(5 * 3 * 6, 0));
  EXPECT_FALSE(AllocateCompositePicture(0, 3, 8));
  EXPECT_FALSE(AllocateCompositePicture(5, 3, 9));
}

// Hand-computed: floor(sample x tint / 255) per channel, summed, saturating at 255.
TEST(CompositeRender, NeutralToneIsTheSaturatingSumOfTintedChannels) {
  Scene s(2, 2);
  s.channels.push_back(Listed(fixtures::Rgb24Filled(2, 2, 200, 100, 50), 0x0080FF));  // b, g, r
  s.channels.push_back(Listed(fixtures::Grey8Filled(2, 2, 120), 0xFF0040));
  s.channels.push_back(Listed(fixtures::Rgb24Filled(2, 2, 250, 250, 250), 0x000000));  // adds 0
  CompositeChannel off = Listed(fixtures::Rgb24Filled(2, 2, 255, 255, 255));
  off.enabled = false;
  s.channels.push_back(off);
  CompositeChannel unlisted = Listed(fixtures::Rgb24Filled(2, 2, 255, 255, 255));
  unlisted.listed = false;
  s.channels.push_back(unlisted);
  s.channels[0].resolution = 2.5;
  s.channels[1].resolution = 7;
  EXPECT_EQ(s.Render(), 2.5);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(Byte(s.composite, x, y, 2), 50 + 30);  // red: 50 x 255/255 + 120 x 64/255
      EXPECT_EQ(Byte(s.composite, x, y, 1), 50);       // green: 100 x 128/255
      EXPECT_EQ(Byte(s.composite, x, y, 0), 120);      // blue: 0 + 120 x 255/255
    }
  // A render starts from black.
  s.channels.resize(1);
  s.Render();
  EXPECT_EQ(Byte(s.composite, 0, 0, 0), 0);
}

TEST(CompositeRender, NoChannelGivesNoResolutionAndBlack) {
  Scene s(2, 1);
  DibGetBits(s.composite)[0] = 9;
  EXPECT_EQ(s.Render(), std::nullopt);
  EXPECT_EQ(Byte(s.composite, 0, 0, 0), 0);
}

TEST(CompositeRender, FullWhiteChannelsSaturateWithoutWrapping) {
  Scene bytes(3, 2);
  bytes.channels = {Listed(fixtures::Rgb24Filled(3, 2, 255, 255, 255)),
                    Listed(fixtures::Grey8Filled(3, 2, 255))};
  bytes.Render();
  EXPECT_EQ(fixtures::Pixels(bytes.composite), std::vector<uint8_t>(3 * 2 * 3, 255));
  for (const int bits : {30, 36, 48}) {
    const uint16_t top = uint16_t((1u << (bits / 3)) - 1);
    Scene deep(3, 2, bits / 3);
    deep.channels = {Listed(DeepFilled(3, 2, bits, top)), Listed(DeepFilled(3, 2, bits, top))};
    deep.Render();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Sample(deep.composite, 2, 1, k), top) << bits;
  }
}

// The source is a 3 x 3 grey ramp (stored row r, column c holds 10r + c + 1); the
// expected composites in stored rows.
TEST(CompositeRender, OffsetsShiftTheChannel) {
  const std::vector<std::vector<uint8_t>> ramp = {{1, 2, 3}, {11, 12, 13}, {21, 22, 23}};
  struct Case {
    int channelX, channelY, globalX, globalY;
    std::vector<std::vector<uint8_t>> expected;
  };
  const Case cases[] = {
      {0, 0, 0, 0, ramp},
      {1, 0, 0, 0, {{0, 1, 2}, {0, 11, 12}, {0, 21, 22}}},
      {0, 1, 0, 0, {{0, 0, 0}, {1, 2, 3}, {11, 12, 13}}},
      // Negative offsets drop the first columns or rows of the source.
      {-1, 0, 0, 0, {{2, 3, 0}, {12, 13, 0}, {22, 23, 0}}},
      {0, -2, 0, 0, {{21, 22, 23}, {0, 0, 0}, {0, 0, 0}}},
      // The global offset adds to the channel's.
      {2, 1, -1, -1, {{0, 1, 2}, {0, 11, 12}, {0, 21, 22}}},
      // Shifted by the width or the height: nothing.
      {3, 0, 0, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {0, 0, 0, -3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {-2147483647, 0, -2147483647, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    Scene s(3, 3);
    s.offsetX = c.globalX;
    s.offsetY = c.globalY;
    s.channels.push_back(Listed(fixtures::Grey8(ramp)));
    s.channels[0].offsetX = c.channelX;
    s.channels[0].offsetY = c.channelY;
    s.Render();
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x)
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(Byte(s.composite, x, y, k), c.expected[size_t(y)][size_t(x)])
              << c.channelX << "," << c.channelY << " + " << c.globalX << "," << c.globalY << " at " << x << ","
              << y;
  }
}

TEST(CompositeRender, PicturesOfAnotherSizeOrFormAddNothing) {
  Scene s(2, 2);
  s.channels = {Listed(fixtures::Rgb24Filled(3, 2, 9, 9, 9)), Listed(DeepFilled(2, 2, 36, 100)),
                Listed(fixtures::Blank(2, 2, 32))};
  s.Render();
  EXPECT_EQ(fixtures::Pixels(s.composite), std::vector<uint8_t>(2 * 2 * 3, 0));
}

// Levels 0, 64, 128, 200, 255 through the curve, hand-computed from its definition.
TEST(CompositeTone, CurveOfGammaContrastAndBrightness) {
  struct Case {
    int32_t brightness, contrast, gamma;
    std::vector<uint8_t> in, out;
  };
  const Case cases[] = {
      // Gamma 0: exponent 5, darker mid-tones; 100: exponent 0.1.
      {50, 50, 0, {0, 64, 128, 200, 255}, {0, 0, 8, 75, 255}},
      {50, 50, 100, {0, 64, 128, 200, 255}, {0, 222, 238, 248, 255}},
      // Contrast 100: 96..159 (63 levels) span the whole range.
      {50, 100, 50, {95, 96, 97, 128, 158, 159, 160}, {0, 0, 4, 129, 250, 255, 255}},
      // Contrast 0 compresses the range to 54..200.
      {50, 0, 50, {0, 128, 255}, {54, 127, 200}},
      // Brightness 100 shifts by 128 levels, 0 by -128.
      {100, 50, 50, {0, 100, 127, 128}, {128, 228, 255, 255}},
      {0, 50, 50, {0, 128, 200, 255}, {0, 0, 72, 127}},
  };
  for (const Case& c : cases) {
    // The same table for 24-bit samples and 8-bit grey indices.
    Dib rgb = fixtures::Blank(int(c.in.size()), 1, 24);
    std::vector<std::vector<uint8_t>> row = {c.in};
    Dib grey = fixtures::Grey8(row);
    for (size_t x = 0; x < c.in.size(); ++x)
      for (int k = 0; k < 3; ++k) fixtures::SetByte(rgb, int(x), 0, k, c.in[x]);
    ASSERT_TRUE(ApplyToneAdjust(rgb, c.brightness, c.contrast, c.gamma));
    ASSERT_TRUE(ApplyToneAdjust(grey, c.brightness, c.contrast, c.gamma));
    for (size_t x = 0; x < c.in.size(); ++x) {
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Byte(rgb, int(x), 0, k), c.out[x]) << c.brightness << "/" << c.contrast << "/" << c.gamma
                                                     << " level " << int(c.in[x]);
      EXPECT_EQ(Byte(grey, int(x), 0, 0), c.out[x]);
    }
    // The grey palette stays the identity ramp.
    EXPECT_EQ(DibColours(grey)[77].rgbRed, 77);
  }
}

TEST(CompositeTone, OtherFormsAreRefusedUnchanged) {
  Dib wide = fixtures::Rgb24Filled(2, 1, 1, 2, 3);
  Dib four = fixtures::Blank(2, 1, 32);
  DibGetBits(four)[0] = 100;
  EXPECT_FALSE(ApplyToneAdjust(four, 80, 50, 50));
  EXPECT_EQ(DibGetBits(four)[0], 100);
  Dib none;
  EXPECT_FALSE(ApplyToneAdjust(none, 80, 50, 50));
  EXPECT_TRUE(ApplyToneAdjust(wide, 50, 50, 50));
  EXPECT_EQ(Byte(wide, 1, 0, 2), 3);
}

TEST(CompositeTone, DeepSamplesUseTablesOfTheirSignificantBits) {
  // 12 bits, brightness 60: f = 25.6 levels of 255, i.e. 411.1 of 4095.
  Dib deep = DeepFilled(2, 1, 36, 1000);
  ASSERT_TRUE(ApplyToneAdjust(deep, 60, 50, 50));
  EXPECT_EQ(Sample(deep, 0, 0, 0), 1411);
  EXPECT_EQ(Sample(deep, 1, 0, 2), 1411);
}

// A 12-bit channel holding 5000 (wrong significant bits in a file or camera): taken as
// 4095, before the tint and before the curve's table.
TEST(CompositeTone, SamplesAboveTheSignificantBitsAreClamped) {
  Scene plain(2, 2, 12);
  plain.channels = {Listed(DeepFilled(2, 2, 36, 5000))};
  plain.Render();
  EXPECT_EQ(Sample(plain.composite, 1, 1, 0), 4095);

  Scene half(2, 2, 12);
  half.channels = {Listed(DeepFilled(2, 2, 36, 5000), 0x808080)};
  half.Render();
  EXPECT_EQ(Sample(half.composite, 0, 0, 1), 4095 * 128 / 255);

  Scene adjusted(2, 2, 12);
  adjusted.channels = {Listed(DeepFilled(2, 2, 36, 5000))};
  adjusted.channels[0].tone = {60, 50, 50};
  adjusted.tone = {40, 50, 50};
  adjusted.Render();
  // 4095 + 411 stays 4095; the global brightness 40 then takes 411 off.
  EXPECT_EQ(Sample(adjusted.composite, 0, 1, 2), 4095 - 411 - 1);

  Dib direct = DeepFilled(1, 1, 36, 65535);
  ASSERT_TRUE(ApplyToneAdjust(direct, 50, 50, 0));
  EXPECT_EQ(Sample(direct, 0, 0, 0), 4095);
}

TEST(CompositeTone, ChannelAndGlobalValuesApplyUnlessFittingAll) {
  Scene s(1, 1);
  s.channels = {Listed(fixtures::Grey8Filled(1, 1, 100))};
  s.channels[0].tone = {100, 50, 50};  // +128
  s.Render();
  EXPECT_EQ(Byte(s.composite, 0, 0, 0), 228);
  s.tone = {0, 50, 50};  // -128
  s.Render();
  EXPECT_EQ(Byte(s.composite, 0, 0, 0), 100);
  // The global fit reads the channels as they are.
  s.bestFitAll = true;
  s.Render();
  EXPECT_EQ(Byte(s.composite, 0, 0, 0), 100);
  s.channels[0].tone = {};
  s.Render();
  EXPECT_EQ(Byte(s.composite, 0, 0, 0), 100);
  // The channel's own picture is never changed.
  EXPECT_EQ(Byte(*s.channels[0].image, 0, 0, 0), 100);
}

TEST(CompositeLivePass, OnlyTheFirstAwaitingChannelShowsTheLivePicture) {
  Scene s(2, 1);
  s.liveBuffer = AllocateCompositePicture(2, 1, 8);
  std::fill_n(DibGetBits(s.liveBuffer), 6, uint8_t(100));
  CompositeChannel awaiting;
  awaiting.awaitingCapture = true;
  awaiting.listed = true;
  CompositeChannel second = awaiting;
  second.colour = 0x0000FF;
  s.channels = {awaiting, second, Listed(fixtures::Grey8Filled(2, 1, 10))};
  s.Render();
  EXPECT_EQ(Byte(s.composite, 1, 0, 0), 110);
  EXPECT_EQ(Byte(s.composite, 1, 0, 2), 110);
  // The first awaiting channel that is switched off gives the live picture to none.
  s.channels[0].enabled = false;
  s.channels[1].colour = 0x000000FF;
  s.Render();
  EXPECT_EQ(Byte(s.composite, 0, 0, 2), 110);
  EXPECT_EQ(Byte(s.composite, 0, 0, 0), 10);
  // Without a live picture an awaiting channel adds nothing.
  s.liveBuffer.reset();
  s.Render();
  EXPECT_EQ(Byte(s.composite, 0, 0, 2), 10);
}

TEST(CompositeBestFit, FitsTheOnePercentPoints) {
  // 100 pixels, so the 1 % points lie past the second darkest and brightest.
  auto picture = [](uint8_t low, uint8_t high, uint8_t middle) {
    Dib d = fixtures::Grey8Filled(10, 10, middle);
    for (int x = 0; x < 2; ++x) {
      fixtures::SetByte(d, x, 0, 0, low);
      fixtures::SetByte(d, x, 9, 0, high);
    }
    return d;
  };
  // trunc(7 x 50 / 128 + 50), trunc(27 x 50 / 96 + 50)
  EXPECT_EQ(ComputeBestFit(picture(20, 220, 120)), (ToneValues{52, 64, 50}));
  // Fewer than 10 levels apart, black, empty: unchanged.
  EXPECT_EQ(ComputeBestFit(picture(100, 105, 103)), ToneValues{});
  EXPECT_EQ(ComputeBestFit(fixtures::Grey8Filled(10, 10, 0)), ToneValues{});
  EXPECT_EQ(ComputeBestFit(Dib{}), ToneValues{});
  // The fit's curve maps the 1 % points to black and white (within its truncation).
  Dib fitted = picture(20, 220, 120);
  const ToneValues fit = ComputeBestFit(fitted);
  ASSERT_TRUE(ApplyToneAdjust(fitted, fit));
  EXPECT_EQ(Byte(fitted, 0, 0, 0), 0);
  EXPECT_EQ(Byte(fitted, 0, 9, 0), 251);
  // A dark picture: trunc(121 x 50 / 128 + 50) = 97; the contrast (113) is clamped.
  EXPECT_EQ(ComputeBestFit(picture(0, 12, 6)), (ToneValues{97, 100, 50}));
}

TEST(CompositeChannelRecord, HasExposureWhenTheSettingsCanBeApplied) {
  struct Case {
    uint32_t autoExposure, exposureTime, gain;
    bool usable;
  };
  const Case cases[] = {
      {1, 0, 0, true},  {1, 5000, 0, false}, {1, 0, 3, false}, {1, 5000, 3, false},
      {0, 5000, 3, true}, {0, 0, 3, false},  {0, 5000, 0, false}, {0, 0, 0, false},
  };
  for (const Case& c : cases) {
    CompositeChannel ch;
    ch.autoExposure = c.autoExposure;
    ch.exposureTime = c.exposureTime;
    ch.gain = c.gain;
    EXPECT_EQ(ch.HasExposure(), c.usable) << c.autoExposure << " " << c.exposureTime << " " << c.gain;
  }
}

}  // namespace
}  // namespace kestrix::composite
