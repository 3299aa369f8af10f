// Reports filled into templates: a document with a table of 1,000 rows and 10
// pictures, and a workbook of 5,000 table rows, each next to unzipping and re-zipping
// its filled package unchanged (the floor: a fill has to produce at least those
// bytes). Figures are table rows per second. Goal: each fill at most 3 x its floor.
// Beside them, the document filled without pictures, and the picture encoder alone with
// the sizes it gives.
//
// The page layout's row: one A4 page at 300 dpi (2480 x 3508) composed from 12
// camera-sized pictures (1920 x 1080, 24 bits) with its title, captions, page number,
// footer and the 24-bit copy, beside QPainter drawing the same 12 pictures (prepared
// once as top-down QImages) scaled into the same cells of a white surface, without
// captions or copy: the floor. Goal: at most 1.5 x the floor.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "foundation/bitmap_preview.h"
#include "imaging/dib_fixtures.h"
#include "office/package.h"
#include "office/package_builder.h"
#include "office/png_writer.h"
#include "office/report_values.h"
#include "office/word_fill.h"
#include "office/workbook_builder.h"
#include "office/workbook_fill.h"
#include "qt_bench_main.h"
#include "report/mosaic_page.h"
#include "zip/archive_entries.h"
#include "zip/archive_writer.h"

namespace {

using namespace office;

constexpr int kDocumentRows = 1000;
constexpr int kDocumentPictures = 10;
constexpr int kWorkbookRows = 5000;
constexpr int kColumns = 8;

// Rows of measurement texts as the measurement list shows them.
std::vector<QStringList> Rows(int count) {
  std::vector<QStringList> rows;
  for (int r = 0; r < count; ++r) {
    QStringList row{QString::number(r + 1)};
    for (int c = 1; c < kColumns; ++c) row << QString::number((r + 1) * 1.25 + c, 'f', 2);
    row.back() = QStringLiteral("object %1").arg(r + 1);
    rows.push_back(row);
  }
  return rows;
}

ReportValues Values(int rows, int pictures = 0) {
  ReportValues values;
  values.stamps = {{"{{YYYY}}", "2005"}, {"{{mm}}", "03"}, {"{{DD}}", "07"}, {"{{LU}}", "micrometre"}};
  for (int c = 0; c < kColumns; ++c) values.titles << QStringLiteral("Column %1").arg(c + 1);
  values.sheets = {Rows(rows)};
  // Camera pictures of a report's size.
  for (int i = 0; i < pictures; ++i) {
    QImage image(640, 480, QImage::Format_RGB888);
    image.fill(QColor::fromHsv(i * 36, 160, 200));
    values.images.push_back(image);
  }
  return values;
}

// A report document: a title with stamps, a one-column table of the titles' row and
// the table's row (split into the columns on filling), and ten picture placeholders
// sharing one placeholder image.
const QByteArray& DocumentTemplateBytes() {
  static const QByteArray bytes = [] {
    using namespace testing;
    std::string body = P(R("Report of {{DD}}.{{mm}}.{{YYYY}}, lengths in {{LU}}", "<w:b/>")) +
                       Table({{"{{MH}}"}, {"{{MT}}"}}, 9000);
    for (int i = 1; i <= kDocumentPictures; ++i) {
      const std::string title = "{{IP" + std::to_string(i) + "}}";
      Pic pic;  // filled by name: GCC warns of the fields a designated list leaves out
      pic.title = title;
      pic.cx = 2880000;
      pic.cy = 2160000;
      pic.rid = "rIdPlaceholder";
      pic.id = i;
      body += Picture(pic);
    }
    body += P(R("Checked by"));
    return BuildPackage(DocxParts(body, ImageRel("rIdPlaceholder", "media/image1.png"),
                                  {{"word/media/image1.png", SolidPng(40, 30, 0x808080).toStdString()}}));
  }();
  return bytes;
}

// A report workbook: a title with stamps, the header and the table's row, styled, and
// a note below the table.
const QByteArray& WorkbookTemplateBytes() {
  static const QByteArray bytes = [] {
    testing::WorkbookTemplate book;
    book.strings = "<si><t>Report of {{DD}}.{{mm}}.{{YYYY}}, lengths in {{LU}}</t></si><si><t>{{MH}}</t></si>"
                   "<si><t>{{MT}}</t></si><si><t>Checked by</t></si>";
    std::string row5;
    for (int c = 1; c < kColumns; ++c) row5 += "<c r=\"" + std::string(1, char('A' + c)) + "5\" s=\"2\"/>";
    book.sheets = {R"(<sheetData><row r="1"><c r="A1" t="s" s="1"><v>0</v></c></row>)"
                   R"(<row r="4"><c r="A4" t="s" s="1"><v>1</v></c></row>)"
                   R"(<row r="5"><c r="A5" t="s" s="3"><v>2</v></c>)" + row5 + "</row>" +
                   R"(<row r="7"><c r="A7" t="s"><v>3</v></c></row></sheetData>)"
                   R"(<mergeCells count="1"><mergeCell ref="A7:C7"/></mergeCells>)"};
    return testing::BuildPackage(testing::XlsxParts(book));
  }();
  return bytes;
}

using FillFunction = Error (*)(Package&, const ReportValues&);

// One report as the program makes it: the template read, filled and written.
Result<QByteArray> FillOnce(const QByteArray& templateBytes, FillFunction fill, const ReportValues& values) {
  Result<Package> package = Package::FromBytes(templateBytes);
  if (!package.ok()) return {{}, package.error};
  if (const Error filled = fill(package.value, values); !filled.ok()) return {{}, filled};
  return package.value.Save();
}

void Fill(benchmark::State& state, const QByteArray& templateBytes, FillFunction fill, const ReportValues& values, int rows) {
  for (auto _ : state) {
    const Result<QByteArray> saved = FillOnce(templateBytes, fill, values);
    if (!saved.ok()) state.SkipWithError(qPrintable(saved.error.message));
    benchmark::DoNotOptimize(saved.value.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}

void FillDocumentOf1000RowsAnd10Pictures(benchmark::State& state) {
  Fill(state, DocumentTemplateBytes(), FillDocument, Values(kDocumentRows, kDocumentPictures), kDocumentRows);
}

// The same document with no pictures given (their placeholders stay): the share of the
// fill that is not picture encoding.
void FillDocumentOf1000RowsWithoutPictures(benchmark::State& state) {
  Fill(state, DocumentTemplateBytes(), FillDocument, Values(kDocumentRows), kDocumentRows);
}

void FillWorkbookOf5000Rows(benchmark::State& state) {
  Fill(state, WorkbookTemplateBytes(), FillWorkbook, Values(kWorkbookRows), kWorkbookRows);
}

// Every entry of the package expanded and deflated again, nothing changed.
void UnzipAndRezip(benchmark::State& state, const QByteArray& package, int rows) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(package.data()), size_t(package.size()));
  for (auto _ : state) {
    std::vector<zip::StoredEntry> entries;
    if (!zip::ReadAllEntries(bytes, entries).empty()) state.SkipWithError("the package does not read");
    std::vector<zip::EntryData> again;
    for (zip::StoredEntry& e : entries) again.push_back({std::move(e.name), std::move(e.data)});
    benchmark::DoNotOptimize(zip::WriteArchive(again).data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * rows);
}

void UnzipRezipFilledDocumentFloor(benchmark::State& state) {
  static const Result<QByteArray> filled =
      FillOnce(DocumentTemplateBytes(), FillDocument, Values(kDocumentRows, kDocumentPictures));
  if (!filled.ok()) state.SkipWithError(qPrintable(filled.error.message));
  UnzipAndRezip(state, filled.value, kDocumentRows);
}

void UnzipRezipFilledWorkbookFloor(benchmark::State& state) {
  static const Result<QByteArray> filled = FillOnce(WorkbookTemplateBytes(), FillWorkbook, Values(kWorkbookRows));
  if (!filled.ok()) state.SkipWithError(qPrintable(filled.error.message));
  UnzipAndRezip(state, filled.value, kWorkbookRows);
}

// The pictures a report holds, encoded alone: the document's ten flat pictures, and ten
// photo-like ones (smooth shading with sensor noise), on one thread and on all cores.
// Counters give the encoded size, which users keep, beside the time.
std::vector<QImage> PhotoLikePictures() {
  std::vector<QImage> pictures;
  uint32_t seed = 1;
  for (int i = 0; i < kDocumentPictures; ++i) {
    QImage image(640, 480, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
      uchar* row = image.scanLine(y);
      for (int x = 0; x < image.width() * 3; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const double shade = 128 + 60 * std::sin(x * 0.0043 + i) + 50 * std::cos(y * 0.021 + x * 0.0013);
        row[x] = uchar(std::clamp(int(shade) + int(seed >> 29) - 3, 0, 255));
      }
    }
    pictures.push_back(image);
  }
  return pictures;
}

void EncodePictures(benchmark::State& state, const std::vector<QImage>& pictures) {
  size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<QByteArray> pngs = EncodePngs(pictures, unsigned(state.range(0)));
    bytes = 0;
    for (const QByteArray& png : pngs) bytes += size_t(png.size());
    benchmark::DoNotOptimize(pngs.data());
  }
  state.counters["png_bytes"] = double(bytes);
  state.counters["raw_bytes"] = double(pictures.size()) * 640 * 480 * 3;
}

void EncodeFlatPictures(benchmark::State& state) {
  static const std::vector<QImage> pictures = Values(0, kDocumentPictures).images;
  EncodePictures(state, pictures);
}

void EncodePhotoLikePictures(benchmark::State& state) {
  static const std::vector<QImage> pictures = PhotoLikePictures();
  EncodePictures(state, pictures);
}

}  // namespace

// The page layout.
namespace {

using kestrix::Dib;

constexpr int kPageWidth = 2480, kPageHeight = 3508;
constexpr int kPictures = 12;

struct ComposeInput {
  std::vector<Dib> pictures;
  std::vector<QImage> peer_pictures;  // the same pixels, top-down
  kestrix::MosaicComposition composition;
};

const ComposeInput& Input() {
  static const ComposeInput input = [] {
    ComposeInput in;
    for (int i = 0; i < kPictures; ++i) {
      Dib dib = kestrix::fixtures::Blank(1920, 1080, 24);
      kestrix::fixtures::Noise(dib, uint32_t(i + 1));
      in.peer_pictures.push_back(DibToQImage(dib));
      in.pictures.push_back(std::move(dib));
    }
    kestrix::MosaicComposition& c = in.composition;
    c.page.width = kPageWidth;
    c.page.height = kPageHeight;
    c.page.footer = QStringLiteral("Specimen 12, stained");
    c.font = QFont(QStringLiteral("DejaVu Sans"));
    c.font.setPixelSize(16);
    c.font_height = 16;
    for (int i = 0; i < kPictures; ++i)
      c.images.push_back({QStringLiteral("capture_%1.tif").arg(i + 1), &in.pictures[size_t(i)]});
    kestrix::LayoutRequest r;
    r.images = kPictures;
    r.page = c.page;
    r.title_height = kestrix::MosaicTitleHeight(c.font);
    r.font_height = c.font_height;
    c.layout = kestrix::ComputePageLayout(r);
    return in;
  }();
  return input;
}

void ComposePage(benchmark::State& state) {
  const ComposeInput& in = Input();
  for (auto _ : state) {
    Dib page = kestrix::ComposeMosaicPage(in.composition, 0);
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void ComposePagePeer(benchmark::State& state) {
  const ComposeInput& in = Input();
  const kestrix::MosaicPage& page = in.composition.layout.page_list[0];
  for (auto _ : state) {
    QImage surface(kPageWidth, kPageHeight, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    for (size_t k = 0; k < page.cells.size(); ++k) {
      const kestrix::FitRect fit = kestrix::FitImageInCell(page.cells[k], in.composition.font_height, 1920, 1080);
      painter.drawImage(QRect(fit.x, fit.y, fit.width, fit.height), in.peer_pictures[page.images[k]]);
    }
    painter.end();
    benchmark::DoNotOptimize(surface.constBits());
  }
  state.counters["pages_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(ComposePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ComposePagePeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK(FillDocumentOf1000RowsAnd10Pictures)->Unit(benchmark::kMillisecond);
BENCHMARK(UnzipRezipFilledDocumentFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(FillDocumentOf1000RowsWithoutPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeFlatPictures)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncodePhotoLikePictures)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FillWorkbookOf5000Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(UnzipRezipFilledWorkbookFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
