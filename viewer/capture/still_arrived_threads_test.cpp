// The hand-over of a Varnix still from the camera library's thread: the callback
// copies both blocks before it returns (the library reuses them at once), posts one
// event that owns the copies, and a still for a receiver that has gone frees itself.
#include "capture/still_arrived.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace kestrix {
namespace {

TEST(StillHandOver, TheLibrarysThreadPostsCopiesThatTheEventOwns) {
  std::vector<std::vector<uint8_t>> headers, datas;
  std::vector<int> types;
  StillReceiver receiver([&](const StillArrivedEvent& e) {
    headers.push_back(e.header);
    datas.push_back(e.data);
    types.push_back(e.type);
  });
  constexpr int kStills = 8;
  std::thread library([&] {
    VarnixBitmapHeader header{};
    header.biSize = 40;
    header.biWidth = 4;
    header.biHeight = 2;
    header.biBitCount = 24;
    std::vector<uint8_t> block(32);
    for (int n = 0; n < kStills; ++n) {
      std::memset(block.data(), n + 1, block.size());
      header.biWidth = 4 + n;
      OnVarnixStill(new StillRequest{&receiver, n % 4}, block.data(), uint32_t(block.size()), &header);
      // The library overwrites its blocks as soon as the callback returns.
      std::memset(block.data(), 0xEE, block.size());
      header.biWidth = -1;
    }
    // A still without data or header: its copies are empty, the receiver drops it.
    OnVarnixStill(new StillRequest{&receiver, 0}, nullptr, 0, nullptr);
  });
  library.join();
  QCoreApplication::sendPostedEvents(&receiver);
  ASSERT_EQ(types.size(), size_t(kStills + 1));
  for (int n = 0; n < kStills; ++n) {
    EXPECT_EQ(types[size_t(n)], n % 4);
    ASSERT_EQ(headers[size_t(n)].size(), 40u);
    int32_t width = 0;
    std::memcpy(&width, headers[size_t(n)].data() + 4, 4);
    EXPECT_EQ(width, 4 + n);
    EXPECT_EQ(datas[size_t(n)], std::vector<uint8_t>(32, uint8_t(n + 1)));
  }
  EXPECT_TRUE(headers.back().empty());
  EXPECT_TRUE(datas.back().empty());
}

TEST(StillHandOver, AStillForAReceiverThatHasGoneIsDroppedWithIt) {
  int handled = 0;
  auto receiver = std::make_unique<StillReceiver>([&](const StillArrivedEvent&) { ++handled; });
  std::thread library([&] {
    VarnixBitmapHeader header{};
    uint8_t data[4] = {1, 2, 3, 4};
    OnVarnixStill(new StillRequest{receiver.get(), 0}, data, 4, &header);
  });
  library.join();
  receiver.reset();  // the frame closed before its still was handled
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(handled, 0);
}

}  // namespace
}  // namespace kestrix
