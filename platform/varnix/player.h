// The file player: "*" + path opens any file the media reader reads. After Start,
// each Step makes the player's thread decode the next frame and deliver it; after the
// last frame one call with null rows and header says the end. Duration and position
// count frames. Lock: mu_ guards the fields below it; the reader is used by the
// player's thread only once Start has run.
#pragma once

#include "mediaio/media_reader.h"
#include "varnix_handle.h"
#include "win/condition_variable.h"
#include "win/thread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varnix {

class Player final : public Source {
 public:
  // Null when the file is missing or not a video the reader takes.
  static std::shared_ptr<Player> Open(const std::string& path);
  explicit Player(std::unique_ptr<mediaio::MediaReader> reader, const std::string& path);
  ~Player() override;

  const VarnixDeviceInfo& Device() const override { return info_; }
  int32_t Start(VARNIX_FRAME_CALLBACK on_frame, VARNIX_EVENT_CALLBACK on_event, void* ctx) override;
  int32_t Stop() override;
  int32_t Size(int32_t* width, int32_t* height) const override;
  int32_t Step() override;
  int32_t Duration(int32_t* frames) const override;
  int32_t Position(int32_t* frames) const override;

 private:
  void Run();
  // Delivers the next frame; false once the end has been said.
  bool DeliverNext();

  std::unique_ptr<mediaio::MediaReader> reader_;
  VarnixDeviceInfo info_{};
  int64_t duration_ = 0;
  std::atomic<int32_t> position_{0};
  SourceThread thread_;
  std::vector<uint8_t> rows_;
  mediaio::MediaFrame frame_;

  mutable std::mutex mu_;
  win::ConditionVariable wake_;
  bool started_ = false, stop_ = false, ended_ = false;
  uint32_t steps_ = 0;  // asked for, not yet delivered
  VARNIX_FRAME_CALLBACK on_frame_ = nullptr;
  void* ctx_ = nullptr;
};

}  // namespace varnix
