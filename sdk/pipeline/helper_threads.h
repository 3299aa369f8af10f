// Helper threads of a colour pipeline: on the band road each runs its part of the frame
// (its run of raw rows through balance, demosaic, the band stages and narrowing), else
// the band stages on its band of the output image, while the frame driver runs the last.
//
// Ownership: the pipeline base starts them (PL_Start) once its pipeline thread runs
// and stops them (PL_Stop) only after that thread stopped, so no frame is in flight
// at either end. Between a driver's WorkEvent and the helpers' DoneEvent a helper owns
// its part's raw rows, output rows and band buffer (or its band's pixels) and its
// HelperCounts, and reads what the driver prepared before setting the event (the
// balanced edge rows, the tables); the events order every hand-over.
#pragma once

#include <cstdint>
#include <thread>

#include "pipeline/band_stages.h"
#include "pipeline/pipeline.h"

namespace ostrel {

// Starts one helper thread; answers false when the thread could not be started.
using PlThreadStarter = bool (*)(std::thread& handle, uint32_t (*entry)(PlThreadParam*),
                                 PlThreadParam* param);
bool PlStartStdThread(std::thread& handle, uint32_t (*entry)(PlThreadParam*), PlThreadParam* param);

// Starts 1 helper (4..7 logical processors) or 3 (8 or more) on a colour pipeline
// without a camera-side image processor whose MultiThread is set; none otherwise.
// `logical_cpus` 0 asks the system. A helper that fails to start is not counted and the
// next one takes its index, so the driver never waits for a helper that does not run.
// Answers the number started.
uint32_t PL_Start(Pipeline* p, uint32_t logical_cpus = 0, PlThreadStarter starter = &PlStartStdThread);

uint32_t threadBottom(PlThreadParam* param);
uint32_t threadBottom16(PlThreadParam* param);

// Driver side of one frame: hands bands to the running helpers, runs the last band,
// waits for the helpers and resets ThreadsDone. Without helpers the whole image is the
// driver's band. Answers the number of helpers that took part.
uint32_t RunFrameBands8(Pipeline& p, const PlBandJob& job, uint8_t* dest, size_t row_samples,
                        int32_t (*own)[256]);
uint32_t RunFrameBands16(Pipeline& p, const PlBandJob& job, uint16_t* dest, size_t row_samples,
                         int32_t (*own)[256]);

}  // namespace ostrel
