/*
 * Checks the layers beneath the panes: how objects map to list rows, how tools drop a destroyed
 * object, what an edit tells the hook and the panes, and how containers register and map points.
 * Each test works on a MeasureFixture with one container and one layer, whose `hooked` and
 * `panes.calls` record the notifications. Building a scene may add to these records, so the
 * notification tests clear them just before the edit they measure.
 */
#include <gtest/gtest.h>

#include "point_object.h"
#include "testing/measure_fixture.h"
#include "testing/test_shapes.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::HookEvent;
using measure_test::MeasureFixture;
using measure_test::TestShape;

// A layer described by letters: 'p' a point, 't', 's', 'a' shapes of kinds 7, 15, 18.
struct RowCase {
  const char* name;
  const char* objects;
  std::vector<std::vector<int>> combinations;  // member positions; first a keyed, labelled one
  bool keyed = true;
  bool showMembers = true;
  std::vector<int> rows;
  int count;
};

// With four points and the first three in a keyed combination, listed members take rows 0 to 2 and
// one further row follows, so the last point is at 4 of 5 rows. With members hidden all three
// share row 0 and the last point is at 1. Without a key the combination changes nothing. Kinds 7,
// 15 and 18 get -1 and use up no row.
TEST(LayerRows, RowsFollowKindsCombinationsAndTheMemberSetting) {
  const std::vector<RowCase> cases = {
      {"kinds without rows", "ptsap", {}, true, true, {0, -1, -1, -1, 1}, 2},
      {"members listed", "pppp", {{0, 1, 2}}, true, true, {0, 1, 2, 4}, 5},
      {"members hidden", "pppp", {{0, 1, 2}}, true, false, {0, 0, 0, 1}, 2},
      {"combined without key", "ppp", {{0, 1, 2}}, false, true, {0, 1, 2}, 3},
      {"combined without key, members hidden", "ppp", {{0, 1, 2}}, false, false, {0, 1, 2}, 3},
  };
  for (const RowCase& c : cases) {
    MeasureFixture f;
    f.state.defaults.ShowSubobj = c.showMembers ? 1 : 0;
    std::vector<Mobj*> objects;
    for (const char* o = c.objects; *o != 0; ++o) {
      const int kind = *o == 't' ? 7 : *o == 's' ? 15 : *o == 'a' ? 18 : 0;
      // The cast gives both branches of the conditional a common type, as Point* and TestShape* do
      // not convert to each other.
      objects.push_back(kind == 0 ? static_cast<Mobj*>(f.Add<Point>(QPoint(1, 1))) : f.Add<TestShape>(2, kind));
    }
    for (const std::vector<int>& members : c.combinations) {
      CCombination comb;
      // The label is set in all cases, so the key alone separates the keyed cases from the others.
      if (c.keyed) comb.typeKey = "c0ffee00-0000-4000-8000-000000000001";
      comb.bLabel = true;
      for (const int m : members) comb.members.push_back(objects[size_t(m)]);
      f.layer->combinations.push_back(comb);
    }
    std::vector<int> rows;
    for (size_t i = 0; i < objects.size(); ++i) rows.push_back(f.layer->GetObjectRow(int(i)));
    EXPECT_EQ(rows, c.rows) << c.name;
    EXPECT_EQ(f.layer->GetRowCount(), c.count) << c.name;
    // An index one past the last object has no row either.
    EXPECT_EQ(f.layer->GetObjectRow(int(objects.size())), -1);
  }
}

TEST(ToolState, ForgettingAnObjectClearsEveryReference) {
  MeasureFixture f;
  Point* a = f.Add<Point>(QPoint(1, 1));
  Point* b = f.Add<Point>(QPoint(2, 2));
  ToolState& tools = f.services.tools;
  tools.building[12] = a;
  tools.building[30] = b;
  tools.tracked = a;
  tools.creationView = &f.view;
  EXPECT_TRUE(tools.HoldsObject(a));
  // The object is destroyed here; from now on `a` serves just as the address to look for.
  f.layer->RemoveObject(a);  // its destructor tells the tools
  EXPECT_EQ(tools.building[12], nullptr);
  EXPECT_EQ(tools.tracked, nullptr);
  EXPECT_EQ(tools.building[30], b);
  // The creation view goes along with the tracked object, although `b` is still being built in
  // another slot.
  EXPECT_EQ(tools.creationView, nullptr);
  EXPECT_FALSE(tools.HoldsObject(a));
}

TEST(ChangeNotification, FinalEditsEmptyTheCachesAndTellThePanes) {
  MeasureFixture f;
  f.RecordNotifications();
  f.container->AddLayer();  // a second layer in front of it ...
  // The swap exchanges the places in the vector while f.layer keeps pointing to the same layer, so
  // pointer and index of the current layer are set again together.
  std::swap(f.container->layers[0], f.container->layers[1]);  // ... so the layer index is 1
  f.container->currentLayer = f.layer;
  f.container->currentIndex = 1;
  f.Add<Point>(QPoint(1, 1));
  Point* p = f.Add<Point>(QPoint(5, 7));
  CCombination comb;
  comb.members = {p};
  comb.valueCache["col"] = {"c", 1.0};
  f.layer->combinations.push_back(comb);
  // Final edits empty the cache, so it is filled again before each edit that has to prove it.
  const auto prime = [&] { p->valueCache[ColumnKey::BuiltIn(5)] = {"x", 2.0}; };
  prime();
  f.panes.calls.clear();
  f.hooked.clear();

  // Flags of 0 mean the drag is still going on: the caches stay, and the panes are asked for just
  // the object's row and the geometry.
  p->MoveHandle(1, QPoint(5, 5), 0);  // tracking
  EXPECT_EQ(p->valueCache.size(), 1u);
  EXPECT_EQ(f.layer->combinations[0].valueCache.size(), 1u);
  ASSERT_EQ(f.hooked.size(), 1u);
  EXPECT_EQ(f.hooked[0].event, kGeometryChangedEvent);
  EXPECT_EQ(f.hooked[0].view, &f.view);
  EXPECT_EQ(f.hooked[0].tracking, 1);
  EXPECT_EQ(f.hooked[0].count, 1);
  EXPECT_EQ(f.hooked[0].layerIndex, 1);
  EXPECT_EQ(f.hooked[0].objectIndex, 1);
  ASSERT_EQ(f.panes.calls.size(), 2u);
  EXPECT_EQ(f.panes.calls[0].what, "row");
  EXPECT_EQ(f.panes.calls[0].value, 1);
  EXPECT_EQ(f.panes.calls[1].what, "geometry");
  EXPECT_EQ(f.panes.calls[1].value, 1);

  // Either flag alone ends the edit: both caches are emptied and the event's tracking turns 0.
  for (const uint32_t final : {kKeyFinal, kKeyKeyboard}) {
    prime();
    f.layer->combinations[0].valueCache["col"] = {"c", 1.0};
    f.hooked.clear();
    f.panes.calls.clear();
    p->MoveHandle(1, QPoint(6, int(final >> 12)), final);
    EXPECT_TRUE(p->valueCache.empty());
    EXPECT_TRUE(f.layer->combinations[0].valueCache.empty());
    ASSERT_EQ(f.hooked.size(), 1u);
    EXPECT_EQ(f.hooked[0].tracking, 0);
    const std::vector<std::string> expected = {"row", "row", "rows-from", "geometry"};
    std::vector<std::string> got;
    for (const auto& c : f.panes.calls) got.push_back(c.what);
    EXPECT_EQ(got, expected);
    // The unkeyed combination adds no row, so the points hold rows 0 and 1 and the rest starts at
    // 2.
    EXPECT_EQ(f.panes.calls[2].value, 2) << "the statistics rows follow the two object rows";
  }

  f.hooked.clear();
  f.panes.calls.clear();
  p->NotifyStyleChanged(kStyleChangedEvent);
  p->MarkComplete(false);
  ASSERT_EQ(f.hooked.size(), 2u);
  EXPECT_EQ(f.hooked[0].event, kStyleChangedEvent);
  EXPECT_EQ(f.hooked[1].event, kObjectCompletedEvent);
  EXPECT_EQ(f.hooked[1].layerIndex, 1);
  EXPECT_EQ(f.hooked[1].objectIndex, 1);
  EXPECT_EQ(f.panes.calls.size(), 2u);
  // The flag is set although the argument is false, so the argument is not the flag's new value.
  EXPECT_TRUE(p->bComplete);
}

TEST(ChangeNotification, NothingIsToldWhileLoadingInAstronomyOrWithoutView) {
  enum Situation { kLoading, kAstronomy, kNoPanes, kNoView };
  for (const Situation s : {kLoading, kAstronomy, kNoPanes, kNoView}) {
    MeasureFixture f;
    f.RecordNotifications();
    Point* p = f.Add<Point>(QPoint(5, 7));
    f.hooked.clear();
    f.panes.calls.clear();
    // The situation is set up after the point was added and the records cleared, so it affects
    // just the edits below.
    if (s == kLoading) f.state.PaneSuspended = true;
    if (s == kAstronomy) f.state.astronomy = true;
    if (s == kNoPanes) f.services.panes = nullptr;
    if (s == kNoView) f.container->view = nullptr;
    p->valueCache[ColumnKey::BuiltIn(1)] = {"x", 1.0};
    // The final move and the style change give one hook event each, hence 2 where only the panes
    // are missing.
    p->MoveHandle(1, QPoint(9, 9), kKeyFinal);
    p->NotifyStyleChanged(kStyleChangedEvent);
    // Panes that do not exist yet are skipped; the hook is still told.
    EXPECT_EQ(f.hooked.size(), s == kNoPanes ? 2u : 0u) << s;
    EXPECT_TRUE(f.panes.calls.empty()) << s;
    EXPECT_TRUE(p->valueCache.empty()) << "the cache is emptied all the same, " << s;
    EXPECT_EQ(p->Position(), QPoint(9, 9));
  }
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

TEST(LayerContainer, ContainersRegisterAndLayersNameThemselves) {
  MeasureFixture f;
  ASSERT_EQ(f.services.containers.size(), 1u);
  {
    // The constructor registers the container with the services; leaving the block destroys it,
    // which must undo the registration and the active pointer.
    CLayerContainer second(f.services, nullptr);
    EXPECT_EQ(f.services.containers.size(), 2u);
    EXPECT_EQ(second.selection.container, &second);
    f.services.active = &second;
  }
  EXPECT_EQ(f.services.containers, std::vector<CLayerContainer*>{f.container.get()});
  EXPECT_EQ(f.services.active, nullptr) << "a destroyed container is no longer active";
  ASSERT_FALSE(xlate_qstring("ids_noname").isEmpty());
  EXPECT_EQ(f.layer->DisplayName(), xlate_qstring("ids_noname"));
  CLayer* named = f.container->AddLayer(QString(70, QLatin1Char('x')));
  // Of the 70 characters given, 63 remain.
  EXPECT_EQ(named->DisplayName(), QString(63, QLatin1Char('x')));
  EXPECT_EQ(f.container->currentLayer, named);
  EXPECT_EQ(f.container->currentIndex, 1);
  EXPECT_EQ(f.container->GetLayerIndex(named), 1);
  EXPECT_EQ(f.container->Mapping().ToView(QPoint(3, 4)), QPoint(3, 4));
  f.container->SetMapping({3, 2, QPoint(10, 20)});
  EXPECT_EQ(f.container->Mapping().ToView(QPoint(3, 4)), QPoint(15, 26)) << "MulDiv rounds 4.5 up";
  // The way back takes the offset off first: (16 - 10) * 2 / 3 = 4 and (26 - 20) * 2 / 3 = 4.
  EXPECT_EQ(f.container->Mapping().ToImage(QPoint(16, 26)), QPoint(4, 4));
}

}  // namespace
}  // namespace kestrix
