/*
 * Checks how a layer deletes, copies, pastes, reorders and selects its objects, and how long a
 * name it keeps. LayerFixture supplies a layer with point objects and records the events raised,
 * so a test can compare both the resulting objects and the order of notifications. Tests clear
 * that record after their setup and before the step whose events they check. The table-driven
 * tests build new fixtures for each case, so no case sees another's objects.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "layer.h"
#include "layer_container.h"
#include "measurement_events.h"
#include "point_object.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// Links the preset registered by the fixture to the combinations made in Combine, which carry it
// as their typeKey.
constexpr char kPreset[] = "c0ffee00-0000-4000-8000-000000000001";

class LayerFixture : public MeasureFixture {
 public:
  LayerFixture() {
    state.presets.UserMeasureTypeList = std::vector<UserMeasureType>{{kPreset, QStringLiteral("Pair"), {0, 0}, {}, true}};
    services.active = container.get();
    // The hook keeps just the event number, so the tests compare kinds and order, not the data
    // sent along.
    state.event_hook = [this](int event, QWidget*, const void*) { events.push_back(event); };
  }
  // The hook captures `this` and writes to `events`, which is destroyed before the base fixture;
  // clearing it first keeps a late event from reaching a dead vector.
  ~LayerFixture() { state.event_hook = nullptr; }
  std::vector<Point*> Points(int n) {
    std::vector<Point*> out;
    // Three points land at (10,5), (20,10) and (30,15), so each can be told apart by position
    // alone.
    for (int i = 0; i < n; ++i) out.push_back(Add<Point>(QPoint(10 * (i + 1), 5 * (i + 1))));
    return out;
  }
  // Puts the combination straight into the layer; the order of `members` matters, because the
  // first one decides whether it is copied.
  void Combine(std::vector<Point*> members) {
    CCombination c;
    c.typeKey = kPreset;
    c.bLabel = true;
    for (Point* p : members) c.members.push_back(p);
    layer->combinations.push_back(c);
  }
  // Compares by object identity, where Positions compares by place; pasted objects are new, so
  // their tests need the latter.
  std::vector<Mobj*> Order() const {
    std::vector<Mobj*> out;
    for (const auto& o : layer->objects) out.push_back(o.get());
    return out;
  }
  std::vector<QPoint> Positions() const {
    std::vector<QPoint> out;
    for (const auto& o : layer->objects) out.push_back({o->bounds.left, o->bounds.top});
    return out;
  }
  std::vector<int> events;
};

TEST(LayerDeletion, DeleteAsksUnlessShiftOrTheLogAndCutNeverAsks) {
  struct Case {
    const char* name;
    bool cut;
    bool shift;
    bool log;
    bool yes;
    bool asked;
    bool deleted;
  };
  // After the name come the inputs cut, shift, log and yes, then the expected asked and deleted.
  const std::vector<Case> cases = {
      {"delete, answered Yes", false, false, false, true, true, true},
      {"delete, answered No", false, false, false, false, true, false},
      {"delete with Shift", false, true, false, false, false, true},
      {"delete with the log on", false, false, true, false, false, true},
      {"cut", true, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    LayerFixture f;
    std::vector<Point*> p = f.Points(3);
    f.Combine({p[0], p[1]});
    f.services.deletionLog = c.log;
    // Selects the second member of the pair. Deleting it leaves two of three objects, and the
    // combination must go although p[0] remains.
    f.container->selection.Select(p[1], false, false, false);
    RecordingMessageSink sink;
    sink.answerYes = c.yes;
    f.events.clear();
    f.layer->DeleteSelection(c.cut, true, c.shift);
    EXPECT_EQ(sink.texts, c.asked ? QStringList{xlate_qstring("ids_removeitem")} : QStringList{}) << c.name;
    EXPECT_EQ(f.layer->objects.size(), c.deleted ? 2u : 3u) << c.name;
    // A refused deletion has nothing more to compare, since the object count above already shows
    // that it stayed.
    if (!c.deleted) continue;
    EXPECT_TRUE(f.layer->combinations.empty()) << "the combination holding it goes too, " << c.name;
    EXPECT_TRUE(f.container->selection.selected.empty()) << c.name;
    EXPECT_EQ(f.events, std::vector<int>{kObjectsDeletedEvent}) << c.name;
  }
}

TEST(LayerClipboard, PasteKeepsCoordinatesAppendsAndSelectsThePasted) {
  LayerFixture f;
  std::vector<Point*> p = f.Points(3);
  // Copied in the order third, first, and the paste must keep that order: (30,15) then (10,5) are
  // appended behind the three originals.
  ASSERT_TRUE(CopyToClipboard({p[2], p[0]}));
  f.container->selection.Select(p[1], false, false, false);
  f.events.clear();
  ASSERT_TRUE(f.layer->PasteFromClipboard());
  ASSERT_EQ(f.layer->objects.size(), 5u);
  EXPECT_EQ(f.Positions(), (std::vector<QPoint>{{10, 5}, {20, 10}, {30, 15}, {30, 15}, {10, 5}}));
  EXPECT_EQ(f.container->selection.selected, (std::vector<Mobj*>{f.Order()[3], f.Order()[4]}));
  EXPECT_EQ(f.events, (std::vector<int>{kSelectionChangedEvent, kObjectsAddedEvent, kSelectionChangedEvent}));
  // Foreign data under the format changes nothing; neither does a cut-off format text.
  for (const QByteArray& foreign : {QByteArray("{B939DD61-0BE0-45aa-8801-4B731FD1F92D}\0\1\0\0\0", 44),
                                    QByteArray("{B939DD61", 9), QByteArray()}) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMeasurementClipboardFormat), foreign);
    // The clipboard takes ownership of the data, so each round allocates a new object.
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_FALSE(f.layer->PasteFromClipboard());
    EXPECT_EQ(f.layer->objects.size(), 5u);
  }
}

TEST(LayerClipboard, CombinationsTravelWithTheirFirstMember) {
  struct Case {
    const char* name;
    std::vector<int> copied;
    size_t combinations;
  };
  // With pairs {0,1} and {2,3}, copying 0 and 1 carries one combination, copying 1 alone carries
  // none, and copying all four carries both.
  for (const Case& c : std::vector<Case>{{"first and second member", {0, 1}, 1},
                                         {"second member only", {1}, 0},
                                         {"whole layer", {0, 1, 2, 3}, 2}}) {
    LayerFixture f;
    std::vector<Point*> p = f.Points(4);
    f.Combine({p[0], p[1]});
    f.Combine({p[2], p[3]});
    std::vector<Mobj*> list;
    for (const int i : c.copied) list.push_back(p[size_t(i)]);
    const std::vector<uint8_t> image = ClipboardImage(list);
    ASSERT_GE(image.size(), 39u);
    // The image opens with 38 characters of format text and a zero byte, 39 in all.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), 39),
              std::string("{B939DD61-0BE0-45aa-8801-4B731FD1F92C}", 39));
    // Pasting into a second fixture shows that the members are rebound to the new objects, not to
    // those of `f`.
    LayerFixture g;
    ASSERT_TRUE(g.layer->PasteClipboardImage(image)) << c.name;
    ASSERT_EQ(g.layer->combinations.size(), c.combinations) << c.name;
    for (const CCombination& comb : g.layer->combinations) {
      ASSERT_EQ(comb.members.size(), 2u);
      // The first member has to be object 0 or else object 2, where the pairs (0,1) and (2,3)
      // begin. The casts bring both sides to the same base pointer type for the comparison.
      EXPECT_EQ(comb.members[0], static_cast<IPropertyObject*>(g.layer->objects[comb.members[0] ==
                    static_cast<IPropertyObject*>(g.layer->objects[0].get()) ? 0 : 2].get()));
      EXPECT_TRUE(comb.bLabel);
      EXPECT_EQ(comb.typeKey, kPreset);
    }
  }
}

TEST(LayerClipboard, CountsBeyondTheDataAreRefused) {
  LayerFixture f;
  std::vector<Point*> p = f.Points(2);
  std::vector<uint8_t> image = ClipboardImage({p[0], p[1]});
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
  };
  const std::vector<Case> cases = {
      {"object count", [](std::vector<uint8_t>& b) { b[42] = 0x40; }},
      {"cut in a record", [](std::vector<uint8_t>& b) { b.resize(60); }},
      {"combination count", [](std::vector<uint8_t>& b) { b[b.size() - 1] = 0x10; }},
      {"no combination count", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
  };
  for (const Case& c : cases) {
    // Each case damages its own copy, so the changes do not add up.
    std::vector<uint8_t> bytes = image;
    c.change(bytes);
    LayerFixture g;
    EXPECT_FALSE(g.layer->PasteClipboardImage(bytes)) << c.name;
    // A refusal must leave no partly read objects behind.
    EXPECT_TRUE(g.layer->objects.empty()) << c.name;
  }
}

TEST(LayerOrder, BlocksMoveWholeAndEndsStayButAreTold) {
  LayerFixture f;
  std::vector<Point*> p = f.Points(5);  // a b c d e; {b, c} a combination
  f.Combine({p[1], p[2]});
  const auto order = [&](std::initializer_list<int> ids) {
    std::vector<Mobj*> out;
    for (const int i : ids) out.push_back(p[size_t(i)]);
    return out;
  };
  // Only c is selected, yet b has to move with it in each step below.
  f.container->selection.Select(p[2], false, false, false);
  f.layer->BringSelectionToTop();
  // Top is the end of the list: a b c d e becomes a d e b c.
  EXPECT_EQ(f.Order(), order({0, 3, 4, 1, 2})) << "the whole combination, in member order";
  f.events.clear();
  f.layer->MoveSelectionUp();
  EXPECT_EQ(f.Order(), order({0, 3, 4, 1, 2})) << "the last item stays";
  EXPECT_EQ(f.events, std::vector<int>{kDrawingOrderEvent}) << "and is told";
  f.layer->MoveSelectionDown();
  // The pair steps below one neighbour, e, and not below two.
  EXPECT_EQ(f.Order(), order({0, 3, 1, 2, 4}));
  f.layer->SendSelectionToBottom();
  EXPECT_EQ(f.Order(), order({1, 2, 0, 3, 4}));
  f.events.clear();
  f.layer->MoveSelectionDown();
  EXPECT_EQ(f.Order(), order({1, 2, 0, 3, 4})) << "the first item stays";
  EXPECT_EQ(f.events, std::vector<int>{kDrawingOrderEvent});
  // A single object steps over the whole combination.
  f.container->selection.Select(p[0], false, false, false);
  f.layer->MoveSelectionDown();
  // Moving a down from b c a d e passes both b and c in one step; stopping between them would
  // split the pair.
  EXPECT_EQ(f.Order(), order({0, 1, 2, 3, 4}));
  f.layer->MoveSelectionUp();
  EXPECT_EQ(f.Order(), order({1, 2, 0, 3, 4}));
}

TEST(LayerSelection, SelectAllAndRectangles) {
  LayerFixture f;
  std::vector<Point*> p = f.Points(3);  // (10,5) (20,10) (30,15)
  for (Point* q : p) q->len = 2;
  f.events.clear();
  f.layer->SelectAll();
  EXPECT_EQ(f.container->selection.selected.size(), 3u);
  EXPECT_EQ(f.events, (std::vector<int>{kSelectionChangedEvent, kSelectionNotEmptyEvent}));
  f.events.clear();
  f.layer->SelectAll();
  EXPECT_TRUE(f.events.empty()) << "an unchanged selection is not told";
  f.container->selection.Clear();
  f.container->SetMapping({2, 1, QPoint(0, 0)});
  // The corners are given in reverse, so the rectangle has to be put in order first. At scale 2,
  // 64 and 30 become 32 and 15, which leaves out the point at (10,5).
  f.layer->SelectInRect({64, 34, 30, 14}, false);  // image (15, 7)-(32, 17)
  EXPECT_EQ(f.container->selection.selected, (std::vector<Mobj*>{p[1], p[2]}));
}

TEST(LayerNames, LongNamesAreCut) {
  LayerFixture f;
  // 70 characters go in and 63 remain. AddLayer is called directly, so the cut does not depend on
  // the name dialog's own limit.
  CLayer* named = f.container->AddLayer(QString(70, QLatin1Char('n')));
  EXPECT_EQ(named->name.size(), 63);
}

}  // namespace
}  // namespace kestrix
