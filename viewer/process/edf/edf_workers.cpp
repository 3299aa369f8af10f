// The stacker's worker threads: the rule for how many, their loop, and the dispatch
// of one parallel step over them.
#include "edf_stacker.h"

#include <algorithm>
#include <iterator>

namespace {

// What each job code does and how its rows are shared out.
constexpr EdfJobCode kEdfJobCodes[] = {
    {1, EdfSplit::kEnd},              // end the worker thread
    {2, EdfSplit::kRows},             // extract red x 16 into a level-0 channel plane
    {3, EdfSplit::kRows},             // ... green
    {4, EdfSplit::kRows},             // ... blue
    {5, EdfSplit::kSmallTo510},       // 5 x 5 box mean of a level
    {6, EdfSplit::kSmallToWorkers},   // 2 x 2 mean into the next level and its low-pass copy
    {7, EdfSplit::kSmallToWorkers},   // upsample a level by 2 x 2 replication
    {8, EdfSplit::kSmallToWorkers},   // subtract the smoothed upsampled level
    {9, EdfSplit::kSmallToWorkers},   // select the coefficients of one level
    {10, EdfSplit::kRows},            // select the level-0 coefficients
    {11, EdfSplit::kSmallToWorkers},  // accumulate the weighted coefficients of one level
    {12, EdfSplit::kRows},            // accumulate the weighted level-0 coefficients
    {13, EdfSplit::kRows},            // luminance (blue + green + red) / 3
    {14, EdfSplit::kSmallToWorkers},  // activity pyramid: 2 x 2 mean
    {15, EdfSplit::kSmallToWorkers},  // activity pyramid: replication
    {16, EdfSplit::kSmallToWorkers},  // activity pyramid: squared Laplacian
    {17, EdfSplit::kSmallToWorkers},  // depth-map hole filling: the first pass from the valid neighbours
    {18, EdfSplit::kSmallToWorkers},  // ... the filled pixels written back into the map
    {19, EdfSplit::kSmallToWorkers},  // ... 3 x 3 mean of the unknown pixels
    {20, EdfSplit::kSmallToWorkers},  // ... the remaining pixels' depths from the filled values
    {21, EdfSplit::kSmallToWorkers},  // depth-map multigrid: restriction to the coarser level
    {22, EdfSplit::kSmallToWorkers},  // ... prolongation of the coarser level
    {23, EdfSplit::kSmallToWorkers},  // ... 5-point mean of the unknown pixels
    {24, EdfSplit::kRows},            // alignment cost on a sparse grid
    {25, EdfSplit::kRows},            // alignment cost inside a centred circle
    {26, EdfSplit::kSmallToWorkers},  // 2 x 2 colour mean of a frame level
    {27, EdfSplit::kRows},            // shift-and-scale resampling of a frame
    {28, EdfSplit::kRows},            // rotation, scale and shift resampling
    {29, EdfSplit::kRows},            // nearest-pixel rotation for the angle search
};

constexpr int64_t kWorkPerWorker = 4194304;

}  // namespace

const EdfJobCode* edf_job_code(int32_t code) {
  const auto row = std::find_if(std::begin(kEdfJobCodes), std::end(kEdfJobCodes),
                                [code](const EdfJobCode& r) { return r.code == code; });
  return row == std::end(kEdfJobCodes) ? nullptr : row;
}

int32_t EdfStacker::WorkerRule(int32_t frames, int32_t width, int32_t height, int32_t padded_width,
                               int32_t padded_height, uint32_t processors) {
  const int64_t work = int64_t(frames) * padded_width * padded_height;
  if (frames <= 3 || work / kWorkPerWorker < 2 || width < 128 || height < 128 || processors < 2) return 0;
  int64_t n = std::min<int64_t>({int64_t(processors), kEdfMaxWorkers, work / kWorkPerWorker});
  n &= ~int64_t(1);  // always an even number
  return n < 2 ? 0 : int32_t(n);
}

void edf_start_workers(EdfStacker& stacker) {
  stacker.StartWorkers(EdfStacker::WorkerRule(stacker.frame_count(), stacker.Width(), stacker.Height(),
                                              stacker.padded_width(), stacker.padded_height(), edf_processor_count()));
}

void edf_worker_thread(EdfStacker* stacker, int32_t index) { stacker->WorkerLoop(index); }

void EdfStacker::StartWorkers(int32_t count) {
  count = std::min(count, kEdfMaxWorkers);
  if (count < 2 || workers_ != 0) return;
  int32_t started = 0;
  for (int32_t i = 0; i < count; ++i) {
    start_[size_t(i)] = std::make_unique<win::Event>(win::Event::ResetMode::kAuto, false);
    done_[size_t(i)] = std::make_unique<win::Event>(win::Event::ResetMode::kAuto, false);
    auto thread = std::make_unique<win::Thread>();
    if (!thread->Start([this, i] { edf_worker_thread(this, i); }, win::ThreadOptions{}.WithName("edf-worker"))) break;
    threads_[size_t(i)] = std::move(thread);
    ++started;
  }
  workers_ = started;
  // One worker alone is no help: the steps then run on the job thread.
  if (workers_ < 2) StopWorkers();
}

void EdfStacker::StopWorkers() {
  job_code_ = 1;
  for (size_t i = 0; i < threads_.size(); ++i) {
    if (threads_[i]) start_[i]->Set();
  }
  for (size_t i = 0; i < threads_.size(); ++i) {
    if (threads_[i]) threads_[i]->Join(INFINITE);
    threads_[i].reset();
    start_[i].reset();
    done_[i].reset();
  }
  workers_ = 0;
  job_code_ = 0;
}

void EdfStacker::WorkerLoop(int32_t index) {
  const size_t i = size_t(index);
  for (;;) {
    start_[i]->Wait(INFINITE);
    if (job_code_ == 1) return;
    kernel_(kernel_args_, records_[i]);
    done_[i]->Set();
  }
}

int64_t EdfStacker::Dispatch(int32_t code, void (*thunk)(const void*, EdfWorkerRecord&), const void* args,
                             int32_t rows) {
  const EdfJobCode* row = edf_job_code(code);
  if (workers_ < 2 || row == nullptr || row->split == EdfSplit::kEnd) {
    EdfWorkerRecord record;
    thunk(args, record);
    return record.sum;
  }
  const bool alone = (row->split == EdfSplit::kSmallTo510 && rows <= 510) ||
                     (row->split == EdfSplit::kSmallToWorkers && rows <= workers_);
  const int32_t participants = alone ? 1 : workers_;
  job_code_ = code;
  kernel_ = thunk;
  kernel_args_ = args;
  for (int32_t i = 0; i < participants; ++i) records_[size_t(i)] = EdfWorkerRecord{i, participants, 0};
  for (int32_t i = 0; i < participants; ++i) start_[size_t(i)]->Set();
  int64_t sum = 0;
  for (int32_t i = 0; i < participants; ++i) {
    done_[size_t(i)]->Wait(INFINITE);
    sum += records_[size_t(i)].sum;
  }
  return sum;
}
