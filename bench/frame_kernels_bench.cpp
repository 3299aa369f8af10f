// Binning, mirror and rotation on synthetic camera frames, each next to its OpenCV
// counterpart and next to memcpy of the same bytes (the physical floor), all in one
// run on the same frames.
//
// Frames: 1920 x 1080 RAW8, 3840 x 2160 RAW12 held in 16-bit samples, 5440 x 3648
// RAW16. Our kernels work in place; OpenCV writes a second buffer. Bytes/s counts
// the source frame's bytes throughout, so the rates compare directly.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <random>
#include <vector>

#include "kernels/binning.h"
#include "kernels/mirror_rotation.h"

namespace {

struct FrameKind {
  uint32_t width, height, sampleBytes, depth;
};
constexpr FrameKind kFrames[] = {
    {1920, 1080, 1, 8},
    {3840, 2160, 2, 12},
    {5440, 3648, 2, 16},
};

size_t FrameBytes(const FrameKind& f) { return size_t(f.width) * f.height * f.sampleBytes; }

// Synthetic frame: noise within the depth, the same for every benchmark of a kind.
const std::vector<uint8_t>& Source(int kind) {
  static std::vector<uint8_t> frames[std::size(kFrames)];
  std::vector<uint8_t>& frame = frames[kind];
  if (frame.empty()) {
    const FrameKind& f = kFrames[kind];
    frame.resize(FrameBytes(f));
    std::mt19937 rng(kind);
    if (f.sampleBytes == 1) {
      for (uint8_t& b : frame) b = uint8_t(rng());
    } else {
      auto* s = reinterpret_cast<uint16_t*>(frame.data());
      for (size_t i = 0; i < frame.size() / 2; ++i) s[i] = uint16_t(rng() >> (32 - f.depth));
    }
  }
  return frame;
}

cv::Mat AsMat(const FrameKind& f, void* data) {
  return cv::Mat(int(f.height), int(f.width), f.sampleBytes == 1 ? CV_8UC1 : CV_16UC1, data);
}

void Label(benchmark::State& state, const FrameKind& f, const char* what) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes(f)));
  state.SetLabel(std::to_string(f.width) + "x" + std::to_string(f.height) + " " +
                 std::to_string(8 * f.sampleBytes) + "-bit " + what);
}

void Memcpy(benchmark::State& state) {
  const FrameKind& f = kFrames[state.range(0)];
  const std::vector<uint8_t>& src = Source(int(state.range(0)));
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  Label(state, f, "memcpy");
}

// Args: frame, factor, method, colour. Binning in place again and again costs the
// same as on a fresh frame: the arithmetic does not depend on the values.
void Bin(benchmark::State& state) {
  const FrameKind& f = kFrames[state.range(0)];
  std::vector<uint8_t> frame = Source(int(state.range(0)));
  const auto factor = uint32_t(state.range(1));
  const auto method = uint8_t(state.range(2));
  const bool colour = state.range(3) != 0;
  for (auto _ : state) {
    ostrel::BinRawFrame(frame.data(), f.width, f.height, f.depth, factor, method, colour);
    benchmark::ClobberMemory();
  }
  const char* methods[] = {"sum", "unclipped", "average"};
  Label(state, f, (std::string(colour ? "bayer " : "mono ") + methods[method >> 6]).c_str());
}

void CvResizeArea(benchmark::State& state) {
  cv::setNumThreads(1);  // our kernels are single-threaded too
  const FrameKind& f = kFrames[state.range(0)];
  std::vector<uint8_t> src = Source(int(state.range(0)));
  const int factor = int(state.range(1));
  const cv::Mat in = AsMat(f, src.data());
  cv::Mat out;
  for (auto _ : state) {
    cv::resize(in, out, cv::Size(int(f.width) / factor, int(f.height) / factor), 0, 0,
               cv::INTER_AREA);
    benchmark::ClobberMemory();
  }
  Label(state, f, "cv::resize INTER_AREA");
}

// Args: frame, direction (1 left-right, 2 top-bottom, 3 both).
void Mirror(benchmark::State& state) {
  const FrameKind& f = kFrames[state.range(0)];
  std::vector<uint8_t> frame = Source(int(state.range(0)));
  const auto direction = uint8_t(state.range(1));
  for (auto _ : state) {
    if (f.sampleBytes == 1)
      ostrel::MirrorImage(direction, f.width, f.height, frame.data(), 1, false);
    else
      ostrel::MirrorImage16(direction, f.width, f.height,
                            reinterpret_cast<uint16_t*>(frame.data()), 1, false);
    benchmark::ClobberMemory();
  }
  Label(state, f, "mirror");
}

void CvFlip(benchmark::State& state) {
  cv::setNumThreads(1);  // our kernels are single-threaded too
  const FrameKind& f = kFrames[state.range(0)];
  std::vector<uint8_t> src = Source(int(state.range(0)));
  const int code = state.range(1) == 1 ? 1 : state.range(1) == 2 ? 0 : -1;
  const cv::Mat in = AsMat(f, src.data());
  cv::Mat out(in.size(), in.type());
  for (auto _ : state) {
    cv::flip(in, out, code);
    benchmark::ClobberMemory();
  }
  Label(state, f, "cv::flip");
}

// Args: frame, turn (0 counter-clockwise, 1 half, 2 clockwise). A quarter turn
// swaps the frame's sides, so the next one turns the turned frame.
void Rotate(benchmark::State& state) {
  const FrameKind& f = kFrames[state.range(0)];
  const int turn = int(state.range(1));
  std::vector<uint8_t> frame = Source(int(state.range(0)));
  frame.resize(ostrel::QuarterTurnBytes(f.width, f.height, 1, f.sampleBytes));
  ostrel::RotateScratch scratch;
  (f.sampleBytes == 1 ? ostrel::AllocRotateBuffer : ostrel::AllocRotateBuffer16)(
      scratch, f.width, f.height, f.width, f.height, 1);
  uint32_t w = f.width, h = f.height;
  for (auto _ : state) {
    if (f.sampleBytes == 1) {
      if (turn == 1) ostrel::Rotate180(frame.data(), w, h, 1);
      else if (turn == 0) ostrel::Rotate90Ccw(frame.data(), frame.size(), &scratch, w, h, 1);
      else ostrel::Rotate90Cw(frame.data(), frame.size(), &scratch, w, h, 1);
    } else {
      auto* p = reinterpret_cast<uint16_t*>(frame.data());
      if (turn == 1) ostrel::Rotate180_16(p, w, h, 1);
      else if (turn == 0) ostrel::Rotate90Ccw16(p, frame.size(), &scratch, w, h, 1);
      else ostrel::Rotate90Cw16(p, frame.size(), &scratch, w, h, 1);
    }
    if (turn != 1) std::swap(w, h);
    benchmark::ClobberMemory();
  }
  Label(state, f, turn == 1 ? "rotate 180" : "rotate 90");
}

void CvRotate(benchmark::State& state) {
  cv::setNumThreads(1);  // our kernels are single-threaded too
  const FrameKind& f = kFrames[state.range(0)];
  std::vector<uint8_t> src = Source(int(state.range(0)));
  const int turn = int(state.range(1));
  const int code = turn == 0 ? cv::ROTATE_90_COUNTERCLOCKWISE
                   : turn == 1 ? cv::ROTATE_180 : cv::ROTATE_90_CLOCKWISE;
  const cv::Mat in = AsMat(f, src.data());
  cv::Mat out;
  for (auto _ : state) {
    cv::rotate(in, out, code);
    benchmark::ClobberMemory();
  }
  Label(state, f, turn == 1 ? "cv::rotate 180" : "cv::rotate 90");
}

void PerFrame(benchmark::internal::Benchmark* b, std::initializer_list<std::vector<int64_t>> rest) {
  for (int64_t frame = 0; frame < int64_t(std::size(kFrames)); ++frame)
    for (std::vector<int64_t> args : rest) {
      args.insert(args.begin(), frame);
      b->Args(args);
    }
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Memcpy)->Apply([](auto* b) { PerFrame(b, {{}}); });
BENCHMARK(Bin)->Apply([](auto* b) {
  PerFrame(b, {{2, 0x80, 0}, {3, 0x80, 0}, {4, 0x80, 0}, {8, 0x80, 0},
               {2, 0x00, 0}, {2, 0x40, 0}, {2, 0x00, 1}, {4, 0x80, 1}, {8, 0x80, 1}});
});
BENCHMARK(CvResizeArea)->Apply([](auto* b) { PerFrame(b, {{2}, {3}, {4}, {8}}); });
BENCHMARK(Mirror)->Apply([](auto* b) { PerFrame(b, {{1}, {2}, {3}}); });
BENCHMARK(CvFlip)->Apply([](auto* b) { PerFrame(b, {{1}, {2}, {3}}); });
BENCHMARK(Rotate)->Apply([](auto* b) { PerFrame(b, {{0}, {1}, {2}}); });
BENCHMARK(CvRotate)->Apply([](auto* b) { PerFrame(b, {{0}, {1}, {2}}); });

}  // namespace

BENCHMARK_MAIN();
