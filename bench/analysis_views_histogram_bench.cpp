// The histogram pane's control painting a 16-bit colour histogram (three curves of
// 65,536 bins) into a 1000 x 300 picture, next to the floor: QPainter::drawPolyline
// of the same points, computed once beforehand, with the same pens and clip into the
// same picture (goal: at most 1.5 times the floor). Figures are reported, never
// asserted.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "histogram_ctrl.h"

namespace {

constexpr int kBins = 65536;

// Three smooth curves with some noise, as a deep camera frame gives.
const std::vector<uint32_t>& Counts() {
  static const std::vector<uint32_t> counts = [] {
    std::vector<uint32_t> c(3 * kBins);
    uint32_t seed = 12345;
    for (int ch = 0; ch < 3; ++ch)
      for (int i = 0; i < kBins; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double x = (i - 20000.0 - 12000.0 * ch) / 9000.0;
        c[size_t(ch) * kBins + size_t(i)] = uint32_t(5000.0 * std::exp(-x * x)) + (seed >> 28);
      }
    return c;
  }();
  return counts;
}

// A linear control of 1000 x 300 showing the histogram.
CHistogramCtrl& Control() {
  static CHistogramCtrl* ctrl = [] {
    auto* c = new CHistogramCtrl(nullptr);
    c->linear = true;
    c->resize(1000, 300);
    c->SetFormat(16, false, false);
    c->PushHistogram(Counts());
    return c;
  }();
  return *ctrl;
}

void BM_HistogramCtrl_Paint(benchmark::State& state) {
  CHistogramCtrl& ctrl = Control();
  QImage image(ctrl.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    ctrl.Paint(painter);
    benchmark::DoNotOptimize(image.bits());
  }
  state.SetItemsProcessed(state.iterations() * 3 * kBins);
  state.SetLabel("ours: CHistogramCtrl paint, 3 x 65,536 bins, 1000 x 300");
}

void BM_HistogramCtrl_DrawPolylineFloor(benchmark::State& state) {
  CHistogramCtrl& ctrl = Control();
  const QRect g = ctrl.GraphRect();
  // The control's points, as its paint computes them (linear axis, 100 %).
  const std::vector<uint32_t>& counts = Counts();
  uint32_t top = 0;
  for (uint32_t c : counts) top = std::max(top, c);
  std::vector<QPoint> points(counts.size());
  const int bottom = g.top() + g.height();
  for (size_t i = 0; i < counts.size(); ++i) {
    const int64_t bin = int64_t(i % kBins);
    const int x = int((bin * 100 * g.width() + kBins * 50) / (int64_t(kBins) * 100)) + g.left();
    const int64_t product = int64_t(g.height()) * counts[i] * 100;
    points[i] = QPoint(x, bottom - 1 - int((product + int64_t(top) * 50) / (int64_t(top) * 100)));
  }
  const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
  QImage image(ctrl.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setClipRect(g);
    for (int ch = 0; ch < 3; ++ch) {
      painter.setPen(QPen(colours[ch], 0));
      painter.drawPolyline(points.data() + size_t(ch) * kBins, kBins);
    }
    benchmark::DoNotOptimize(image.bits());
  }
  state.SetItemsProcessed(state.iterations() * 3 * kBins);
  state.SetLabel("floor: QPainter::drawPolyline of the same points");
}

BENCHMARK(BM_HistogramCtrl_Paint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramCtrl_DrawPolylineFloor)->Unit(benchmark::kMillisecond);

}  // namespace
