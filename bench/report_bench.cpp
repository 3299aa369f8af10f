// Reports and page layouts. The page layout's row: one A4 page at 300 dpi (2480 x
// 3508) composed from 12 camera-sized pictures (1920 x 1080, 24 bits) with its title,
// captions, page number, footer and the 24-bit copy, beside QPainter drawing the same
// 12 pictures (prepared once as top-down QImages) scaled into the same cells of a
// white surface, without captions or copy: the floor. Goal: at most 1.5 x the floor.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <vector>

#include "foundation/bitmap_preview.h"
#include "imaging/dib_fixtures.h"
#include "report/mosaic_page.h"
#include "widget_bench_main.h"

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

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
