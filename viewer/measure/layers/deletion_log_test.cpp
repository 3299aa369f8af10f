/*
 * Runs the deletion log against a real file in a temporary folder and compares its bytes. Some
 * tests reach the log through deleting a selection or destroying the container, others call the
 * append function directly to isolate encoding or an empty path. Expected lines are built from the
 * points themselves, which has to happen before the deletion destroys them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "deletion_log.h"
#include "layer.h"
#include "layer_container.h"
#include "point_object.h"
#include "test_message_sink.h"
#include "testing/measure_fixture.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using measure_test::MeasureFixture;

// A log in a fresh folder, with the factory columns narrowed to the centre and the
// type name, and the profile the log reads its encoding from.
class LogFixture : public MeasureFixture {
 public:
  // Four columns are made visible, but the log leaves out the row number and the name, so the
  // centre and the type name are what LineOf expects.
  LogFixture() {
    ResetMeasureListLayout(state.layout, 96);
    state.layout.visible = {};
    for (const size_t k : {0, 1, 2, 26}) state.layout.visible[k] = 1;
    state.store = &store;
    services.deletionLogPath = folder.filePath(QStringLiteral("deleted.csv"));
  }
  // Kept apart from the path: with a path but without this flag, deletions write nothing.
  void SwitchOn() { services.deletionLog = true; }
  QByteArray Log() const {
    QFile file(services.deletionLogPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }
  // The line a point writes: its centre and its type's name.
  static QByteArray LineOf(const Point& p) {
    QString centre;
    p.FormatCenter(centre);
    return ("\"" + centre + "\"," + p.GetTypeName()).toUtf8() + "\r\n";
  }
  QTemporaryDir folder;
};

TEST(DeletionLog, DeletingTheSelectionLogsItWithoutAsking) {
  LogFixture f;
  f.SwitchOn();
  Point* a = f.Add<Point>(QPoint(1, 2));
  Point* b = f.Add<Point>(QPoint(3, 4));
  Point* c = f.Add<Point>(QPoint(5, 6));
  const QByteArray expected = LogFixture::LineOf(*c) + LogFixture::LineOf(*a);
  // Point c is selected before a, though a was added first, so the expected lines tell selection
  // order from layer order.
  f.container->selection.Select(c, false, false, false);
  f.container->selection.Select(a, false, true, false);
  RecordingMessageSink sink;
  f.layer->DeleteSelection(false, true, false);
  EXPECT_TRUE(sink.texts.isEmpty()) << "the log is on: no question";
  EXPECT_EQ(f.layer->objects.size(), 1u);
  EXPECT_EQ(f.Log(), expected) << "in selection order, without number and name";
  // Cutting is no deletion for the log, and neither is the list's delete by index.
  f.container->selection.Select(b, false, false, false);
  // The first argument makes this a cut. It removes b, so the point added next is alone in the
  // layer and has index 0.
  f.layer->DeleteSelection(true, true, false);
  f.Add<Point>(QPoint(7, 8));
  EXPECT_TRUE(f.layer->DeleteObjectsByIndex({0}, false));
  EXPECT_TRUE(f.layer->objects.empty());
  EXPECT_EQ(f.Log(), expected);
}

TEST(DeletionLog, AClosingPictureLogsEveryObjectInLayerOrder) {
  LogFixture f;
  Point* a = f.Add<Point>(QPoint(1, 2));
  f.container->AddLayer();
  Point* b = static_cast<Point*>(f.container->currentLayer->AddObject(std::make_unique<Point>(f.state, QPoint(3, 4))));
  Point* c = f.Add<Point>(QPoint(5, 6));  // the first layer again
  // Both points of the first layer come before b, although c was added last: the log goes layer by
  // layer, not by time of creation.
  const QByteArray expected = LogFixture::LineOf(*a) + LogFixture::LineOf(*c) + LogFixture::LineOf(*b);
  f.SwitchOn();
  // Destroying the container stands for closing the picture; a, b and c dangle from here on, and
  // just the prepared bytes are used.
  f.container.reset();
  EXPECT_EQ(f.Log(), expected);
  // With the log off nothing is written.
  LogFixture off;
  off.Add<Point>(QPoint(1, 2));
  off.container.reset();
  EXPECT_EQ(off.Log(), QByteArray("<none>"));
}

TEST(DeletionLog, TheFileKeepsTheEncodingItStartedWith) {
  struct Case {
    const char* name;
    QByteArray before;  // null: no file yet
    int csvUtf8;
    QByteArray after;
  };
  // The letter ü is the byte FC in CP1252 and the bytes C3 BC in UTF-8, so the result shows which
  // encoding was used. In the last two rows the file's start contradicts the profile, and the file
  // wins.
  const Case cases[] = {
      {"new, ANSI", QByteArray(), 0, "gr\xFCn\r\n"},
      {"new, UTF-8", QByteArray(), 1, "\xEF\xBB\xBFgr\xC3\xBCn\r\n"},
      {"marked, profile ANSI", "\xEF\xBB\xBFx\r\n", 0, "\xEF\xBB\xBFx\r\ngr\xC3\xBCn\r\n"},
      {"unmarked, profile UTF-8", "x\r\n", 1, "x\r\ngr\xFCn\r\n"},
  };
  for (const Case& c : cases) {
    LogFixture f;
    f.store.WriteProfileInt("Settings", "CSVUTF8", c.csvUtf8);
    if (!c.before.isNull()) {
      QFile file(f.services.deletionLogPath);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.before);
    }
    // One column: a script's text.
    f.state.layout.visible = {};
    // The ids array says which column stands at a position and the visible array whether it is
    // shown, so both are set at position 2.
    f.state.layout.ids[2] = ColumnKey::Custom("{C1}");
    f.state.layout.visible[2] = 1;
    Point* p = f.Add<Point>(QPoint(1, 2));
    p->bComplete = true;
    CustomCalculation script;
    script.objectType = p->GetMeasureType();
    // The script reaches the row through two matches: the same key as the column above, and the
    // point's own measure type.
    script.customColumn = "{C1}";
    script.code = "function main(o) return 'grün' end";
    f.state.presets.CustomCalculationList.emplace({script});
    Mobj* objects[] = {p};
    EXPECT_TRUE(AppendToDeletionLog(f.services, objects)) << c.name;
    EXPECT_EQ(f.Log(), c.after) << c.name;
  }
}

TEST(DeletionLog, AFileThatCannotBeOpenedShowsTheErrorAndTheDeletionGoesOn) {
  LogFixture f;
  f.SwitchOn();
  // The folder "missing" does not exist and QFile does not create folders, so opening fails.
  f.services.deletionLogPath = f.folder.filePath(QStringLiteral("missing/deleted.csv"));
  Point* a = f.Add<Point>(QPoint(1, 2));
  f.container->selection.Select(a, false, false, false);
  RecordingMessageSink sink;
  f.layer->DeleteSelection(false, true, false);
  ASSERT_EQ(sink.texts.size(), 1);
  EXPECT_TRUE(sink.texts[0].contains(QStringLiteral("deleted.csv"))) << sink.texts[0].toStdString();
  EXPECT_TRUE(f.layer->objects.empty());
  // No path chosen yet: nothing to write, nothing to say.
  f.services.deletionLogPath.clear();
  Mobj* objects[] = {f.Add<Point>(QPoint(1, 2))};
  EXPECT_TRUE(AppendToDeletionLog(f.services, objects));
  // Still the one message from the failed deletion: an empty path counts as success and shows
  // nothing.
  EXPECT_EQ(sink.texts.size(), 1);
}

}  // namespace
}  // namespace kestrix
