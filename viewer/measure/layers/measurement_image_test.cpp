/*
 * Tests reading, writing and storing measurement images. The fixture structs describe an image,
 * and ImageBytes builds its bytes independently of the product's writer, so an error made alike in
 * writer and reader still shows up. The reading tests load such bytes for various versions, at
 * limits and with deliberate damage, and compare container and messages. The writing tests start
 * from live objects and go through the product's own writer and back. RecordingMessageSink
 * collects the message texts that the tests compare.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "circle_object.h"
#include "layer.h"
#include "layer_container.h"
#include "md5_digest.h"
#include "measurement_image.h"
#include "object_record.h"
#include "point_object.h"
#include "poly_object.h"
#include "rect_object.h"
#include "scalebar_object.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "testing/point_record_bytes.h"
#include "text_object.h"
#include "win/guid.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;
using measure_test::PointRecordBytes;
using measure_test::PointRecordFields;
using measure_test::PutU32;

// ---- An image writer of the test's own, from the byte layout.

const char* const kGuids[23] = {
    nullptr,
    "{A5A25390-C89A-4756-A9CE-03A8F42B2E6A}", "{26263E8A-F615-4F65-8768-C7D7DA92E908}",
    "{DC6D964B-6E6C-450C-88B6-A93C52442948}", "{10A469D3-3742-4739-956A-0E2D8A5553BA}",
    "{2EA102E1-6BCF-4FAE-90A7-7208805EADE6}", "{191A6C78-EA07-4FEA-9B79-B63D9B097990}",
    "{DF762651-9B6E-44C8-A79B-86AA8B9070B2}", "{874F227C-B2B4-4B30-8CB6-BCCC35B73436}",
    "{42EF2147-9322-47C3-8CAF-3CE4E2B8A49E}", "{A3601C06-86DA-4057-B0E1-BD6465FC6AB6}",
    "{B5B72D78-EFCB-47EF-906D-0BE7E95194B5}", "{89501F7B-954E-4DB5-8E54-C404083800BA}",
    "{ED884ABD-5B65-4B3F-A5A7-E2CFA0EB8141}", "{0FEF1BE0-1295-41F7-9CC4-3DB19AD301AA}",
    "{B026CA70-2B05-4D06-8952-6571FBA2771C}", "{6153AA44-4835-4A40-9293-8707409E7DC6}",
    "{3C571422-04C9-47A3-BE02-7D70FE79E473}", "{AA633A7D-96C5-4E44-BF47-DFB6FDC28244}",
    "{431030FF-6846-48CE-83DE-C420F6661988}", "{25190959-DD05-4487-AEDC-F025F9B6A48F}",
    "{849FDD05-2A73-4886-BE91-855AA276F57A}", "{6008003E-DA21-4EAF-9DCC-39B7999DF0F1}",
};

// ImageFixture registers this key as a preset; a combination that uses it keeps its type key when
// loaded.
constexpr char kPreset[] = "c0ffee00-0000-4000-8000-000000000001";

void PutU8(std::string& out, int v) { out.push_back(char(uint8_t(v))); }
// Two bytes a unit, low byte first, without a length or a terminator.
void PutUnits(std::string& out, const std::u16string& text) {
  for (const char16_t u : text) {
    out.push_back(char(uint8_t(u)));
    out.push_back(char(uint8_t(u >> 8)));
  }
}

// One combination as it is to be stored. Member indices are written unchecked, so a test can name
// an object that does not exist.
struct FixtureCombination {
  std::vector<int32_t> members;
  std::string key;
  std::u16string name;
  std::vector<std::string> labelKeys;
  uint32_t colour = 0x00112233;
};

// One layer block. The records are finished bytes and must be built for the same version as the
// image around them.
struct FixtureLayer {
  std::string ansiName;      // versions 1 and 2
  std::u16string name;       // versions 3 and later
  uint32_t visible = 1;
  std::vector<std::string> records;
  std::vector<FixtureCombination> combinations;
};

// A whole image, with defaults that differ from zero so that a field the loader fails to read
// stands out.
struct FixtureImage {
  int version = kLatestImageVersion;
  int32_t current = 0;
  uint32_t reserved = 0xA5A5A5A5;
  double resolution = 2500.0;
  std::u16string calibration;  // version 22
  std::optional<int> calibrationLength;  // the length byte when not the name's
  std::vector<FixtureLayer> layers;
};

// Writes the fields the version has and leaves out the rest: the name from 10, the label fields
// from 20, the colour from 21.
std::string CombinationBytes(int version, const FixtureCombination& c) {
  std::string out;
  PutU32(out, uint32_t(c.members.size()));
  for (const int32_t m : c.members) PutU32(out, uint32_t(m));
  PutU8(out, int(c.key.size()));
  out += c.key;
  if (version >= 10) {
    PutU8(out, int(c.name.size()));
    PutUnits(out, c.name);
  }
  if (version >= 20) {
    // Member labels on and an offset of (-3, 4) for each combination; the negative value checks
    // that the sign survives.
    PutU8(out, 1);
    PutU32(out, uint32_t(-3));
    PutU32(out, 4);
    PutU8(out, int(c.labelKeys.size()));
    for (const std::string& k : c.labelKeys) {
      PutU8(out, int(k.size()));
      out += k;
    }
  }
  if (version >= 21) PutU32(out, c.colour);
  return out;
}

// Builds the body first, because the length in front of it and the digest in front of that depend
// on it.
std::string ImageBytes(const FixtureImage& image) {
  const int v = image.version;
  std::string body;
  PutU32(body, uint32_t(image.layers.size()));
  PutU32(body, uint32_t(image.current));
  PutU32(body, image.reserved);
  if (v >= 5) {
    uint64_t bits;
    std::memcpy(&bits, &image.resolution, 8);
    // The double is written as two 32-bit halves, the low one first, which equals one
    // little-endian 64-bit value.
    PutU32(body, uint32_t(bits));
    PutU32(body, uint32_t(bits >> 32));
  }
  if (v >= 22) {
    // The terminator is part of the stored name and of its count, so an empty name is stored as
    // count 1 and one zero unit.
    std::u16string units = image.calibration + u'\0';
    PutU8(body, image.calibrationLength.value_or(int(units.size())));
    PutUnits(body, units);
  }
  for (const FixtureLayer& layer : image.layers) {
    PutU32(body, uint32_t(layer.records.size()));
    PutU32(body, layer.visible);
    if (v <= 2) {
      std::string field = layer.ansiName;
      // Pads a short name with zeros to the fixed 64-byte field and would cut a longer one.
      field.resize(64, '\0');
      body += field;
      // Filled with a visible letter instead of zeros, so a reader that fails to skip these bytes
      // runs into nonsense.
      if (v == 1) body += std::string(212, 'R');
    } else {
      // 64 units make the 128-byte name field used from version 3 on.
      std::u16string field = layer.name;
      field.resize(64, u'\0');
      PutUnits(body, field);
    }
    for (const std::string& r : layer.records) body += r;
    if (v >= 9) {
      PutU32(body, uint32_t(layer.combinations.size()));
      for (const FixtureCombination& c : layer.combinations) body += CombinationBytes(v, c);
    }
  }
  std::string tail;
  // The length counts the 36 header bytes as well as the body. It is the first part of the
  // digested bytes, which is why it goes into the tail and not into the header string.
  PutU32(tail, uint32_t(36 + body.size()));
  tail += body;
  const Md5Digest digest = md5_of(tail);
  std::string out(16, '\0');
  win::WriteGuid(*win::GuidFromString(kGuids[v]), reinterpret_cast<uint8_t*>(out.data()));
  out.append(reinterpret_cast<const char*>(digest.data()), 16);
  return out + tail;
}

// The record of a point at x, y, without label keys. In this namespace the function hides the
// class of the same name, so the tests write kestrix::Point for the class.
std::string Point(int version, int x, int y) {
  PointRecordFields f;
  f.left = f.right = x;
  f.top = f.bottom = y;
  f.keys.clear();
  return PointRecordBytes(version, f);
}

// The digest over offset 32 on, after a change made to the image.
void Redigest(std::string& image) {
  // Needed wherever a test wants to get past the digest check to the checks behind it; without it
  // the load would stop at the digest.
  const Md5Digest digest = md5_of(std::string_view(image).substr(32));
  std::memcpy(image.data() + 16, digest.data(), 16);
}

bool Load(CLayerContainer& c, const std::string& bytes) {
  return c.LoadFromBuffer(measure_test::AsSpan(bytes));
}

class ImageFixture : public MeasureFixture {
 public:
  // Registers one preset and no calculation for it, so the name item is the one label key the
  // loader accepts.
  ImageFixture() {
    state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{{kPreset, QStringLiteral("Pair"), {0, 0}, {}, true}};
  }
  // The top left corners in stored order, a short way to compare both the number and the order of
  // the objects.
  std::vector<QPoint> Positions(int layer) const {
    std::vector<QPoint> out;
    for (const auto& o : container->layers[size_t(layer)]->objects) out.push_back({o->bounds.left, o->bounds.top});
    return out;
  }
};

// The versions sit on both sides of the format changes: UTF-16 names at 3, resolution at 5,
// combinations at 9, their names at 10, label fields at 20, colour at 21 and the calibration name
// at 22. The same content goes into each, and the expectations depend on the version alone.
TEST(MeasurementImageFixtures, EveryVersionReadsItsLayersNamesCombinationsAndResolution) {
  for (const int version : {1, 2, 3, 4, 5, 9, 10, 20, 21, 22}) {
    SCOPED_TRACE(version);
    FixtureImage image;
    image.version = version;
    image.current = 1;
    image.calibration = u"x10";
    FixtureLayer first;
    first.ansiName = "Grains";
    first.name = u"Grains";
    first.records = {Point(version, 1, 2), Point(version, 3, 4), Point(version, 5, 6)};
    // Members 0 and 2 leave out the middle object, so a reader that took the objects in sequence
    // instead of by index would fail. Of the two label keys, "unknown" belongs to no calculation.
    first.combinations = {{{0, 2}, kPreset, u"Span", {"name", "unknown"}}};
    FixtureLayer second;
    second.ansiName = "Pores";
    second.name = u"Pores";
    second.visible = 0;
    second.records = {Point(version, 7, 8)};
    image.layers = {first, second};

    ImageFixture f;
    // A value the images do not hold, so it can be seen whether the load replaced or kept it.
    f.container->resolution = 77;
    RecordingMessageSink sink;
    ASSERT_TRUE(Load(*f.container, ImageBytes(image))) << sink.texts.join(" | ").toStdString();
    EXPECT_TRUE(sink.texts.isEmpty());
    ASSERT_EQ(f.container->layers.size(), 2u);
    EXPECT_EQ(f.container->layers[0]->name, QStringLiteral("Grains"));
    EXPECT_EQ(f.container->layers[1]->name, QStringLiteral("Pores"));
    EXPECT_EQ(f.container->layers[1]->bVisible, 0u);
    EXPECT_EQ(f.container->currentIndex, 1);
    // The pointer and the index are stored separately, so both are checked.
    EXPECT_EQ(f.container->currentLayer, f.container->layers[1].get());
    EXPECT_EQ(f.container->reserved, 0xA5A5A5A5u);
    EXPECT_EQ(f.Positions(0), (std::vector<QPoint>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(f.Positions(1), (std::vector<QPoint>{{7, 8}}));
    EXPECT_TRUE(f.container->layers[0]->objects[0]->bComplete);
    EXPECT_EQ(f.container->resolution, version >= 5 ? 2500.0 : 77.0) << "older images keep the resolution";
    EXPECT_EQ(f.container->calibrationName, version >= 22 ? QStringLiteral("x10") : QString());
    const auto& combinations = f.container->layers[0]->combinations;
    ASSERT_EQ(combinations.size(), version >= 9 ? 1u : 0u);
    if (version < 9) continue;
    const CCombination& c = combinations[0];
    EXPECT_EQ(c.members.size(), 2u);
    EXPECT_EQ(c.members[1], static_cast<IPropertyObject*>(f.container->layers[0]->objects[2].get()));
    EXPECT_EQ(c.typeKey, kPreset);
    EXPECT_EQ(c.name, version >= 10 ? QStringLiteral("Span") : QString());
    EXPECT_EQ(c.labelKeys, version >= 20 ? std::vector<std::string>{"name"} : std::vector<std::string>{})
        << "unknown label keys are dropped";
    EXPECT_EQ(c.labelOffset, version >= 20 ? QPoint(-3, 4) : QPoint());
    // Before version 21 the colour comes from the settings instead of the image.
    EXPECT_EQ(c.labelColor, version >= 21 ? 0x00112233u : f.state.defaults.Label_Color);
  }
}

// Reuses one container for several loads, so each successful load also has to replace what the one
// before it left.
TEST(MeasurementImageFixtures, NamesLengthsAndIndicesAtTheirLimits) {
  ImageFixture f;
  RecordingMessageSink sink;
  // Version 1: a CP1252 name, then 212 skipped bytes.
  FixtureImage v1;
  v1.version = 1;
  FixtureLayer cp;
  // The literal is split because a hex escape takes in all hex digits that follow, and f and e
  // would count as such.
  cp.ansiName = "K\xE4" "fer";
  cp.records = {Point(1, 9, 9)};
  v1.layers = {cp};
  ASSERT_TRUE(Load(*f.container, ImageBytes(v1)));
  EXPECT_EQ(f.container->layers[0]->name, QString::fromUtf8("K\xC3\xA4" "fer"));
  EXPECT_EQ(f.Positions(0), std::vector<QPoint>{QPoint(9, 9)});

  // An empty calibration name (its NUL only) and a long one cut to 31.
  FixtureImage empty;
  empty.layers = {FixtureLayer{{}, u"A", 1, {Point(22, 1, 1)}, {}}};
  ASSERT_TRUE(Load(*f.container, ImageBytes(empty)));
  EXPECT_TRUE(f.container->calibrationName.isEmpty());
  EXPECT_EQ(f.container->layers.size(), 1u);
  FixtureImage longName = empty;
  // 40 units and the terminator are stored as a count of 41; 31 are kept. If the reader consumed
  // just those it kept, the layer count would be read from the middle of the name.
  longName.calibration = std::u16string(40, u'c');
  ASSERT_TRUE(Load(*f.container, ImageBytes(longName)));
  EXPECT_EQ(f.container->calibrationName, QString(31, QLatin1Char('c')));
  EXPECT_EQ(f.container->layers.size(), 1u) << "the stored units are skipped whole";

  // A current index of -2 clears.
  FixtureImage bad = empty;
  // -1 stands for no current layer and is valid; -2 is the first value below it. The check lies
  // behind the digest, so the old layers are already gone when it fails.
  bad.current = -2;
  EXPECT_FALSE(Load(*f.container, ImageBytes(bad)));
  EXPECT_TRUE(f.container->layers.empty());
  EXPECT_EQ(sink.texts.value(0), xlate_qstring("ids_errordata"));

  // An unknown member index drops that combination only.
  sink.texts.clear();
  FixtureImage combos = empty;
  combos.layers[0].records = {Point(22, 1, 1), Point(22, 2, 2)};
  // Two objects allow the indices 0 and 1, so 5 fails. The good combination comes second to show
  // that reading continues at the right byte.
  combos.layers[0].combinations = {{{0, 5}, kPreset, u"Lost", {}}, {{0, 1}, kPreset, u"Kept", {}}};
  ASSERT_TRUE(Load(*f.container, ImageBytes(combos)));
  // One message for the dropped combination, although the load as a whole succeeds.
  EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_errorfile")});
  ASSERT_EQ(f.container->layers[0]->combinations.size(), 1u);
  EXPECT_EQ(f.container->layers[0]->combinations[0].name, QStringLiteral("Kept"));
  EXPECT_EQ(f.container->layers[0]->objects.size(), 2u);
}

// Separates the two phases of a load: damage found in the header leaves the old layers, damage
// found in the body clears them.
TEST(MeasurementImageFailures, ChecksBeforeReadingLeaveTheContainerAndLaterOnesClearIt) {
  FixtureImage image;
  image.layers = {FixtureLayer{{}, u"A", 1, {Point(22, 1, 1), Point(22, 2, 2)}, {}}};
  const std::string good = ImageBytes(image);

  // Every byte from the length field on is covered by the digest.
  ImageFixture f;
  ASSERT_TRUE(Load(*f.container, good));
  // Compared by address below, which tells an untouched layer from one that was read again with
  // the same content.
  const CLayer* loaded = f.container->layers[0].get();
  // Samples every seventh byte and flips one bit. The digest is not renewed, so a change has to be
  // noticed either there or, within the length field, by the length check.
  for (size_t at = 32; at < good.size(); at += 7) {
    std::string changed = good;
    changed[at] = char(changed[at] ^ 0x20);
    RecordingMessageSink sink;
    EXPECT_FALSE(Load(*f.container, changed)) << at;
    EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_errordata")}) << at;
    ASSERT_EQ(f.container->layers.size(), 1u) << at;
    EXPECT_EQ(f.container->layers[0].get(), loaded) << "untouched, " << at;
  }
  // One kind of damage, with the messages expected in order and whether the old layers are gone
  // afterwards.
  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
    QStringList messages;
    bool cleared;
  };
  const QString data = xlate_qstring("ids_errordata"), file = xlate_qstring("ids_errorfile");
  const std::vector<Case> cases = {
      {"unknown GUID", [](std::string& s) { s[3] = char(s[3] ^ 1); }, {file}, false},
      {"length beyond the buffer", [](std::string& s) { s.resize(s.size() - 4); }, {data}, false},
      {"length below the header",
       [](std::string& s) {
         // A length of 20, below the 36 header bytes. The digest may stay stale, because the
         // length is checked first.
         s[32] = 20;
         s[33] = s[34] = s[35] = 0;
       },
       {data}, false},
      {"shorter than a GUID", [](std::string& s) { s.resize(10); }, {file}, false},
      {"layer count beyond the bytes",
       [](std::string& s) {
         // With the high byte still 0 the layer count becomes 0x00FFFFFF, about 16.7 million, far
         // more than the bytes left can hold.
         s[36] = char(0xFF);
         s[37] = char(0xFF);
         s[38] = char(0xFF);
         Redigest(s);
       },
       {data}, true},
      {"object count beyond the bytes",
       [](std::string& s) {
         // Header 36, three words of 4, resolution 8, name length 1 and terminator 2 put the
         // object count at 59. Setting its high byte to 0x7F turns 2 into 0x7F000002.
         const size_t count = 36 + 4 + 4 + 4 + 8 + 1 + 2;
         s[count + 3] = 0x7F;
         Redigest(s);
       },
       {file, data}, true},
      {"a record that yields no object",
       [](std::string& s) {
         // The record starts at 59 + 8 + 128 = 195, behind the two layer words and the name. Its
         // kind follows the 4-byte size, at 199. Two messages are expected: the layer reports the
         // bad record, then the container reports the failed load.
         const size_t kind = 36 + 4 + 4 + 4 + 8 + 1 + 2 + 8 + 128 + 4;
         s[kind] = 99;
         Redigest(s);
       },
       {file, data}, true},
  };
  for (const Case& c : cases) {
    // A fresh container for each case, loaded with the good image first, so there is something to
    // keep or to clear.
    ImageFixture g;
    ASSERT_TRUE(Load(*g.container, good));
    std::string bytes = good;
    c.change(bytes);
    RecordingMessageSink sink;
    EXPECT_FALSE(Load(*g.container, bytes)) << c.name;
    EXPECT_EQ(sink.texts, c.messages) << c.name;
    EXPECT_EQ(g.container->layers.size(), c.cleared ? 0u : 1u) << c.name;
    if (c.cleared) {
      EXPECT_EQ(g.container->currentLayer, nullptr) << c.name;
    }
  }
  // A buffer holding more than the image reads the image only.
  ImageFixture h;
  // The digest covers the stored length and not the buffer, so 16 extra bytes do no harm.
  EXPECT_TRUE(Load(*h.container, good + std::string(16, 'x')));
}

// Fills a container with objects of every kind the record factory knows.
void FillEveryKind(ImageFixture& f) {
  f.Add<kestrix::Point>(QPoint(10, 10));
  // Both subtypes are written, since a record that goes wrong for one of them would spoil the
  // image.
  for (const uint32_t subtype : {0u, 1u}) {
    auto r = std::make_unique<Rect>(f.state, subtype, QPoint(20, 20));
    r->bounds = {20, 20, 60, 50};
    f.layer->AddObject(std::move(r));
  }
  f.Add<Text>();
  f.Add<Scalebar>(QPoint(100, 100));
  for (uint32_t subtype = 0; subtype <= 8; ++subtype) {
    auto c = std::make_unique<Circle>(f.state, QPoint(50, 50), subtype);
    // Each subtype is offered the same three further points, however many it takes.
    for (const QPoint p : {QPoint(70, 50), QPoint(50, 80), QPoint(60, 60)}) c->AddPoint(p, 0);
    f.layer->AddObject(std::move(c));
  }
  // The poly class serves several object kinds; these are their numbers.
  for (const int kind : {5, 6, 16, 17, 19, 22, 26, 29, 30}) {
    auto p = std::make_unique<Poly>(f.state, kind, QPoint(10, 10), 0);
    for (const QPoint q : {QPoint(40, 10), QPoint(40, 40), QPoint(15, 45)}) p->AddPoint(q, 0);
    f.layer->AddObject(std::move(p));
  }
}

// Checks the size against a sum worked out by hand, then writes, loads and writes again. Equal
// bytes at the end show that nothing stored was lost or changed on the way.
TEST(MeasurementImageWriting, SizeMatchesTheBytesAndTheImageRoundTrips) {
  ImageFixture f;
  f.container->resolution = 1234.5;
  f.container->calibrationName = QStringLiteral("x40 oil");
  f.container->reserved = 7;
  FillEveryKind(f);
  CLayer* second = f.container->AddLayer(QStringLiteral("Second"));
  second->AddObject(std::make_unique<kestrix::Point>(f.state, QPoint(3, 3)));
  second->AddObject(std::make_unique<kestrix::Point>(f.state, QPoint(4, 4)));
  CCombination pair;
  pair.typeKey = kPreset;
  pair.name = QString(300, QLatin1Char('n'));  // cut to 255 in the image
  pair.labelKeys = {"name"};
  pair.members = {second->objects[0].get(), second->objects[1].get()};
  second->combinations.push_back(pair);

  // 59 fixed bytes and 7 units for "x40 oil" make 73.
  uint32_t expected = 59 + 2 * 7;
  for (const auto& layer : f.container->layers) {
    // Both layers count the 4 bytes of the combination count, although the first has no
    // combinations.
    expected += 136 + 4;
    for (const auto& o : layer->objects) expected += o->GetRecordSize();
  }
  // The single combination: fixed part 20, two member indices 8, key 36, name 510 after the cut,
  // label key 5, together 579.
  expected += 20 + 4 * 2 + uint32_t(sizeof kPreset - 1) + 2 * 255 + (1 + 4);
  EXPECT_EQ(f.container->GetSerializedSize(), expected);
  // The fill byte makes a tail that was not written visible; the last four bytes are the
  // combination's label colour.
  std::vector<uint8_t> bytes(expected, 0xCD);
  ASSERT_TRUE(f.container->Serialize(bytes.data()));
  EXPECT_EQ(std::find(bytes.end() - 4, bytes.end(), 0xCD), bytes.end()) << "no byte left unwritten at the end";
  // The length field must agree with the computed size, or the loader would cut the image
  // elsewhere.
  EXPECT_EQ(uint32_t(bytes[32] | bytes[33] << 8 | bytes[34] << 16 | bytes[35] << 24), expected);
  EXPECT_FALSE(f.container->Serialize(nullptr));

  ImageFixture g;
  RecordingMessageSink sink;
  ASSERT_TRUE(g.container->LoadFromBuffer(bytes)) << sink.texts.join(" | ").toStdString();
  EXPECT_EQ(g.container->layers.size(), 2u);
  EXPECT_EQ(g.container->layers[0]->objects.size(), f.container->layers[0]->objects.size());
  EXPECT_EQ(g.container->calibrationName, QStringLiteral("x40 oil"));
  EXPECT_EQ(g.container->resolution, 1234.5);
  ASSERT_EQ(g.container->layers[1]->combinations.size(), 1u);
  EXPECT_EQ(g.container->layers[1]->combinations[0].name, QString(255, QLatin1Char('n')));
  // Written from the loaded copy. The comparison includes the digest, and it works because the
  // name was already cut to 255 by the first write.
  std::vector<uint8_t> again(g.container->GetSerializedSize());
  ASSERT_TRUE(g.container->Serialize(again.data()));
  EXPECT_EQ(again, bytes) << "byte for byte";

  // Without layers: calibration and reserved word only.
  const std::vector<uint8_t> bare = f.container->SerializeToVector(false);
  // The size is again 59 + 14 = 73, now with a layer count of 0 and a current index of -1 in the
  // image.
  EXPECT_EQ(bare.size(), 59u + 14);
  ImageFixture h;
  ASSERT_TRUE(h.container->LoadFromBuffer(bare));
  EXPECT_TRUE(h.container->layers.empty());
  EXPECT_EQ(h.container->currentIndex, -1);
  EXPECT_EQ(h.container->reserved, 7u);
  EXPECT_EQ(h.container->calibrationName, QStringLiteral("x40 oil"));
}

// Provokes failed writes in two ways and checks that the earlier file can still be read.
TEST(MeasurementImageFiles, ExportKeepsTheOldFileWhenTheWriteFails) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ImageFixture f;
  f.Add<kestrix::Point>(QPoint(5, 6));
  const QString path = dir.filePath(QStringLiteral("m.msm"));
  ASSERT_TRUE(f.container->WriteImageFile(path));
  ImageFixture g;
  ASSERT_TRUE(g.container->LoadFromFile(path));
  EXPECT_EQ(g.Positions(0), std::vector<QPoint>{QPoint(5, 6)});

  // A folder that cannot be written: the old file stays, the error names the path.
  f.Add<kestrix::Point>(QPoint(7, 8));
  // Read and search permission without write permission: the existing file stays readable, but no
  // temporary file can be created beside it.
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
  RecordingMessageSink sink;
  const bool written = f.container->WriteImageFile(path);
  // Restored before the first assertion, so that a failing test still leaves a folder the
  // temporary directory can remove.
  chmod(QFile::encodeName(dir.path()).constData(), 0700);
  // Root is not held back by the permission bits, so the write succeeds there and the checks would
  // not apply.
  if (geteuid() != 0) {
    EXPECT_FALSE(written);
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].startsWith(xlate_qstring("ids_erropenfile")));
    EXPECT_TRUE(sink.texts[0].contains(QStringLiteral("m.msm")));
    ImageFixture h;
    ASSERT_TRUE(h.container->LoadFromFile(path));
    // The container holds two points by now; finding one proves that the file is still the first
    // export.
    EXPECT_EQ(h.container->layers[0]->objects.size(), 1u) << "the old file";
  }
  // A path inside a missing folder fails the same way, as root too.
  sink.texts.clear();
  EXPECT_FALSE(f.container->WriteImageFile(dir.filePath(QStringLiteral("none/m.msm"))));
  EXPECT_EQ(sink.texts.size(), 1);
  // Lists the files left in the folder, so an abandoned temporary file would show up next to the
  // export.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("m.msm")}) << "no temporary left";
  // A truncated file is refused.
  QFile cut(dir.filePath(QStringLiteral("cut.msm")));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // 20 bytes are fewer than the 36 of the header, so the load ends before a length is read.
  cut.write(QByteArray(20, 'x'));
  cut.close();
  sink.texts.clear();
  EXPECT_FALSE(g.container->LoadFromFile(cut.fileName()));
  EXPECT_EQ(sink.texts, QStringList{xlate_qstring("ids_errordata")});
}

}  // namespace
}  // namespace kestrix
