/*
 * Checks the preset blob, its file and profile wrappers, and the saving and applying of presets
 * against a scene. BlobWriter lays blobs out without calling the writer under test, so a mistake
 * made alike in the tested reader and writer still shows. KidneyBlob and KidneyPresets give the
 * same two presets as bytes and as structs for a chosen version, and the tests compare one with
 * the other. Tests that shorten a blob or plant a false count seal it afterwards, so that the
 * digest matches and the parser itself is reached.
 */
#include "composite_presets.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "md5_digest.h"

namespace kestrix::composite {
namespace {

// The format identifiers in their stored byte order, by version 1, 2, 3.
const std::array<std::array<uint8_t, 16>, 3> kGuidBytes = {{
    {0x24, 0x88, 0x2E, 0x52, 0x42, 0x28, 0x63, 0x4A, 0xB2, 0x19, 0x95, 0x16, 0x07, 0x88, 0x5D, 0xF9},
    {0x50, 0xAD, 0xDB, 0x63, 0xA3, 0xE8, 0xBB, 0x47, 0x9C, 0x49, 0xC7, 0xE1, 0xAC, 0x68, 0x87, 0x70},
    {0x9C, 0xAF, 0x1A, 0xB6, 0x7D, 0xEE, 0x46, 0x4C, 0xAB, 0x56, 0x85, 0x88, 0x79, 0x57, 0x90, 0xB2},
}};

// A writer of the stored form of its own, byte by byte from the layout tables, for any
// version; names are ASCII or given as UTF-16 units.
class BlobWriter {
 public:
  // Starts with the GUID and 16 zero bytes where the digest goes, so the next byte written is at
  // offset 32, the first one the digest covers.
  explicit BlobWriter(int version) : version_(version) {
    bytes_.assign(kGuidBytes[size_t(version - 1)].begin(), kGuidBytes[size_t(version - 1)].end());
    bytes_.resize(32, 0);
  }
  BlobWriter& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  // Takes UTF-16 units as they are, so no text conversion takes part in building the expected
  // bytes.
  BlobWriter& Units(const std::u16string& text) {
    U32(uint32_t(text.size()));
    for (char16_t u : text) {
      bytes_.push_back(uint8_t(u));
      bytes_.push_back(uint8_t(u >> 8));
    }
    return *this;
  }
  // Writes only the channel count, not the channels: the caller follows with that many Channel
  // calls, or leaves them out to get a count that promises too much.
  BlobWriter& Preset(const std::u16string& name, std::array<int32_t, 5> values, uint32_t channels) {
    Units(name);
    for (int32_t v : values) U32(uint32_t(v));
    return U32(channels);
  }
  // The version's channel: the first 7 (version 1) or all 10 fields, then (3) the dye.
  BlobWriter& Channel(std::array<int32_t, 10> fields, const std::u16string& dye) {
    for (size_t i = 0; i < (version_ == 1 ? 7u : 10u); ++i) U32(uint32_t(fields[i]));
    if (version_ == 3) Units(dye);
    return *this;
  }
  // The bytes with the digest of offset 32 on.
  std::vector<uint8_t> Sealed() const {
    std::vector<uint8_t> out = bytes_;
    Seal(out);
    return out;
  }
  // Static so that a blob cut short by a test can be sealed again. Needs at least 32 bytes, since
  // the length subtraction would wrap below that.
  static void Seal(std::vector<uint8_t>& blob) {
    const Md5Digest d = md5_of(std::string_view(reinterpret_cast<const char*>(blob.data()) + 32, blob.size() - 32));
    std::copy(d.begin(), d.end(), blob.begin() + 16);
  }

 private:
  int version_;
  std::vector<uint8_t> bytes_;
};

std::vector<CompositePreset> Read(const std::vector<uint8_t>& blob) {
  return ReadCompositePresets(blob.data(), blob.size());
}

// Two presets: "Kidney" of two channels and "R&D" of one, in the given version.
std::vector<uint8_t> KidneyBlob(int version) {
  BlobWriter w(version);
  w.U32(2);
  w.Preset(u"Kidney", {55, 60, 45, 2, -3}, 2);
  w.Channel({0x0000FF, 40, 50, 60, 1, -1, 0, 0, 20000, 4}, u"Alexa 594");
  w.Channel({0xFFFFFF, 50, 55, 50, 0, 0, 1, 1, 0, 0}, u"");
  w.Preset(u"R&D", {50, 50, 50, 0, 0}, 1);
  // The last letter is one UTF-16 unit, so the stored length is 6, while the UTF-8 text in
  // KidneyPresets has 7 bytes. A length counted in bytes would show up here.
  w.Channel({0x00FF00, 70, 30, 50, -2, 5, 0, 0, 1500, 2}, u"FITC \u00E9");
  return w.Sealed();
}

// What a reader should return for KidneyBlob(version): exposure fields are 0 before version 2 and
// dye names empty before version 3, although the arguments given to the blob writer are the same
// for all three.
std::vector<CompositePreset> KidneyPresets(int version) {
  const bool exposure = version >= 2, dyes = version == 3;
  std::vector<CompositePreset> p(2);
  p[0].name = "Kidney";
  p[0].brightness = 55, p[0].contrast = 60, p[0].gamma = 45, p[0].offsetX = 2, p[0].offsetY = -3;
  p[0].channels = {{0x0000FF, 40, 50, 60, 1, -1, 0, 0, exposure ? 20000 : 0, exposure ? 4 : 0,
                    dyes ? "Alexa 594" : ""},
                   {0xFFFFFF, 50, 55, 50, 0, 0, 1, exposure ? 1 : 0, 0, 0, ""}};
  // The global values stay at their defaults, which equal the 50, 50, 50, 0, 0 in the blob only
  // while kNeutralTone is 50.
  p[1].name = "R&D";
  p[1].channels = {{0x00FF00, 70, 30, 50, -2, 5, 0, 0, exposure ? 1500 : 0, exposure ? 2 : 0,
                    dyes ? "FITC \xC3\xA9" : ""}};
  return p;
}

TEST(CompositePresetBlob, ReadsEveryVersion) {
  for (int version : {1, 2, 3}) EXPECT_EQ(Read(KidneyBlob(version)), KidneyPresets(version)) << version;
}

TEST(CompositePresetBlob, WritesVersionThree) {
  // Compares whole blobs, so field order, lengths, GUID and digest must all agree with the
  // separately built bytes.
  EXPECT_EQ(WriteCompositePresets(KidneyPresets(3)), KidneyBlob(3));
  // Presets as version 1 gives them survive being stored as version 3: the zero exposures and
  // empty dye names are written out and read back.
  EXPECT_EQ(Read(WriteCompositePresets(KidneyPresets(1))), KidneyPresets(1));
  // An empty list: the identifier, the digest of the count and the count 0.
  const std::vector<uint8_t> empty = WriteCompositePresets({});
  ASSERT_EQ(empty.size(), 36u);
  EXPECT_EQ(empty, BlobWriter(3).U32(0).Sealed());
  EXPECT_TRUE(Read(empty).empty());
}

TEST(CompositePresetBlob, ForeignOrDamagedBlobsReadAsNone) {
  const std::vector<uint8_t> good = KidneyBlob(3);
  struct Case {
    const char* what;
    std::vector<uint8_t> blob;
  };
  std::vector<uint8_t> guid = good, digest = good, body = good;
  // The digest does not cover the GUID, so only the format lookup can refuse this one.
  guid[3] ^= 0x01;
  // Offset 20 lies within the digest, at offsets 16 to 31.
  digest[20] ^= 0x80;
  // Offset 40 is the first letter of "Kidney", after the count at 32 and the name length at 36.
  // The body would still parse, so only the digest gives the change away.
  body[40] ^= 0x02;
  const Case cases[] = {
      {"another identifier", guid},
      {"a wrong digest", digest},
      {"a changed body", body},
      {"35 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 35)},
      {"nothing", {}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Read(c.blob).empty()) << c.what;
  // The length alone would pass the size check, so this reaches the test for a null pointer.
  EXPECT_TRUE(ReadCompositePresets(nullptr, 100).empty());
}

// Counts and lengths come from outside: what they promise beyond the bytes ends the
// reading there, and only presets read completely are kept.
TEST(CompositePresetBlob, CountsThatCannotFitEndTheReading) {
  // The two presets take 30 and 76 bytes. The third read finds nothing left and ends the loop,
  // however large the count is.
  BlobWriter huge(3);
  huge.U32(4294967295u);
  huge.Preset(u"A", {50, 50, 50, 0, 0}, 0);
  huge.Preset(u"B", {50, 50, 50, 0, 0}, 1).Channel({1, 2, 3, 4, 5, 6, 0, 0, 0, 0}, u"x");
  const std::vector<CompositePreset> two = Read(huge.Sealed());
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].name, "B");
  EXPECT_EQ(two[1].channels[0].dyeName, "x");

  // The second preset claims 0x10000000 channels of 40 bytes each with no bytes left. It is
  // refused before its channels are allocated, and the first preset stays.
  BlobWriter channels(2);
  channels.U32(2).Preset(u"A", {50, 50, 50, 0, 0}, 0).Preset(u"B", {50, 50, 50, 0, 0}, 0x10000000);
  EXPECT_EQ(Read(channels.Sealed()).size(), 1u);
  // A name of 0x7FFFFFFF units with 4 bytes left, where at most 2 units fit.
  BlobWriter name(3);
  name.U32(1).U32(0x7FFFFFFF).U32(0);
  EXPECT_TRUE(Read(name.Sealed()).empty());

  // Cut anywhere inside the second preset: the first alone.
  const std::vector<uint8_t> full = KidneyBlob(3);
  // The header and first preset are the same in both blobs, so this size is also the offset at
  // which the second preset starts: 182 of 272 bytes.
  const size_t first = WriteCompositePresets({KidneyPresets(3)[0]}).size();
  for (size_t cut = first; cut < full.size(); cut += 7) {
    std::vector<uint8_t> part(full.begin(), full.begin() + long(cut));
    // Without a new digest each shortened blob would be refused as a whole, and the test would say
    // nothing about partial reading.
    BlobWriter::Seal(part);
    const std::vector<CompositePreset> read = Read(part);
    ASSERT_EQ(read.size(), 1u) << cut;
    EXPECT_EQ(read[0], KidneyPresets(3)[0]);
  }
}

TEST(CompositePresetFiles, ImportsAtMostThirtyTwo) {
  std::vector<CompositePreset> forty(40);
  for (size_t i = 0; i < forty.size(); ++i) forty[i].name = "P" + std::to_string(i);
  const std::vector<CompositePreset> imported = ImportCompositePresets(WriteCompositePresets(forty));
  ASSERT_EQ(imported.size(), 32u);
  // Names run from P0, so P31 as the last shows that the first 32 were kept, in order.
  EXPECT_EQ(imported.back().name, "P31");
  // Exactly 32 bytes is the largest size that the import refuses by itself.
  EXPECT_TRUE(ImportCompositePresets(std::vector<uint8_t>(32, 0)).empty());
  EXPECT_EQ(ImportCompositePresets(KidneyBlob(1)), KidneyPresets(1));
}

TEST(CompositePresetFiles, ProfileValues) {
  MemoryProfileStore profile;
  // Nothing is stored yet: the list is empty, while the exposure setting falls back to on.
  EXPECT_TRUE(LoadCompositePresets(profile).empty());
  EXPECT_TRUE(LoadApplyExposure(profile));
  ASSERT_TRUE(StoreCompositePresets(profile, KidneyPresets(3)));
  EXPECT_EQ(profile.GetProfileBinary("ColorComposite", "save"), KidneyBlob(3));
  EXPECT_EQ(LoadCompositePresets(profile), KidneyPresets(3));
  const std::vector<uint8_t> blob = KidneyBlob(3);
  // A GUID and digest without a count, the longest value that the load refuses before parsing.
  profile.WriteProfileBinary("ColorComposite", "save", std::vector<uint8_t>(blob.begin(), blob.begin() + 32));
  EXPECT_TRUE(LoadCompositePresets(profile).empty());
  StoreApplyExposure(profile, false);
  // The default of 7 shows that the 0 was really stored and is not the fallback.
  EXPECT_EQ(profile.GetProfileInt("ColorComposite", "expo", 7), 0);
  EXPECT_FALSE(LoadApplyExposure(profile));
}

// Gives every channel a small picture, so that tests can tell whether applying a preset keeps or
// drops it.
CompositeChannel Channel(bool listed, bool enabled, uint32_t colour) {
  CompositeChannel c;
  c.image = std::make_shared<const Dib>(fixtures::Grey8Filled(2, 2, 9));
  c.listed = listed;
  c.enabled = enabled;
  c.colour = colour;
  return c;
}

TEST(CompositePresetScene, SavingTakesTheRenderedChannels) {
  CompositeScene scene;
  scene.tone = {60, 40, 55};
  scene.offsetX = 3;
  // The second channel is not listed and the third not enabled, so either flag alone must keep a
  // channel out. Channels 0 and 3 become entries 0 and 1.
  scene.channels = {Channel(true, true, 0x0000FF), Channel(false, true, 0x00FF00), Channel(true, false, 0xFF0000),
                    Channel(true, true, 0xFFFFFF)};
  scene.channels[3].background = true;
  scene.channels[3].tone = {45, 50, 65};
  scene.channels[3].autoExposure = 1;
  scene.channels[3].dyeName = "Hoechst";
  const CompositePreset p = PresetOfScene(scene, "two");
  EXPECT_EQ(p.name, "two");
  EXPECT_EQ(p.brightness, 60);
  EXPECT_EQ(p.contrast, 40);
  EXPECT_EQ(p.gamma, 55);
  EXPECT_EQ(p.offsetX, 3);
  ASSERT_EQ(p.channels.size(), 2u);
  EXPECT_EQ(p.channels[0].colour, 0x0000FF);
  // Compares the whole entry, which would reveal values swapped in the positional initialisation
  // of PresetOfScene.
  EXPECT_EQ(p.channels[1], (CompositePresetChannel{0xFFFFFF, 45, 50, 65, 0, 0, 1, 1, 0, 0, "Hoechst"}));
}

TEST(CompositePresetScene, WhenSavingIsAllowed) {
  CompositeScene scene;
  scene.channels = {Channel(true, true, 1)};
  // Its enabled flag is left at the default. The last case expects a refusal, which needs that
  // default to be true, since a channel that is not enabled is skipped.
  CompositeChannel awaiting;
  awaiting.awaitingCapture = true;
  awaiting.listed = true;
  struct Case {
    const char* what;
    size_t presets;
    std::vector<CompositeChannel> channels;
    bool exposureControl, allowed;
  };
  const Case cases[] = {
      {"a rendered channel", 0, {Channel(true, true, 1)}, false, true},
      {"31 presets", 31, {Channel(true, true, 1)}, false, true},
      {"32 presets", 32, {Channel(true, true, 1)}, false, false},
      {"none listed and enabled", 0, {Channel(false, true, 1), Channel(true, false, 1)}, false, false},
      {"awaiting, no exposure control", 0, {Channel(true, true, 1), awaiting}, false, true},
      {"awaiting with exposure control", 0, {Channel(true, true, 1), awaiting}, true, false},
  };
  for (const Case& c : cases) {
    // Only the number of presets matters here, so default ones will do.
    scene.channels = c.channels;
    EXPECT_EQ(CanSavePreset(std::vector<CompositePreset>(c.presets), scene, c.exposureControl), c.allowed) << c.what;
  }
}

TEST(CompositePresetScene, ImageModeNeedsOneEntryPerSource) {
  CompositeScene scene;
  // Two of the four channels are listed and enabled, as many as the preset has entries. The
  // refusal below therefore shows that all channels are counted, not just the rendered ones.
  scene.channels = {Channel(false, true, 1), Channel(true, true, 2), Channel(false, true, 3), Channel(true, true, 4)};
  const CompositePreset three = KidneyPresets(3)[0];  // two channels
  EXPECT_FALSE(PresetLoadable(three, scene, false));
  EXPECT_TRUE(PresetLoadable(three, scene, true));
  const std::vector<CompositeChannel> before = scene.channels;
  // Must return before any assignment: both a channel's colour and the global tone are checked to
  // be unchanged.
  EXPECT_FALSE(ApplyPreset(three, scene, false));
  EXPECT_EQ(scene.channels[1].colour, before[1].colour);
  EXPECT_EQ(scene.tone, ToneValues{});

  // Matching counts: every source takes its entry, listed or not.
  scene.channels.resize(2);
  ASSERT_TRUE(ApplyPreset(three, scene, false));
  EXPECT_EQ(scene.tone, (ToneValues{55, 60, 45}));
  EXPECT_EQ(scene.offsetY, -3);
  // This channel started out unlisted, so applying the preset has listed it.
  EXPECT_TRUE(scene.channels[0].listed);
  EXPECT_EQ(scene.channels[0].colour, 0x0000FFu);
  EXPECT_EQ(scene.channels[0].exposureTime, 20000u);
  EXPECT_EQ(scene.channels[0].dyeName, "Alexa 594");
  EXPECT_TRUE(scene.channels[1].background);
  EXPECT_EQ(scene.channels[1].colour, kWhite);
  // The pictures stay.
  EXPECT_TRUE(scene.channels[0].HasImage());
}

TEST(CompositePresetScene, LiveModeMakesThePresetsChannelsAwaitingCapture) {
  CompositePreset three;
  three.channels.resize(3);
  // Its colour stays 0 in the preset, so the white expected below can come only from the
  // background flag.
  three.channels[2].background = 1;
  three.channels[0].colour = -1;  // from a file: only its colour bytes count
  three.channels[1].colour = 0x00FF00;
  three.channels[1].dyeName = std::string(250, 'd');
  // One channel makes ApplyPreset append two; five make it remove two. Both must end with the
  // preset's three.
  for (size_t start : {1u, 5u}) {
    CompositeScene scene;
    // Odd channels start disabled. With five, channel 1 survives the cut and must come out
    // enabled.
    for (size_t i = 0; i < start; ++i) scene.channels.push_back(Channel(true, i % 2 == 0, 7));
    ASSERT_TRUE(ApplyPreset(three, scene, true));
    ASSERT_EQ(scene.channels.size(), 3u) << start;
    for (const CompositeChannel& c : scene.channels) {
      EXPECT_TRUE(c.awaitingCapture);
      EXPECT_FALSE(c.image) << "a captured image survived";
      EXPECT_TRUE(c.listed && c.enabled);
    }
    EXPECT_EQ(scene.channels[0].colour, kWhite);
    EXPECT_EQ(scene.channels[1].colour, 0x00FF00u);
    EXPECT_EQ(scene.channels[2].colour, kWhite);
    // 250 letters are cut to 201. They are ASCII, so the UTF-8 size equals the number of UTF-16
    // units.
    EXPECT_EQ(scene.channels[1].dyeName.size(), kMaxDyeNameCharacters);
  }
}

}  // namespace
}  // namespace kestrix::composite
