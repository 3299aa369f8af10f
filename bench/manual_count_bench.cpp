// Manual counting's marks: 100,000 marks of seven classes (every shape, numbering on)
// drawn into a 4096 x 3072 picture next to the floor, QPainter::drawRects of the same
// squares without numbers, in the same run (goal: at most 3 times the floor); and the
// erase walk over the 100,000 marks that one click in erase mode takes; and the view
// zoomed in, painting its viewport only. Figures are
// reported, never asserted.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QRect>

#include <random>
#include <vector>

#include "manual_count.h"
#include "manual_count_marks.h"
#include "qt_bench_main.h"

namespace {

using kestrix::ManualCountList;

constexpr int kWidth = 4096, kHeight = 3072;
constexpr int kMarks = 100'000;
constexpr int kDpi = 96;

// Seven classes, one per shape, sizes 1..7, their marks spread over the picture with a
// fixed seed.
ManualCountList Classes() {
  ManualCountList classes(7);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
  for (size_t c = 0; c < classes.size(); ++c) {
    classes[c].colour = kestrix::ManualDefaultColour(c);
    classes[c].size = uint8_t(c + 1);
    classes[c].shape = uint8_t(c);
  }
  for (int i = 0; i < kMarks; ++i) classes[size_t(i % 7)].marks.push_back({x(random), y(random)});
  return classes;
}

const ManualCountList& SharedClasses() {
  static const ManualCountList classes = Classes();
  return classes;
}

void DrawMarks(benchmark::State& state) {
  const ManualCountList& classes = SharedClasses();
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (auto _ : state) {
    QPainter painter(&picture);
    kestrix::DrawManualMarks(painter, classes, {1, 1}, 400, 100, true);
    painter.end();
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.SetItemsProcessed(state.iterations() * kMarks);
  state.SetLabel("ours: 100,000 marks of seven shapes with their numbers");
}

void DrawRectsFloor(benchmark::State& state) {
  const ManualCountList& classes = SharedClasses();
  std::vector<std::vector<QRect>> squares(classes.size());
  for (size_t c = 0; c < classes.size(); ++c) {
    const int half = kestrix::ManualMarkHalfSize(classes[c].size, 100, kDpi);
    for (const kestrix::ViewPoint& p : classes[c].marks)
      squares[c].push_back(QRect(p.x - half, p.y - half, 2 * half, 2 * half));
  }
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (auto _ : state) {
    QPainter painter(&picture);
    for (size_t c = 0; c < classes.size(); ++c) {
      const uint32_t bgr = classes[c].colour;
      const QColor colour(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
      painter.setPen(colour);
      painter.setBrush(colour);
      painter.drawRects(squares[c].data(), int(squares[c].size()));
    }
    painter.end();
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.SetItemsProcessed(state.iterations() * kMarks);
  state.SetLabel("floor: QPainter::drawRects of the same squares, no numbers");
}

void EraseWalk(benchmark::State& state) {
  // A click where no mark lies walks every mark of every class and removes nothing,
  // so each iteration measures the whole walk on the same list.
  ManualCountList classes = SharedClasses();
  for (auto _ : state) {
    const int removed = kestrix::EraseManualMarks(classes, {-1000, -1000}, {0, 0}, {1, 1}, kDpi);
    benchmark::DoNotOptimize(removed);
  }
  state.SetItemsProcessed(state.iterations() * kMarks);
  state.SetLabel("erase walk of one click over 100,000 marks");
}

// The same marks without their numbers, to show how the whole divides between the
// figures and the numbers' glyphs.
void DrawFiguresOnly(benchmark::State& state) {
  const ManualCountList& classes = SharedClasses();
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (auto _ : state) {
    QPainter painter(&picture);
    kestrix::DrawManualMarks(painter, classes, {1, 1}, 400, 100, false);
    painter.end();
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.SetItemsProcessed(state.iterations() * kMarks);
  state.SetLabel("ours without numbers: what the figures take of the whole");
}

// The view zoomed in 4:1 paints a 1920 x 1080 viewport in the middle of the picture:
// a few hundred of the 100,000 marks are on it.
void DrawMarksZoomedView(benchmark::State& state) {
  const ManualCountList& classes = SharedClasses();
  QImage viewport(1920, 1080, QImage::Format_RGB32);
  viewport.fill(Qt::white);
  for (auto _ : state) {
    QPainter painter(&viewport);
    painter.translate(-2 * kWidth + 960, -2 * kHeight + 540);
    kestrix::DrawManualMarks(painter, classes, {4, 1}, 400, 100, true);
    painter.end();
    benchmark::DoNotOptimize(viewport.constBits());
  }
  state.SetItemsProcessed(state.iterations() * kMarks);
  state.SetLabel("ours: the view at 4:1 painting its viewport over the 100,000 marks");
}

BENCHMARK(DrawMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawMarksZoomedView)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawFiguresOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawRectsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(EraseWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
