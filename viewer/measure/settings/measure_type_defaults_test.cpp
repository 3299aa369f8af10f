/*
 * Checks the measurement defaults through their whole cycle: reset to factory values, load from a
 * profile store on top of them, save, and load again. Most tests use an in-memory store that
 * remembers the kind of each value as well as its content, so both what is read and what is
 * written can be compared exactly; one test goes through a settings file instead. Loading works
 * over the values already present, so a record is reset before its first load. The last tests
 * cover the label font, the flag captions and the cursors, which need no store.
 */
#include "measure_type_defaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "log_font_qt.h"
#include "profile_store.h"
#include "profile_store_qsettings.h"
#include "screen_dpi.h"

namespace kestrix {
namespace {

// Keeps every value written, so a test sees exactly what a save stores.
class RecordingStore final : public ProfileStore {
 public:
  using Value = std::variant<int, std::string, std::vector<uint8_t>>;
  // Keyed by value name alone, without the section. Tests also fill it directly to pose as stored
  // settings.
  std::map<std::string, Value> values;  // "layerdll" only

  // The kind held in the variant counts as much as the name: a "Decimal" stored as the string "4"
  // gives the fallback here, as if it were absent.
  int GetProfileInt(std::string_view, std::string_view v, int fallback) const override {
    const auto it = values.find(std::string(v));
    return it != values.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : fallback;
  }
  std::string GetProfileString(std::string_view, std::string_view v, std::string_view fallback) const override {
    const auto it = values.find(std::string(v));
    return it != values.end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second)
                                                                                  : std::string(fallback);
  }
  // Any length is handed back as it is, so checking the size is up to the reader. The four-byte
  // POINT_labelMix case below relies on that.
  std::optional<std::vector<uint8_t>> GetProfileBinary(std::string_view, std::string_view v) const override {
    const auto it = values.find(std::string(v));
    if (it == values.end() || !std::holds_alternative<std::vector<uint8_t>>(it->second)) return std::nullopt;
    return std::get<std::vector<uint8_t>>(it->second);
  }
  bool WriteProfileInt(std::string_view s, std::string_view v, int data) override { return Put(s, v, data); }
  bool WriteProfileString(std::string_view s, std::string_view v, std::string_view data) override {
    // Copied into a string because the view does not own its characters and the map must outlive
    // the call.
    return Put(s, v, std::string(data));
  }
  bool WriteProfileBinary(std::string_view s, std::string_view v, const std::vector<uint8_t>& data) override {
    return Put(s, v, data);
  }

 private:
  // A wrong section is reported as a test failure but the value is still kept and the write still
  // succeeds, so a save runs to its end and shows every mismatch at once. Writing a name twice
  // keeps the last value, whatever its kind.
  bool Put(std::string_view section, std::string_view v, Value value) {
    EXPECT_EQ(section, "layerdll");
    values[std::string(v)] = std::move(value);
    return true;
  }
};

// Eight bytes, lowest first, the layout of the 64-bit values in the profile. 100'000'000 is
// 0x05F5E100 and becomes 00 E1 F5 05 followed by four zero bytes.
std::vector<uint8_t> Qword(uint64_t v) {
  std::vector<uint8_t> b(8);
  for (size_t i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
  return b;
}

uint64_t Bit(std::initializer_list<int> bits) {
  uint64_t v = 0;
  // The one is widened before the shift, so bit numbers above 31 would work too. Bits 2, 20 and 21
  // give 0x300004; an empty list gives 0.
  for (const int b : bits) v |= uint64_t(1) << b;
  return v;
}

class MeasureDefaultsTest : public ::testing::Test {
 protected:
  // The dpi is fixed because the expected font heights are in pixels and depend on it.
  void SetUp() override { ResetMeasureTypeDefaults(d_, QApplication::font(), 96); }
  MeasureTypeDefaults d_;
};

// Every value a save of the factory defaults stores, as the value tables give them.
TEST_F(MeasureDefaultsTest, AnEmptySectionGivesTheFactoryTables) {
  RecordingStore empty;
  // Every lookup in the empty store misses, so this load must leave the factory values as they
  // are.
  LoadMeasureTypeDefaults(empty, d_);
  RecordingStore saved;
  ASSERT_TRUE(SaveMeasureTypeDefaults(saved, d_));

  std::map<std::string, RecordingStore::Value> expected;
  // Colours are COLORREF values with red in the lowest byte, so 0x0000FF is red and 0xFF3E00
  // mostly blue.
  const auto pen = [&](const std::string& t, int colour) {
    expected[t + "_logpen.lopnStyle"] = 0;
    expected[t + "_logpen.lopnWidth.x"] = 0;
    expected[t + "_logpen.lopnColor"] = colour;
  };
  // The auxiliary pen is switched on and has style 2, while each caller below passes the same
  // colour as for the main pen.
  const auto aux = [&](const std::string& t, int colour) {
    expected[t + "_blogpenx"] = 1;
    expected[t + "_logpenx.lopnStyle"] = 2;
    expected[t + "_logpenx.lopnWidth.x"] = 0;
    expected[t + "_logpenx.lopnColor"] = colour;
  };
  const auto brush = [&](const std::string& t) {
    expected[t + "_bBrush"] = 0;
    expected[t + "_logbrush.lbColor"] = 0xC0C0C0;
  };
  // Label flags are expected as eight-byte binary, not as an int; the comparison at the end would
  // reject the same number in the other kind.
  const auto label = [&](const std::string& t, uint64_t bits) { expected[t + "_labelMix"] = Qword(bits); };
  // Only the colour of this pen is stored. Using the pen helper would also demand a style and a
  // width and fail on both.
  expected["POINT_logpen.lopnColor"] = 0xFF3E00;
  expected["POINT_len"] = 8;
  label("POINT", Bit({1}));
  pen("ANGLE", 0x00FFFF);
  expected["ANGLE_Marker"] = 0;
  label("ANGLE", Bit({8}));
  pen("ANGLE4P", 0x00FFFF);
  expected["ANGLE4P_arrow"] = 0;
  expected["ANGLE4P_Marker"] = 0;
  label("ANGLE4P", Bit({8}));
  pen("ARC", 0x00FFD2);
  label("ARC", Bit({2}));
  pen("ANNULUS", 0x00C0C0);
  brush("ANNULUS");
  label("ANNULUS", Bit({7}));
  pen("TWOCIRCLE", 0x00C026);
  brush("TWOCIRCLE");
  label("TWOCIRCLE", Bit({4}));
  pen("PROFILEDEGREE", 0x605078);
  label("PROFILEDEGREE", Bit({16}));
  pen("FLATNESSRATIO", 0x60C060);
  label("FLATNESSRATIO", Bit({18}));
  pen("CIRCLEHOLLOWNESS", 0x6078FF);
  label("CIRCLEHOLLOWNESS", Bit({17}));
  pen("POLYHOLLOWNESS", 0x5050C0);
  label("POLYHOLLOWNESS", Bit({17}));
  pen("NCR", 0xFFFF80);
  label("NCR", Bit({23}));
  pen("PARALLEL", 0xC000FF);
  aux("PARALLEL", 0xC000FF);
  label("PARALLEL", Bit({4}));
  pen("PARALLEL4", 0x800080);
  aux("PARALLEL4", 0x800080);
  label("PARALLEL4", Bit({4}));
  pen("PARALLEL3", 0x8000FF);
  label("PARALLEL3", Bit({4}));
  pen("PARALLELANY", 0x800080);
  expected["PARALLELANY_cumulative"] = 0;
  aux("PARALLELANY", 0x800080);
  label("PARALLELANY", Bit({20, 21}));
  pen("VERTICAL", 0x008000);
  aux("VERTICAL", 0x008000);
  label("VERTICAL", Bit({2}));
  pen("VERTICALANY", 0x008000);
  aux("VERTICALANY", 0x008000);
  label("VERTICALANY", Bit({2, 20, 21}));
  pen("RECTANGLE", 0x805000);
  brush("RECTANGLE");
  expected["RECTANGLE_bCross"] = 0;
  label("RECTANGLE", Bit({9}));
  pen("ELLIPSE", 0x0042FF);
  brush("ELLIPSE");
  expected["ELLIPSE_bCross"] = 0;
  label("ELLIPSE", Bit({5}));
  pen("CIRCLE", 0x00C0C0);
  brush("CIRCLE");
  expected["CIRCLE_bDiameter"] = 1;
  expected["CIRCLE_bCross"] = 0;
  expected["CIRCLE_labelpos"] = 0;
  label("CIRCLE", Bit({7}));
  pen("LINE", 0x0000FF);
  for (const char* f : {"arrow1", "arrow2", "labelpos", "midpoint", "auxiliary"}) expected[std::string("LINE_") + f] = 0;
  label("LINE", Bit({2}));
  pen("LINE3P", 0x0000FF);
  expected["LINE3P_arrow"] = 0;
  label("LINE3P", Bit({2}));
  // Width and colour but no style, and no label flags either, so the helpers do not fit here.
  expected["ARROW_logpen.lopnWidth.x"] = 0;
  expected["ARROW_logpen.lopnColor"] = 0x0000FF;
  expected["ARROW_arrow"] = 0;
  pen("POLY", 0x508000);
  // This is a length, while the record holds its square: 4 corresponds to 16 in memory.
  expected["POLY_Random_Connection"] = 4;
  brush("POLY");
  expected["POLY_bConnectionPoint"] = 0;
  label("POLY", Bit({9}));
  pen("POLY2", 0x508000);
  label("POLY2", Bit({9}));
  pen("CURVE1", 0x508000);
  expected["CURVE1_bConnectionPoint"] = 1;
  label("CURVE1", Bit({2}));
  pen("CURVE2", 0x508000);
  expected["CURVE2_labelpos"] = 0;
  expected["CURVE2_bConnectionPoint"] = 1;
  label("CURVE2", Bit({14}));
  pen("LINEMULTI", 0x508000);
  expected["LINEMULTI_labelpos"] = 0;
  label("LINEMULTI", Bit({13}));
  expected["SCALEBAR_logpen.lopnColor"] = 0x0000FF;
  expected["SCALEBAR_logpen.lopnStyle"] = 0;
  // The scale bar stores a percentage in place of a pen width, so there is no plain width entry
  // for it.
  expected["SCALEBAR_logpen.lopnWidth.x.Percent"] = 100;
  expected["SCALEBAR_fontsizePercent"] = 100;
  expected["SCALEBAR_color"] = 0x0000FF;
  expected["SCALEBAR_bkcolor"] = 0xFFFFFF;
  expected["SCALEBAR_bkmode"] = 1;
  expected["SCALEBAR_mag"] = 0;
  // The older name SCALEBAR_nohstyle is left out on purpose of this list: a save that wrote it
  // would fail the second loop below.
  expected["SCALEBAR_hstyle"] = 1;
  expected["SCALEBAR_fnWeight"] = 0;
  expected["SCALEBAR_rotate"] = 0;
  pen("TEXT", 0x800000);
  expected["TEXT_bPen"] = 0;
  brush("TEXT");
  expected["TEXT_color"] = 0x0000FF;
  expected["TEXT_format"] = 1;
  // The pinned menu font: DejaVu Sans 9 pt = 12 px at 96 dpi; the text font is twice that.
  expected["TEXT_logfont.lfHeight"] = -24;
  // Of the font record, just the height, weight, italic flag and face name are stored.
  expected["TEXT_logfont.lfWeight"] = 400;
  expected["TEXT_logfont.lfItalic"] = 0;
  expected["TEXT_logfont.lfFaceName"] = std::string("DejaVu Sans");
  expected["Decimal"] = 2;
  expected["ShowAllAngle"] = 0;
  expected["DrawSize_Unit"] = 1;
  expected["DrawSize_Space"] = 0;
  expected["Label_FontSize"] = 11;  // 9 pt x 1.25
  expected["Label_Color"] = 0x0000FF;
  expected["Auto_Name"] = 1;
  expected["Cursor"] = 0;
  // Stored as eight bytes because the permitted budget goes up to 10'000'000'000, more than a
  // 32-bit int can hold.
  expected["LuaInstructionBudget"] = Qword(100'000'000);
  expected["LuaMemoryBudget"] = 64;
  expected["LuaTimeLimit"] = 500;

  for (const auto& [name, value] : expected) {
    const auto it = saved.values.find(name);
    if (it == saved.values.end()) {
      ADD_FAILURE() << name << " was not written";
      // Skips the comparison, which would otherwise dereference the end iterator.
      continue;
    }
    // Variants are equal only when kind and content both match, so an int 4 differs from a string
    // "4".
    EXPECT_TRUE(it->second == value) << name;
  }
  // The opposite direction: together the two loops require the saved names to be exactly the
  // expected ones. A newly saved field therefore needs an entry above.
  for (const auto& [name, value] : saved.values) EXPECT_TRUE(expected.contains(name)) << name << " was written";
  // Values written where they change, not at exit.
  EXPECT_EQ(d_.HideMoving, 0u);
  // This and its neighbours are absent from the expected map, so they are checked in the record
  // itself.
  EXPECT_EQ(d_.ShowSubobj, 1u);
  EXPECT_EQ(d_.statistics, (std::array<uint32_t, 6>{}));
}

TEST_F(MeasureDefaultsTest, StoredValuesAreConvertedMaskedAndClamped) {
  using enum TypeKey;
  // One row stores a single value, loads it over factory defaults and reads one field back.
  struct Case {
    const char* name;
    RecordingStore::Value stored;
    // Results are widened to uint64_t so that one table serves every field type. Negative heights
    // go through int64_t first, and the expected -144 is converted the same way.
    std::function<uint64_t(const MeasureTypeDefaults&)> read;
    uint64_t expected;
  };
  // Label flags first: a stored 2 for LINEMULTI becomes bit 14, a stored 4 for PARALLELANY bit 21,
  // and all ones for POINT shrink to bits 1 and 11, while 0 stays 0. Other values are either
  // clamped to the nearest limit (fontsizePercent 10 gives 25) or replaced by the factory value
  // (widthPercent 401 gives 100). A negative input depends on the field: -1 for ANGLE4P_arrow ends
  // at the upper limit 2, but -4 for LINE_arrow2 at 0. Marker 77 passes unchanged.
  const Case cases[] = {
      {"LINEMULTI_labelMix", Qword(2), [](auto& d) { return d[LINEMULTI].labelMix; }, Bit({14})},
      {"CURVE2_labelMix", Qword(2), [](auto& d) { return d[CURVE2].labelMix; }, Bit({14})},
      {"PARALLELANY_labelMix", Qword(4), [](auto& d) { return d[PARALLELANY].labelMix; }, Bit({21})},
      {"VERTICALANY_labelMix", Qword(4), [](auto& d) { return d[VERTICALANY].labelMix; }, Bit({21})},
      {"POINT_labelMix", Qword(0xFFFFFFFF), [](auto& d) { return d[POINT].labelMix; }, Bit({1, 11})},
      {"POINT_labelMix", Qword(0), [](auto& d) { return d[POINT].labelMix; }, 0},
      {"POINT_labelMix", std::vector<uint8_t>{2, 0, 0, 0}, [](auto& d) { return d[POINT].labelMix; }, Bit({1})},
      {"POLY_Random_Connection", 12, [](auto& d) { return d[POLY].Random_Connection; }, 100},
      {"POLY_Random_Connection", 1, [](auto& d) { return d[POLY].Random_Connection; }, 9},
      {"ANGLE4P_arrow", 7, [](auto& d) { return d[ANGLE4P].arrow; }, 2},
      {"ANGLE4P_arrow", -1, [](auto& d) { return d[ANGLE4P].arrow; }, 2},
      {"LINE_arrow1", 9, [](auto& d) { return d[LINE].arrow1; }, 5},
      {"LINE_arrow2", -4, [](auto& d) { return d[LINE].arrow2; }, 0},
      {"LINE3P_arrow", 3, [](auto& d) { return d[LINE3P].arrow; }, 2},
      {"ARROW_arrow", 3, [](auto& d) { return d[ARROW].arrow; }, 1},
      {"LINE_logpen.lopnStyle", 5, [](auto& d) { return d[LINE].penStyle; }, 0},
      {"PARALLEL_logpenx.lopnStyle", 9, [](auto& d) { return d[PARALLEL].auxPenStyle; }, 2},
      {"LINE_logpen.lopnWidth.x", 9, [](auto& d) { return d[LINE].penWidth; }, 0},
      {"LINE_logpen.lopnWidth.x", 8, [](auto& d) { return d[LINE].penWidth; }, 8},
      {"SCALEBAR_logpen.lopnWidth.x.Percent", 401, [](auto& d) { return d[SCALEBAR].widthPercent; }, 100},
      {"SCALEBAR_fontsizePercent", 10, [](auto& d) { return d[SCALEBAR].fontsizePercent; }, 25},
      {"SCALEBAR_fnWeight", 3, [](auto& d) { return d[SCALEBAR].fnWeight; }, 2},
      {"SCALEBAR_rotate", 4, [](auto& d) { return d[SCALEBAR].rotate; }, 3},
      {"SCALEBAR_logpen.lopnStyle", 3, [](auto& d) { return d[SCALEBAR].penStyle; }, 0},
      {"TEXT_format", 3, [](auto& d) { return d[TEXT].format; }, 1},
      {"CIRCLE_labelpos", 2, [](auto& d) { return d[CIRCLE].labelpos; }, 0},
      {"TEXT_logfont.lfHeight", 200, [](auto& d) { return uint64_t(int64_t(d[TEXT].logfont.lfHeight)); }, uint64_t(-144)},
      {"TEXT_logfont.lfHeight", 20, [](auto& d) { return uint64_t(d[TEXT].logfont.lfHeight); }, 20},
      {"TEXT_logfont.lfHeight", 2, [](auto& d) { return uint64_t(int64_t(d[TEXT].logfont.lfHeight)); }, uint64_t(-4)},
      {"TEXT_logfont.lfWeight", 500, [](auto& d) { return uint64_t(d[TEXT].logfont.lfWeight); }, 400},
      {"TEXT_logfont.lfWeight", 700, [](auto& d) { return uint64_t(d[TEXT].logfont.lfWeight); }, 700},
      {"Decimal", -3, [](auto& d) { return d.Decimal; }, 0},
      {"Decimal", 9, [](auto& d) { return d.Decimal; }, 6},
      {"Decimal", std::string("4"), [](auto& d) { return d.Decimal; }, 2},
      {"Cursor", 7, [](auto& d) { return uint64_t(d.Cursor); }, 3},
      {"Cursor", -2, [](auto& d) { return uint64_t(d.Cursor); }, 0},
      {"Label_FontSize", 200, [](auto& d) { return uint64_t(d.Label_FontSize); }, 144},
      {"Label_FontSize", 1, [](auto& d) { return uint64_t(d.Label_FontSize); }, 4},
      {"ANGLE_Marker", 77, [](auto& d) { return d[ANGLE].Marker; }, 77},
      {"LuaInstructionBudget", Qword(5), [](auto& d) { return uint64_t(d.LuaInstructionBudget); }, 1'000'000},
      {"LuaInstructionBudget", Qword(uint64_t(1) << 40), [](auto& d) { return uint64_t(d.LuaInstructionBudget); },
       10'000'000'000},
      {"LuaMemoryBudget", 8192, [](auto& d) { return uint64_t(d.LuaMemoryBudget); }, 4096},
      {"LuaMemoryBudget", 1, [](auto& d) { return uint64_t(d.LuaMemoryBudget); }, 4},
      {"LuaTimeLimit", 1, [](auto& d) { return uint64_t(d.LuaTimeLimit); }, 10},
      {"LuaTimeLimit", 900'000, [](auto& d) { return uint64_t(d.LuaTimeLimit); }, 60'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Store and record are new for each row. Several rows share a name, and a value left from an
    // earlier row could hide one that was not loaded.
    RecordingStore store;
    store.values[c.name] = c.stored;
    MeasureTypeDefaults d;
    ResetMeasureTypeDefaults(d, QApplication::font(), 96);
    LoadMeasureTypeDefaults(store, d);
    EXPECT_EQ(c.read(d), c.expected);
  }
}

// The freehand spacing is kept squared and stored as its length.
TEST_F(MeasureDefaultsTest, TheFreehandSpacingIsStoredAsItsLength) {
  // The length is limited to 3..10 before squaring: 12 becomes 10 and is held as 100, while 1 and
  // -5 both become 3 and are held as 9.
  const struct {
    int stored, record, written;
  } cases[] = {{12, 100, 10}, {1, 9, 3}, {7, 49, 7}, {-5, 9, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    RecordingStore store;
    store.values["POLY_Random_Connection"] = c.stored;
    // The record is not reset between rows; that works because each store contains the value and
    // so overwrites the previous one.
    LoadMeasureTypeDefaults(store, d_);
    EXPECT_EQ(d_[TypeKey::POLY].Random_Connection, uint32_t(c.record));
    RecordingStore saved;
    ASSERT_TRUE(SaveMeasureTypeDefaults(saved, d_));
    // If the name had not been written, the lookup would insert an int 0, which matches none of
    // the rows.
    EXPECT_TRUE(saved.values["POLY_Random_Connection"] == RecordingStore::Value(c.written));
  }
}

TEST_F(MeasureDefaultsTest, TheScaleBarStyleReadsBackAndFollowsTheOlderValue) {
  RecordingStore legacy;
  // The older value has the opposite sense: 1 gives style 0 and 0 gives style 1. It decides here
  // because the store has no SCALEBAR_hstyle.
  legacy.values["SCALEBAR_nohstyle"] = 1;
  LoadMeasureTypeDefaults(legacy, d_);
  EXPECT_EQ(d_[TypeKey::SCALEBAR].hstyle, 0u);
  legacy.values["SCALEBAR_nohstyle"] = 0;
  LoadMeasureTypeDefaults(legacy, d_);
  EXPECT_EQ(d_[TypeKey::SCALEBAR].hstyle, 1u);

  // A saved style is read back from the one name it is written under.
  d_[TypeKey::SCALEBAR].hstyle = 2;
  RecordingStore store;
  ASSERT_TRUE(SaveMeasureTypeDefaults(store, d_));
  MeasureTypeDefaults again;
  // The reset puts the style at 1, so a 2 after the load can only come from the store.
  ResetMeasureTypeDefaults(again, QApplication::font(), 96);
  LoadMeasureTypeDefaults(store, again);
  EXPECT_EQ(again[TypeKey::SCALEBAR].hstyle, 2u);
}

TEST_F(MeasureDefaultsTest, EveryValueWrittenAtExitReadsBackThroughTheSettingsFile) {
  using enum TypeKey;
  // A perfect square, because only the root is saved: 49 is written as 7 and squared again on
  // load. A number without a whole root could not come back equal.
  d_[POLY].Random_Connection = 49;
  // All 32 bits set, which has to survive the signed int of the profile interface, where it is -1.
  d_[LINE].penColor = 0xFFFFFFFF;
  d_[LINE].arrow2 = 4;
  d_[CIRCLE].bCross = 1;
  // Bit 2 is kept when bit 22 stands beside it, unlike the lone stored 4 in the table test, which
  // turns into bit 21.
  d_[VERTICALANY].labelMix = Bit({2, 22});
  d_[SCALEBAR].hstyle = 0;
  d_[SCALEBAR].widthPercent = 250;
  d_[TEXT].logfont.lfItalic = 1;
  d_[TEXT].logfont.lfWeight = 700;
  // A positive height within the limits, which must keep its sign; the factory height is negative.
  d_[TEXT].logfont.lfHeight = 30;
  // The longest face name a LOGFONTW holds, since its 32 characters include the terminator.
  SetLogFontFaceName(d_[TEXT].logfont, QString(31, QLatin1Char('F')));
  d_.Decimal = 5;
  d_.ShowAllAngle = 1;
  d_.Label_FontSize = 20;
  d_.Auto_Name = 0;
  d_.Cursor = 2;
  // Above the range of a signed 32-bit int, so a narrower write or read would show.
  d_.LuaInstructionBudget = 3'000'000'000;
  d_.LuaMemoryBudget = 512;
  d_.LuaTimeLimit = 2500;
  {
    // This store is destroyed at the end of the block. The values are then read through a second
    // object opened under the same two names, not from state kept in the first.
    QSettingsProfileStore store(QStringLiteral("MeasureTest"), QStringLiteral("RoundTrip"));
    ASSERT_TRUE(SaveMeasureTypeDefaults(store, d_));
  }
  QSettingsProfileStore store(QStringLiteral("MeasureTest"), QStringLiteral("RoundTrip"));
  MeasureTypeDefaults again;
  ResetMeasureTypeDefaults(again, QApplication::font(), 96);
  LoadMeasureTypeDefaults(store, again);
  // Compares every field, including those a save leaves out, such as HideMoving and the
  // statistics. They match because both records still have the factory values; changing one above
  // would break the equality.
  EXPECT_TRUE(again == d_);
  EXPECT_EQ(LogFontFaceName(again[TEXT].logfont), QString(31, QLatin1Char('F')));
  EXPECT_EQ(again[POLY].Random_Connection, 49u);
}

TEST(LabelFont, IsBuiltFromTheSizeInPointsAtTheScreenDpi) {
  const QFont font = MakeLabelFont(12, 144, QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(font.weight(), QFont::Normal);
  // 12 points at 144 dpi are 12 x 144 / 72 = 24 pixels.
  EXPECT_EQ(font.pixelSize(), 24);
  EXPECT_FALSE(LabelFlagCaption(11).isEmpty());
  // The std::string makes this compare the characters rather than two pointers. Bit 23 is the last
  // of the 24 flags.
  EXPECT_EQ(LabelFlagKey(23), std::string("ids_ncr"));
}

TEST(MeasureCursors, OurImagesForOneToThreeAndTheCrossOtherwise) {
  // Loading limits the cursor to 0..3, but this function takes any number; 0xFFFFFFFF is what -1
  // becomes as unsigned.
  for (const uint32_t value : {0u, 4u, 0xFFFFFFFFu}) EXPECT_EQ(MeasuringCursor(value).shape(), Qt::CrossCursor) << value;
  for (const uint32_t value : {1u, 2u, 3u}) {
    const QCursor c = MeasuringCursor(value);
    EXPECT_EQ(c.shape(), Qt::BitmapCursor) << value;
    // The bitmap shape alone does not prove that an image is there, so the pixmap is checked as
    // well.
    EXPECT_FALSE(c.pixmap().isNull()) << value;
  }
  // The hot spot is counted from the top left of the image and is the point that mouse positions
  // refer to.
  EXPECT_EQ(MeasuringCursor(2).hotSpot(), QPoint(2, 29));
  EXPECT_EQ(MoveCursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(LineMoveCursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(LineMoveCursor().hotSpot(), QPoint(9, 9));
  const auto handles = HandleCursorTable();
  EXPECT_FALSE(handles[0].has_value());
  // In table order: F-diagonal is NW-SE, then N-S, B-diagonal is NE-SW, then W-E.
  const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
  // The four shapes appear twice: i = 0 checks entries 1 and 5, i = 3 entries 4 and 8.
  for (size_t i = 0; i < 4; ++i) {
    // Must stop the test on failure, since dereferencing an empty optional below is undefined.
    ASSERT_TRUE(handles[1 + i] && handles[5 + i]);
    EXPECT_EQ(handles[1 + i]->shape(), shapes[i]);
    EXPECT_EQ(handles[5 + i]->shape(), shapes[i]);
  }
}

}  // namespace
}  // namespace kestrix
