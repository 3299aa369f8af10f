/*
 * These tests drive the page through its widgets and check what reaches a fake camera, an
 * in-memory profile, the caller's variables and a pair of serial-port lambdas. The fixture wires
 * all of those into one context, and each test opens its page through the Page helper. Camera
 * traffic is compared as ordered lists of line, code and value, so the order of writes is part of
 * what is checked. UART changes are expected at once, while the exposure window, low-power time
 * and trigger mix are expected only from OnApply.
 */
#include "capture/io_advanced_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

#include "capture/io_camera_fake.h"
#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using Call = IoCameraFake::Call;

class IoAdvancedPageTest : public ::testing::Test {
 protected:
  // The context holds pointers to the fixture's own members, so a test reads the page's effect
  // directly from uart_baud_, mix_ and the others.
  void SetUp() override {
    context_.camera = &camera_;
    context_.profile = &profile_;
    context_.uartEnable = &uart_enable_;
    context_.uartBaudrate = &uart_baud_;
    context_.uartLinemode = &uart_line_;
    context_.triggerMixActive = &mix_;
    context_.triggerMixChanged = [this] { ++mix_changes_; };
    context_.liveHeight = 1080;
    context_.writeUart = [this](const uint8_t* data, uint32_t length) {
      sent_.insert(sent_.end(), data, data + length);
      return int32_t(length);
    };
    // The bytes and the return value are set separately, so a test can return an error or a short
    // count while bytes are still waiting in received_.
    context_.readUart = [this](uint8_t* buffer, uint32_t length) {
      for (uint32_t i = 0; i < length && i < received_.size(); ++i) buffer[i] = received_[i];
      return read_result_;
    };
  }
  // Both flags are set before construction because the page is built from the context. Fake reads,
  // options and capabilities must likewise be in place before this call.
  std::unique_ptr<CIoAdvancedPage> Page(bool uart, bool exposure_active) {
    context_.uart = uart;
    context_.io47 = exposure_active;
    auto page = std::make_unique<CIoAdvancedPage>(context_);
    page->show();
    return page;
  }
  // The expected lists below pair 42 with the enable state, 44 with the rate index and 46 with the
  // line mode index.
  static constexpr std::initializer_list<uint32_t> kUartCodes = {42, 44, 46};

  IoCameraFake camera_;
  MemoryProfileStore profile_;
  TriggerSheetContext context_;
  uint8_t uart_enable_ = 1, uart_baud_ = 3, uart_line_ = 1;
  std::atomic<bool> mix_{false};
  int mix_changes_ = 0;
  std::vector<uint8_t> sent_;
  std::vector<uint8_t> received_;
  int32_t read_result_ = 2;
  RecordingMessageSink sink_;
};

TEST_F(IoAdvancedPageTest, WithoutAUartNothingOfItIsOfferedOrSent) {
  auto page = Page(false, false);
  for (QWidget* w : std::initializer_list<QWidget*>{page->UartEnable(), page->Tx(), page->SendButton(),
                                                    page->ReceiveButton(), page->BaudRate(), page->LineMode()})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  // The context holds rate 3 and line mode 1, yet both lists show entry 0, so kept settings are
  // not displayed when the camera has no UART.
  EXPECT_EQ(page->BaudRate()->currentIndex(), 0);
  EXPECT_EQ(page->LineMode()->currentIndex(), 0);
  EXPECT_FALSE(page->ExposureMode()->isEnabled());
  EXPECT_EQ(page->StartLine()->text(), "0");
  EXPECT_FALSE(page->StartLine()->isEnabled());
  EXPECT_FALSE(page->LowPower()->isEnabled());
  // Called directly, since a disabled button would never deliver a click; the methods themselves
  // must do nothing here.
  page->Send();
  page->Receive();
  ASSERT_TRUE(page->OnApply());
  EXPECT_TRUE(camera_.With(kUartCodes).empty());
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(camera_.put_options.empty());
}

TEST_F(IoAdvancedPageTest, OpeningWithAUartSendsTheFramesSettings) {
  auto page = Page(true, false);
  // Opening the page is itself enough to send the settings, with the enable first, then the rate,
  // then the line mode.
  EXPECT_EQ(camera_.With(kUartCodes), (std::vector<Call>{{0, 42, 1}, {0, 44, 3}, {0, 46, 1}}));
  EXPECT_TRUE(page->UartEnable()->isChecked());
  EXPECT_EQ(page->BaudRate()->currentText(), "57600");
  EXPECT_EQ(page->LineMode()->currentText(), "TX(GPIO_1)/RX(GPIO_0)");
  EXPECT_TRUE(page->Tx()->isEnabled());
  EXPECT_EQ(page->Tx()->maxLength(), 4);
  // Changes take effect at once and are kept by the frame and the profile.
  camera_.calls.clear();
  page->BaudRate()->setCurrentIndex(4);
  page->UartEnable()->click();  // off
  EXPECT_FALSE(page->Tx()->isEnabled());
  EXPECT_FALSE(page->SendButton()->isEnabled());
  // The list moves to 0 on screen only: no code 46 goes out, uart_line_ stays 1 and the profile
  // has no entry, which the default of -1 reveals.
  page->LineMode()->setCurrentIndex(0);  // not while off
  EXPECT_EQ(camera_.With(kUartCodes), (std::vector<Call>{{0, 44, 4}, {0, 42, 0}}));
  EXPECT_EQ(uart_baud_, 4);
  EXPECT_EQ(uart_enable_, 0);
  EXPECT_EQ(uart_line_, 1);
  EXPECT_EQ(profile_.GetProfileInt("Settings", "UartEnable", -1), 0);
  EXPECT_EQ(profile_.GetProfileInt("Settings", "UartBaudrate", -1), 4);
  EXPECT_EQ(profile_.GetProfileInt("Settings", "UartLinemode", -1), -1);
  // On again: the rate and line mode as shown go out too.
  camera_.calls.clear();
  page->UartEnable()->click();
  EXPECT_EQ(camera_.With(kUartCodes), (std::vector<Call>{{0, 42, 1}, {0, 44, 4}, {0, 46, 0}}));
  EXPECT_EQ(uart_line_, 0);
}

TEST_F(IoAdvancedPageTest, TxIsOneHexadecimalByte) {
  // Only the low byte is sent, so 1FF goes out as FF. Blank text counts as zero and surrounding
  // spaces are dropped, but a sign or a 0x prefix is refused.
  const struct {
    const char* text;
    int byte;  // -1: refused
  } cases[] = {{"4A", 0x4A}, {"1FF", 0xFF}, {" 7 ", 7}, {"", 0}, {"ffff", 0xFF}, {"G1", -1}, {"4Z", -1},
               {"-1", -1}, {"0x4", -1}};
  auto page = Page(true, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Bytes and messages are cleared for each case, otherwise an earlier result could satisfy or
    // break a later check.
    sent_.clear();
    sink_.texts.clear();
    page->Tx()->setText(c.text);
    page->SendButton()->click();
    if (c.byte < 0) {
      EXPECT_TRUE(sent_.empty());
      ASSERT_EQ(sink_.texts.size(), 1);
      EXPECT_EQ(sink_.texts[0], xlate_qstring("ids_inputv"));
      EXPECT_EQ(page->focusWidget(), page->Tx());
    } else {
      EXPECT_EQ(sent_, std::vector<uint8_t>{uint8_t(c.byte)});
      EXPECT_TRUE(sink_.texts.isEmpty());
    }
  }
}

TEST_F(IoAdvancedPageTest, RecvShowsTwoBytesOrTheErrorCode) {
  auto page = Page(true, false);
  // The first byte received is the low one: 0x34 then 0x12 is shown as 1234.
  received_ = {0x34, 0x12};
  page->ReceiveButton()->click();
  EXPECT_EQ(page->Rx()->text(), "1234");
  read_result_ = int32_t(0x80004005u);
  page->ReceiveButton()->click();
  EXPECT_EQ(page->Rx()->text(), "80004005");
  // One byte is a short read, so the result itself is shown as eight hexadecimal digits, just as a
  // failure code is.
  read_result_ = 1;
  page->ReceiveButton()->click();
  EXPECT_EQ(page->Rx()->text(), "00000001");
}

TEST_F(IoAdvancedPageTest, TheExposureWindowIsSentOnlyInModeZero) {
  // Codes 47, 49 and 51 supply the mode, start line and end line that the page shows on opening.
  camera_.reads[{0, 47}] = 1;
  camera_.reads[{0, 49}] = 10;
  camera_.reads[{0, 51}] = 900;
  auto page = Page(false, true);
  EXPECT_EQ(page->ExposureMode()->currentIndex(), 1);
  EXPECT_EQ(page->StartLine()->text(), "10");
  EXPECT_EQ(page->EndLine()->text(), "900");
  EXPECT_EQ(page->StartLine()->maxLength(), 5) << "four digits of 1080 and a sign";
  EXPECT_FALSE(page->StartLine()->isEnabled());
  camera_.calls.clear();
  ASSERT_TRUE(page->OnApply());
  EXPECT_EQ(camera_.With({48, 50, 52}), (std::vector<Call>{{0, 48, 1}}));

  page->ExposureMode()->setCurrentIndex(0);
  EXPECT_TRUE(page->StartLine()->isEnabled());
  page->StartLine()->setText("12");
  page->EndLine()->setText("800");
  camera_.calls.clear();
  ASSERT_TRUE(page->OnApply());
  // Both window lines are sent before the mode.
  EXPECT_EQ(camera_.With({48, 50, 52}), (std::vector<Call>{{0, 50, 12}, {0, 52, 800}, {0, 48, 0}}));

  // The start line still holds a valid 12, so an empty call list shows that both fields are
  // checked before the first write.
  page->EndLine()->setText("8x");
  camera_.calls.clear();
  EXPECT_FALSE(page->OnApply());
  EXPECT_EQ(page->focusWidget(), page->EndLine());
  EXPECT_TRUE(camera_.With({48, 50, 52}).empty()) << "nothing sent before the check passed";
}

TEST_F(IoAdvancedPageTest, TheLowPowerTime) {
  camera_.capabilities["lowpowertime"] = 5000;
  {
    auto page = Page(false, false);
    EXPECT_EQ(page->LowPower()->text(), "5000") << "the capability when the option read fails";
    EXPECT_EQ(page->LowPowerLabel()->text(),
              QStringLiteral("%1(%2):").arg(xlate_qstring("ids_lowpc"), xlate_qstring("ids_us")));
  }
  // An option that can be read wins over the capability, which still says 5000.
  camera_.options[111] = 700;
  auto page = Page(false, false);
  EXPECT_EQ(page->LowPower()->text(), "700");
  for (const char* bad : {"", "7a", "-5"}) {
    SCOPED_TRACE(bad);
    page->LowPower()->setText(bad);
    sink_.texts.clear();
    EXPECT_FALSE(page->OnApply());
    ASSERT_EQ(sink_.texts.size(), 1);
    EXPECT_EQ(sink_.texts[0], xlate_qstring("ids_inputv"));
  }
  // This is 2^32 - 1, above the 2147483647 that the option's int32_t can carry.
  page->LowPower()->setText("4294967295");
  EXPECT_FALSE(page->OnApply()) << "beyond what the option holds";
  EXPECT_TRUE(camera_.put_options.empty());
  page->LowPower()->setText("1500");
  ASSERT_TRUE(page->OnApply());
  EXPECT_EQ(camera_.put_options, (std::vector<std::pair<uint32_t, int32_t>>{{111, 1500}}));
}

TEST_F(IoAdvancedPageTest, AChangedTriggerMixIsStoredAndTold) {
  auto page = Page(false, false);
  ASSERT_TRUE(page->OnApply());
  EXPECT_EQ(mix_changes_, 0) << "unchanged: nobody told";
  // Reading back the default of -1 shows that an unchanged mix is not written to the profile
  // either.
  EXPECT_EQ(profile_.GetProfileInt("Settings", "TriggerMix", -1), -1);
  page->TriggerMix()->setChecked(true);
  ASSERT_TRUE(page->OnApply());
  EXPECT_TRUE(mix_.load());
  EXPECT_EQ(profile_.GetProfileInt("Settings", "TriggerMix", -1), 1);
  EXPECT_EQ(mix_changes_, 1);
}

}  // namespace
}  // namespace kestrix
