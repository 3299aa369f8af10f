#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "measurement_events.h"
#include "point_object.h"
#include "rect_object.h"
#include "scalebar_length.h"
#include "scalebar_object.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// What the hook received, the payload read as the event table says.
struct Told {
  int event;
  std::vector<int> values;  // indices, the rectangle, or the layer's index
  const void* pointer = nullptr;
  // Compares the pointer too, so an expected entry must hold the right container address before it
  // can match.
  friend bool operator==(const Told&, const Told&) = default;
};

// Lets a failed comparison print the event and its numbers; the pointer is left out.
std::ostream& operator<<(std::ostream& os, const Told& t) {
  os << t.event << ":{";
  for (const int v : t.values) os << v << ' ';
  return os << "}";
}

// Attaches itself to the fixture's event hook and change callback. Both lambdas capture this
// object, so it must stay where it was built and be destroyed before the fixture, which means
// declaring it after the fixture.
struct Recorder {
  explicit Recorder(MeasureFixture& f) : f(f) {
    f.services.active = f.container.get();
    f.state.event_hook = [this](int event, QWidget* view, const void* payload) {
      EXPECT_EQ(view, &this->f.view);
      Told t{event, {}, nullptr};
      const std::optional<MeasurementEventInfo> info = FindMeasurementEvent(event);
      EXPECT_TRUE(info.has_value()) << event;
      // The event table decides how the untyped payload is read. An unknown event has already
      // failed the check above and goes to the default branch, which never dereferences the
      // payload.
      switch (info ? info->payload : EventPayload::kNone) {
        case EventPayload::kContainer: t.pointer = payload; break;
        case EventPayload::kView: t.pointer = payload; break;
        case EventPayload::kIndex: t.values = {*static_cast<const int32_t*>(payload)}; break;
        case EventPayload::kIndexPair: {
          const auto* p = static_cast<const int32_t*>(payload);
          t.values = {p[0], p[1]};
          break;
        }
        case EventPayload::kRect: {
          const auto* r = static_cast<const RectI*>(payload);
          t.values = {r->left, r->top, r->right, r->bottom};
          break;
        }
        case EventPayload::kLayerPointer:
          // The payload is the address of a layer pointer. It is turned into an index during the
          // event, because expected values cannot name a layer that does not exist yet.
          t.values = {this->f.container->GetLayerIndex(*static_cast<CLayer* const*>(payload))};
          break;
        default: t.pointer = payload; break;
      }
      told.push_back(t);
    };
    f.container->changeCallback = [this](QWidget*) { ++changes; };
  }
  // The fixture outlives the recorder, and its container still sends events while being destroyed;
  // without this they would reach a dead object.
  ~Recorder() {
    f.state.event_hook = nullptr;
    f.container->changeCallback = nullptr;
  }
  MeasureFixture& f;
  std::vector<Told> told;
  int changes = 0;
};

TEST(LayerContainerEvents, EachOperationTellsItsEventAndPayloadInOrder) {
  struct Case {
    const char* name;
    std::function<void(CLayerContainer&)> run;
    std::vector<Told> expected;  // container payloads are checked as the container
  };
  const auto self = [](MeasureFixture& f) { return static_cast<const void*>(f.container.get()); };
  MeasureFixture probe;
  // The fixture's own layer has index 0, so the first one added is 1: event 5 with {1}, then event
  // 8 with {0, 1} for old and new current index. The visibility case adds a layer first because
  // the current layer cannot be toggled, which leaves layer 0 free to be hidden.
  const std::vector<Case> cases = {
      {"reset", [](CLayerContainer& c) { c.Reset(); }, {{1, {}, nullptr}}},
      {"add layer", [](CLayerContainer& c) { c.AddLayer(); }, {{5, {1}}, {8, {0, 1}}}},
      {"two layers added, the first made current", [](CLayerContainer& c) { c.AddLayer(); c.AddLayer(); c.SetCurrentLayer(0); },
       {{5, {1}}, {8, {0, 1}}, {5, {2}}, {8, {1, 2}}, {8, {2, 0}}}},
      {"visibility", [](CLayerContainer& c) { c.AddLayer(); c.ToggleLayerVisibility(0); },
       {{5, {1}}, {8, {0, 1}}, {7, {0}}}},
      {"resolution", [](CLayerContainer& c) { c.SetResolution(1e6); }, {{3, {}, nullptr}}},
      {"image rectangle", [](CLayerContainer& c) { c.SetImageRect({10, 5, 2, 1}); }, {{4, {2, 1, 10, 5}}}},
      {"offset all", [](CLayerContainer& c) { c.OffsetAllObjects(3, 4); }, {{24, {}, nullptr}}},
      {"clear", [](CLayerContainer& c) { c.Clear(); }, {{0, {}, nullptr}}},
  };
  for (const Case& c : cases) {
    MeasureFixture f;
    // Added before the recorder is attached, so that whatever it causes is not part of the
    // recorded sequence.
    f.Add<Point>(QPoint(10, 10));
    Recorder r(f);
    c.run(*f.container);
    // The table is built before the fixture of each case exists, so the container's address can
    // only be filled in now, for the events that carry it.
    std::vector<Told> expected = c.expected;
    for (Told& t : expected) {
      if (const auto info = FindMeasurementEvent(t.event); info && info->payload == EventPayload::kContainer) {
        t.pointer = self(f);
      }
    }
    EXPECT_EQ(r.told, expected) << c.name;
  }
  // Removing is told with the removed index once it succeeds.
  MeasureFixture f;
  f.container->AddLayer();
  f.container->AddLayer();
  // At this point there are layers 0, 1 and 2, with 2 current, and nothing of the setup has been
  // recorded.
  Recorder r(f);
  EXPECT_TRUE(f.container->RemoveLayer(0, false));
  // The current index drops from 2 to 1, yet no event 8 follows, since the current layer itself is
  // still the same.
  EXPECT_EQ(r.told, (std::vector<Told>{{6, {0}}}));
  EXPECT_EQ(f.container->currentIndex, 1) << "the current index moves down with the layers above the removed one";
  EXPECT_EQ(r.changes, 1);
}

// Goes through the conditions under which the container keeps quiet, using operations that would
// each send an event otherwise.
TEST(LayerContainerEvents, NothingIsToldWhileLoadingInAstronomyOrWithoutView) {
  for (int situation = 0; situation < 3; ++situation) {
    MeasureFixture f;
    Recorder r(f);
    if (situation == 0) f.state.PaneSuspended = true;
    if (situation == 1) f.state.astronomy = true;
    if (situation == 2) {
      // The selection keeps its own view pointer, so both are cleared to detach the container
      // completely.
      f.container->view = nullptr;
      f.container->selection.view = nullptr;
    }
    f.container->AddLayer();
    f.container->SetResolution(2);
    f.container->SetImageRect({0, 0, 5, 5});
    f.container->Clear();
    EXPECT_TRUE(r.told.empty()) << situation;
  }
  // A detached container changes all the same.
  MeasureFixture f;
  Recorder r(f);
  // Here the settings would allow events, so the null view alone has to keep this container quiet,
  // already in the Reset of its constructor.
  CLayerContainer detached(f.services, nullptr);
  detached.AddLayer(QStringLiteral("a"));
  detached.SetResolution(5);
  EXPECT_TRUE(r.told.empty());
  EXPECT_EQ(detached.layers.size(), 1u);
  EXPECT_EQ(detached.resolution, 5);
}

// The cases also fix the order of the checks: a single layer gives the "only layer" message
// whether or not it is current, and so does a container without layers.
TEST(LayerContainer, RemovingLayersIsRefusedForTheOnlyLayerTheCurrentOneAndANo) {
  struct Case {
    const char* name;
    int layers;
    int current;
    int remove;
    bool yes;
    bool result;
    QString message;  // the first box shown
  };
  const std::vector<Case> cases = {
      {"only layer, current", 1, 0, 0, true, false, xlate_qstring("ids_only1layer")},
      {"only layer, not current", 1, -1, 0, true, false, xlate_qstring("ids_only1layer")},
      {"no layers", 0, -1, 0, true, false, xlate_qstring("ids_only1layer")},
      {"current of two", 2, 1, 1, true, false, xlate_qstring("ids_removecurrent")},
      {"answered No", 2, 1, 0, false, false, xlate_qstring("ids_removelayer")},
      {"answered Yes", 2, 1, 0, true, true, xlate_qstring("ids_removelayer")},
      {"outside", 2, 1, 5, true, false, QString()},
  };
  for (const Case& c : cases) {
    MeasureFixture f;
    if (c.layers == 0) f.container->Clear();
    // Starts at 1 because the fixture brings the first layer.
    for (int i = 1; i < c.layers; ++i) f.container->AddLayer();
    f.container->SetCurrentLayer(c.current);
    RecordingMessageSink sink;
    sink.answerYes = c.yes;
    const size_t before = f.container->layers.size();
    EXPECT_EQ(f.container->RemoveLayer(c.remove, true), c.result) << c.name;
    EXPECT_EQ(f.container->layers.size(), before - (c.result ? 1 : 0)) << c.name;
    EXPECT_EQ(sink.texts.value(0), c.message) << c.name;
    // value(0) gives an empty string for an empty list as well as for an empty message, so the
    // list itself is checked to prove that no box appeared.
    if (c.message.isEmpty()) {
      EXPECT_TRUE(sink.texts.isEmpty()) << c.name;
    }
  }
  // Guards the table above: if the texts were empty or equal, its comparisons could pass without
  // telling the messages apart.
  ASSERT_FALSE(xlate_qstring("ids_only1layer").isEmpty());
  ASSERT_NE(xlate_qstring("ids_only1layer"), xlate_qstring("ids_removecurrent"));
}

TEST(LayerContainer, CurrentLayerVisibilityAndImageRectangle) {
  MeasureFixture f;
  f.services.active = f.container.get();
  CLayer* second = f.container->AddLayer();
  // Adding made the second layer current, and only a layer that is not current can be toggled.
  f.container->SetCurrentLayer(0);
  f.container->ToggleLayerVisibility(1);
  EXPECT_EQ(second->bVisible, 0u);
  f.container->SetCurrentLayer(1);
  EXPECT_EQ(second->bVisible, 1u) << "a current layer is always visible";
  f.container->ToggleLayerVisibility(1);
  EXPECT_EQ(second->bVisible, 1u) << "the current layer's visibility cannot be toggled";
  // 7 is past the end, which leaves no current layer instead of keeping the old one.
  f.container->SetCurrentLayer(7);
  EXPECT_EQ(f.container->currentLayer, nullptr);
  EXPECT_EQ(f.container->currentIndex, -1);

  f.container->SetImageRect({10, 5, 2, 1});
  EXPECT_EQ(f.container->imageRect.left, 2);
  EXPECT_EQ(f.container->imageRect.top, 1);
  EXPECT_EQ(f.container->imageRect.right, 10);
  EXPECT_EQ(f.container->imageRect.bottom, 5);
  // Left equals right, so the width is zero and the rectangle set before must remain.
  f.container->SetImageRect({4, 4, 4, 9});
  EXPECT_EQ(f.container->imageRect.right, 10) << "an empty rectangle is ignored";
}

TEST(LayerContainer, FindByViewAnswersFromTheCacheAndTheSettingsFindItThroughIt) {
  MeasureFixture f;
  QWidget other, lonely;
  CLayerContainer second(f.services, &other);
  EXPECT_EQ(f.services.FindByView(&other), &second);
  EXPECT_EQ(f.services.foundView, &other);
  // The cache answers a repeated window without a search.
  std::vector<CLayerContainer*> saved = f.services.containers;
  // With the list empty a search would find nothing, so an answer can only come from the cache.
  f.services.containers.clear();
  EXPECT_EQ(f.services.FindByView(&other), &second);
  // Put back because the next lookup searches the list again.
  f.services.containers = saved;
  EXPECT_EQ(f.services.FindByView(&lonely), nullptr);
  EXPECT_EQ(f.services.FindByView(nullptr), nullptr);

  // From here the settings reach the containers only through their registry interface, and
  // activating a view must make its container the active one.
  f.state.containers = &f.services;
  ActivateViewMeasurements(f.state, &f.view);
  EXPECT_EQ(f.services.active, f.container.get());
  ActivateViewMeasurements(f.state, &other);
  EXPECT_EQ(f.services.active, &second);
}

TEST(LayerContainer, SingleSelectionIsOneObjectOrOnePresetCombination) {
  MeasureFixture f;
  Point* a = f.Add<Point>(QPoint(1, 1));
  Point* b = f.Add<Point>(QPoint(5, 5));
  Point* c = f.Add<Point>(QPoint(9, 9));
  EXPECT_FALSE(f.container->HasSingleSelection());
  f.container->selection.Select(a, false, false, false);
  EXPECT_TRUE(f.container->HasSingleSelection());
  f.container->selection.Select(b, false, true, false);
  EXPECT_FALSE(f.container->HasSingleSelection()) << "two unrelated objects";
  CCombination pair;
  pair.typeKey = "c0ffee00-0000-4000-8000-000000000001";
  // The members are the two objects selected at this point, so the same selection that was refused
  // before now counts as single.
  pair.members = {a, b};
  f.layer->combinations.push_back(pair);
  EXPECT_TRUE(f.container->HasSingleSelection()) << "the member set of a preset combination";
  f.container->selection.Select(c, false, true, false);
  // Three objects are selected and the combination has two members, so the sizes already differ.
  EXPECT_FALSE(f.container->HasSingleSelection());
  // Selecting a member with the whole combination takes every member.
  f.container->selection.Select(b, false, false, true);
  EXPECT_EQ(f.container->selection.selected, (std::vector<Mobj*>{a, b}));
}

TEST(LayerContainer, OffsetAllShiftsEveryObjectOfEveryLayer) {
  MeasureFixture f;
  Point* a = f.Add<Point>(QPoint(10, 20));
  f.container->AddLayer();
  // Put into the second layer, which AddLayer made current, to show that the shift is not limited
  // to one layer: (30, 40) minus (5, 7) is (25, 33).
  auto* b = static_cast<Point*>(f.container->currentLayer->AddObject(std::make_unique<Point>(f.state, QPoint(30, 40))));
  f.container->OffsetAllObjects(5, 7);
  EXPECT_EQ(a->Position(), QPoint(5, 13));
  EXPECT_EQ(b->Position(), QPoint(25, 33));
}

// Counts the pixels of one colour.
int CountColour(const QImage& image, QRgb colour) {
  // Only exact matches count; pixels blended at an edge are left out.
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
  }
  return n;
}

// Gives each layer a rectangle of its own colour and place, so that counting green pixels tells
// whether the hidden layer was painted.
TEST(LayerContainer, BurningInDrawsHiddenLayersAndNoHandles) {
  MeasureFixture f;
  const auto addRect = [&](CLayer* layer, RectI bounds, uint32_t colour) {
    auto rect = std::make_unique<Rect>(f.state, 0, QPoint(bounds.left, bounds.top));
    rect->bounds = bounds;
    rect->logpen.lopnColor = colour;
    rect->labelMix = 0;
    return layer->AddObject(std::move(rect));
  };
  Mobj* shown = addRect(f.layer, {10, 10, 40, 40}, 0x0000FF);  // red
  CLayer* hidden = f.container->AddLayer();
  addRect(hidden, {60, 60, 100, 90}, 0x00FF00);  // green
  // The added layer is current and could not be hidden, so the first one is made current before
  // the toggle.
  f.container->SetCurrentLayer(0);
  f.services.active = f.container.get();
  f.container->ToggleLayerVisibility(1);
  ASSERT_EQ(hidden->bVisible, 0u);

  const auto render = [&](bool burnIn, bool selected) {
    // Each rendering starts without a selection, so the results do not depend on the order of the
    // calls.
    f.container->selection.Clear();
    if (selected) f.container->selection.Select(shown, false, false, false);
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    f.container->Draw(painter, burnIn, 12, 1);
    return image;
  };
  const QImage view = render(false, true);
  EXPECT_EQ(CountColour(view, qRgb(0, 255, 0)), 0) << "a hidden layer is not drawn in the view";
  EXPECT_GT(CountColour(render(true, false), qRgb(0, 255, 0)), 0) << "burning in draws it";
  EXPECT_NE(view, render(false, false)) << "the view shows the handles of a selected object";
  // Whole images are compared, so a single handle pixel would make them differ.
  EXPECT_EQ(render(true, true), render(true, false)) << "burning in draws no handles";
  EXPECT_EQ(CLayerContainer::BurnInFontHeight(12, 96), -16);
}

TEST(LayerContainer, InsertScaleBarAsksForTheLengthTheCalibrationCalls) {
  struct Case {
    const char* name;
    double resolution;
    bool accept;
    bool inserted;
  };
  for (const Case& c : std::vector<Case>{{"calibrated", 1e6, true, true},
                                         {"uncalibrated", 0, true, true},
                                         {"cancelled", 1e6, false, false},
                                         {"cancelled pixels", 0, false, false}}) {
    MeasureFixture f;
    f.state.units.CurrentUnit = 3;  // millimetre
    // Set directly on the field, so that no resolution event or repaint is involved.
    f.container->resolution = c.resolution;
    int pixelDefault = -1;
    // The runners are shared by the whole program, so the current ones are kept and put back
    // below.
    const auto lengthRunner = CScalebarlenDlg::Runner();
    const auto pixelRunner = CScalebarpxdlg::Runner();
    CScalebarlenDlg::Runner() = [&](CScalebarlenDlg& d) {
      if (!c.accept) return 2;
      d.length = 0.5e-3;  // 0.5 in millimetres
      return 1;
    };
    CScalebarpxdlg::Runner() = [&](CScalebarpxdlg& d) {
      // Notes the value the dialog opens with; accepting leaves it unchanged, so the inserted bar
      // must be 100 pixels long.
      pixelDefault = d.pixelLength;
      if (!c.accept) return 2;
      return 1;
    };
    EXPECT_EQ(f.container->InsertScaleBar(QPoint(40, 50)), c.inserted) << c.name;
    // Restored before the first ASSERT, which may leave the test early: the replacements refer to
    // local variables and must not outlive them.
    CScalebarlenDlg::Runner() = lengthRunner;
    CScalebarpxdlg::Runner() = pixelRunner;
    ASSERT_EQ(f.layer->objects.size(), c.inserted ? 1u : 0u) << c.name;
    if (c.resolution == 0) {
      // pixelDefault starts at -1, so this also shows that an uncalibrated container opened the
      // pixel dialog, even when it was then cancelled.
      EXPECT_EQ(pixelDefault, 100) << c.name;
    }
    if (!c.inserted) continue;
    auto* bar = dynamic_cast<Scalebar*>(f.layer->objects[0].get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Anchor(), QPoint(40, 50));
    if (c.resolution > 0) {
      EXPECT_DOUBLE_EQ(bar->length, 0.5e-3);
      EXPECT_EQ(bar->pixelLength, -1);
    } else {
      EXPECT_EQ(bar->length, 0);
      EXPECT_EQ(bar->pixelLength, 100);
    }
    // The new bar ends up as the whole selection.
    EXPECT_EQ(f.container->selection.selected, std::vector<Mobj*>{bar});
  }
}

TEST(LayerServices, TheDrawingWindowHoldsTheInputLockUntilCleared) {
  MeasureFixture f;
  // Starts as a real window, so the null found at the end can only come from the second call.
  QWidget* locked = &f.view;
  int calls = 0;
  f.state.set_input_lock = [&](QWidget* w) {
    locked = w;
    ++calls;
  };
  QWidget window;
  f.services.SetDrawingWindow(&window);
  EXPECT_EQ(locked, &window);
  EXPECT_EQ(f.services.drawingWindow, &window);
  f.services.SetDrawingWindow(nullptr);
  EXPECT_EQ(locked, nullptr) << "clearing releases the lock";
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace kestrix
