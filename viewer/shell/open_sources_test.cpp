#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMimeData>
#include <QUrl>

#include "drop_target.h"
#include "main_frame_open.h"

namespace kestrix {
namespace {

QMimeData* Files(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  data->setUrls(urls);
  return data;
}

TEST(DropTarget, UriListKeepsLocalFilesOnly) {
  const QByteArray payload = "# comment\r\nfile:///p/a%20b.tif\r\nhttps://example.invalid/x.jpg\r\n"
                             "not a url\r\nfile:relative.tif\r\n\r\nfile:///p/c.ser\n";
  EXPECT_EQ(ReadUriListPayload(payload), (QStringList{"/p/a b.tif", "/p/c.ser"}));
  EXPECT_TRUE(ReadUriListPayload("").isEmpty());
}

TEST(DropTarget, PrivatePayloadNeedsTwelveBytes) {
  EXPECT_EQ(ReadPrivatePayload(MakePrivatePayload(0x0123456789ABCDEFull)), 0x0123456789ABCDEFull);
  EXPECT_FALSE(ReadPrivatePayload(QByteArray(11, '\x01')));
  EXPECT_EQ(ReadPrivatePayload(QByteArray(12, '\x01')), 0x0101010101010101ull);
}

TEST(DropTarget, DragOverTable) {
  QByteArray bmp = "BM" + QByteArray(12, '\0');
  QByteArray header(40, '\0');
  header[0] = 40;
  header[4] = 1;   // width 1
  header[8] = 1;   // height 1
  header[12] = 1;  // planes
  header[14] = 24;
  bmp += header + QByteArray(4, '\0');
  struct Case {
    const char* what;
    std::function<QMimeData*()> data;
    DragState state;
    DropEffect effect;
  } cases[] = {
      {"tft standard", [] { return Files({"/p/a.tft"}); }, {Edition::kStandard}, DropEffect::Move},
      {"tft astronomy (Rastio knows it)", [] { return Files({"/p/a.tft"}); }, {Edition::kAstronomy}, DropEffect::Move},
      {"ser astronomy", [] { return Files({"/p/a.SER"}); }, {Edition::kAstronomy}, DropEffect::Move},
      {"ser standard", [] { return Files({"/p/a.ser"}); }, {Edition::kStandard}, DropEffect::None},
      {"fit astronomy", [] { return Files({"/p/a.fit"}); }, {Edition::kAstronomy}, DropEffect::Move},
      {"fits standard", [] { return Files({"/p/a.fits"}); }, {Edition::kStandard}, DropEffect::None},
      {"rastio extension", [] { return Files({"/p/x.txt", "/p/a.jpeg"}); }, {Edition::kStandard}, DropEffect::Move},
      {"video, no live frame", [] { return Files({"/p/v.mkv"}); }, {Edition::kStandard}, DropEffect::Move},
      {"video with live frame", [] { return Files({"/p/v.mkv"}); }, {Edition::kStandard, true}, DropEffect::None},
      {"nothing known", [] { return Files({"/p/x.txt"}); }, {Edition::kStandard}, DropEffect::None},
      {"modal dialog", [] { return Files({"/p/a.tif"}); }, {Edition::kStandard, false, true}, DropEffect::None},
      {"thumbnail dragging", [] { return Files({"/p/a.tif"}); }, {Edition::kStandard, false, false, true},
       DropEffect::None},
      {"bmp picture",
       [&] {
         auto* d = new QMimeData;
         d->setData("image/bmp", bmp);
         return d;
       },
       {Edition::kStandard}, DropEffect::Copy},
      {"empty bmp",
       [] {
         auto* d = new QMimeData;
         d->setData("image/bmp", "BM");
         return d;
       },
       {Edition::kStandard}, DropEffect::None},
      {"svg picture",
       [] {
         auto* d = new QMimeData;
         d->setData("image/svg+xml", "<svg/>");
         return d;
       },
       {Edition::kStandard}, DropEffect::Copy},
      {"private format",
       [] {
         auto* d = new QMimeData;
         d->setData(kPrivateDragMime, MakePrivatePayload(7));
         return d;
       },
       {Edition::kStandard}, DropEffect::Copy},
      {"plain text",
       [] {
         auto* d = new QMimeData;
         d->setText("/p/a.tif");
         return d;
       },
       {Edition::kStandard}, DropEffect::None},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QMimeData> data(c.data());
    EXPECT_EQ(DragOverEffect(data.get(), c.state), c.effect) << c.what;
  }
}

TEST(DropTarget, FileDropPostsEachFileOnce) {
  const std::vector<DropPost> posts =
      PlanFileDrop({"/p/a.tif", "/p/v.avi", "/p/a.tif", "/p/x.txt", "/p/s.ser", "/p/t.tft"}, Edition::kStandard);
  EXPECT_EQ(posts, (std::vector<DropPost>{{1125, "/p/a.tif"}, {1428, "/p/v.avi"}, {1125, "/p/t.tft"}}));
  EXPECT_EQ(PlanFileDrop({"/p/s.ser", "/p/f.fits"}, Edition::kAstronomy),
            (std::vector<DropPost>{{1125, "/p/s.ser"}, {1125, "/p/f.fits"}}));
}

TEST(DropTarget, PrivatePayloadReachesOnlyALiveViewOfThisProcess) {
  LiveViewRegistry views;
  std::vector<std::pair<int, int>> received;  // (view, command)
  const uint64_t first = views.Register([&](int command) { received.push_back({1, command}); });
  const uint64_t second = views.Register([&](int command) { received.push_back({2, command}); });
  const auto drop = [&](uint64_t id) {
    QMimeData data;
    data.setData(kPrivateDragMime, MakePrivatePayload(id));
    return DropPrivatePayload(&data, views);
  };
  EXPECT_TRUE(drop(second));
  EXPECT_TRUE(received.empty()) << "posted, not run inside the drop";
  QCoreApplication::processEvents();
  EXPECT_EQ(received, (std::vector<std::pair<int, int>>{{2, 30835}}));
  views.Unregister(first);
  EXPECT_FALSE(drop(first)) << "a closed view";
  EXPECT_FALSE(drop(0x7FFF12345678ull)) << "an id from elsewhere";
  QCoreApplication::processEvents();
  EXPECT_EQ(received.size(), 1u);
}

TEST(OpenSources, VideoFilters) {
  const QString video = "*.wmv;*.asf;*.avi;*.mp4;*.m4v;*.3gp;*.3g2;*.3gp2;*.3gpp;*.mov;*.mkv;*.flv;*.rm;*.rmvb;*.264;*.h264;*.265;*.h265";
  EXPECT_EQ(OpenVideoFilter(Edition::kStandard), "Video Files|" + video + "|All Files|*.*||");
  EXPECT_EQ(OpenVideoFilter(Edition::kAstronomy), "Video Files|*.ser;" + video + "|All Files|*.*||");
  EXPECT_EQ(ImageStackingFilter(), "Video Files|" + video + "|All Files|*.*||");
}

TEST(OpenSources, DeviceCommands) {
  const std::vector<CaptureDeviceEntry> devices{
      {"cam0", "Camera A", 1, 0, 0}, {"cap1", "Grabber (!)", 2, 0, 0}, {"cap2", "Grabber (!)", 3, 0, 5}};
  EXPECT_EQ(DeviceForCommand(devices, 0)->id, "cam0");
  EXPECT_FALSE(DeviceForCommand(devices, 1)) << "a kind-2 entry marked (!)";
  EXPECT_EQ(DeviceForCommand(devices, 2)->value, 5u) << "the mark only counts for kind 2";
  EXPECT_FALSE(DeviceForCommand(devices, 3));
  EXPECT_FALSE(DeviceForCommand(devices, -1));
  EXPECT_FALSE(DeviceForCommand({}, 0));
}

TEST(OpenSources, SourceFailureTexts) {
  struct Case {
    uint32_t code;
    const char* starts;
  } video[] = {{0x80040216, "File not found.\n0x80040216\n/v/a.avi"},
               {0x8004022F, "The format of this video file is not supported.\n0x8004022f\n/v/a.avi"},
               {0x80040240, "The format of this video file is not supported.\n"},
               {0x80040265, "The format of this video file is not supported.\n"},
               {0x80004005, "The video file could not be played.\n0x80004005\n/v/a.avi"}};
  for (const Case& c : video)
    EXPECT_TRUE(SourceFailureText(c.code, true, "/v/a.avi").startsWith(c.starts)) << std::hex << c.code;

  const QString crc = SourceFailureText(0x80070017, false, "Camera A");
  const QString hint = "The camera's data arrived damaged.";
  const qsizetype at = crc.indexOf(hint);
  ASSERT_GT(at, 0) << crc.toStdString();
  EXPECT_EQ(crc[at - 1], QLatin1Char('\n')) << "the hint follows the system text's own line break";
  EXPECT_TRUE(crc.endsWith("again.\n0x80070017\nCamera A")) << crc.toStdString();
  EXPECT_TRUE(SourceFailureText(0x800700AA, false, "Camera A").contains("in use by another program"));
  const QString plain = SourceFailureText(0x80070005, false, "Camera A");
  EXPECT_TRUE(plain.endsWith("\n0x80070005\nCamera A")) << plain.toStdString();
  EXPECT_FALSE(plain.contains("camera's data"));
}

}  // namespace
}  // namespace kestrix
