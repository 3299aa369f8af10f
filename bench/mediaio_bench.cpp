// MediaReader decoding and converting to BGR24, beside the ffmpeg program decoding the
// same file to raw BGR24 into /dev/null, on 120-frame 3840 x 2160 files written once
// into /dev/shm by the test fixtures. Figures: frames per second (wall clock: both
// decode on several threads). The peer's time includes its start-up, a few
// milliseconds against a second or more of decoding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "mediaio/media_fixtures.h"
#include "mediaio/media_reader.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using mediaio::FixtureKind;

constexpr int kFrames = 120;

// Written on first use and removed at exit; the shm folder keeps disk speed out of it.
const std::string& File(FixtureKind kind) {
  struct Files {
    std::string mjpeg, h264;
    Files() {
      av_log_set_level(AV_LOG_ERROR);
      const std::string base = "/dev/shm/mediaio_bench." + std::to_string(getpid());
      mjpeg = base + ".avi";
      h264 = base + ".mp4";
      for (const auto& [path, kind] : {std::pair{mjpeg, FixtureKind::kMjpegAvi}, std::pair{h264, FixtureKind::kH264Mp4}}) {
        std::string error;
        const mediaio::FixtureVideo video{.kind = kind, .width = 3840, .height = 2160, .frames = kFrames, .fps = 25, .gop = 25};
        if (!mediaio::MediaFixtures::Write(path, video, &error)) {
          std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
          std::exit(1);
        }
      }
    }
    ~Files() {
      std::remove(mjpeg.c_str());
      std::remove(h264.c_str());
    }
  };
  static const Files files;
  return kind == FixtureKind::kMjpegAvi ? files.mjpeg : files.h264;
}

void BM_MediaReader(benchmark::State& state) {
  const std::string& path = File(FixtureKind(state.range(0)));
  int64_t frames = 0;
  mediaio::MediaFrame frame;
  for (auto _ : state) {
    mediaio::MediaStatus status = mediaio::MediaStatus::kOk;
    auto reader = mediaio::MediaReader::Open(path, &status);
    if (reader == nullptr) {
      state.SkipWithError(mediaio::StatusText(status));
      return;
    }
    int n = 0;
    while (reader->Read(frame) == mediaio::MediaStatus::kOk) ++n;
    if (n != kFrames) state.SkipWithError("frames missing");
    benchmark::DoNotOptimize(frame.data.data());
    frames += n;
  }
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BM_FfmpegProgram(benchmark::State& state) {
  const std::string cmd = "ffmpeg -v error -i '" + File(FixtureKind(state.range(0))) +
                          "' -f rawvideo -pix_fmt bgr24 -y /dev/null";
  int64_t frames = 0;
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
    frames += kFrames;
  }
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

// Interleaved per file, five repetitions each: compare the medians.
void Files(benchmark::internal::Benchmark* b) {
  b->ArgNames({"kind"})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
}

}  // namespace

BENCHMARK(BM_MediaReader)->Arg(int(FixtureKind::kMjpegAvi))->Apply(Files);
BENCHMARK(BM_FfmpegProgram)->Arg(int(FixtureKind::kMjpegAvi))->Apply(Files);
BENCHMARK(BM_MediaReader)->Arg(int(FixtureKind::kH264Mp4))->Apply(Files);
BENCHMARK(BM_FfmpegProgram)->Arg(int(FixtureKind::kH264Mp4))->Apply(Files);

BENCHMARK_MAIN();
