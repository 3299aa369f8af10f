#include "capture/io_control_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <memory>

#include "capture/io_camera_fake.h"
#include "foundation/profile_store.h"
#include "foundation/test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

using Call = IoCameraFake::Call;

// Holds what a page needs for one test. The page keeps references to the camera and the profile
// store, so tests hold pages as locals, which are gone before these members are.
class IoControlPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Line 0 input only, line 1 output only, the GPIO lines both ways.
    camera_.reads[{0, 1}] = 1;
    // Code 1 answers a line's directions as bits: 1 for input, 2 for output, 3 for both. The page
    // locks "GPIO Mode:" unless both are there.
    camera_.reads[{1, 1}] = 2;
    camera_.reads[{2, 1}] = 3;
    camera_.reads[{3, 1}] = 3;
  }
  // Opens a fresh page. Replies set in camera_.reads after this call miss the reads made on
  // opening, though a later line change reads again.
  std::unique_ptr<CIoControlPage> Page(uint32_t lines = 4) {
    auto page = std::make_unique<CIoControlPage>(camera_, lines, &profile_);
    page->show();
    return page;
  }
  IoCameraFake camera_;
  MemoryProfileStore profile_;
  // Not handed to the page, yet the page's messages arrive here; an empty list means that Apply
  // raised none.
  RecordingMessageSink sink_;
};

TEST_F(IoControlPageTest, TheLinesFollowTheModel) {
  EXPECT_EQ(Page(3)->Line()->count(), 3);
  auto page = Page(4);
  ASSERT_EQ(page->Line()->count(), 4);
  EXPECT_EQ(page->Line()->itemText(3), xlate_qstring("ids_ioctrlg1"));
  EXPECT_EQ(page->windowTitle(), xlate_qstring("ids_ioctrl"));
}

// Of the codes the page reads on opening, those without an entry in the table fail, which is how
// the trigger delay stays empty here.
TEST_F(IoControlPageTest, OpeningReadsLineZeroAndTheCounters) {
  camera_.reads[{0, 9}] = 2;      // activation
  camera_.reads[{0, 11}] = 150;   // debouncer
  camera_.reads[{0, 21}] = 77;    // counter value
  camera_.reads[{0, 29}] = 2;     // PWM source
  camera_.reads[{0, 19}] = 1;     // counter source
  camera_.reads[{0, 31}] = 9;     // an output mode the list has not: left as it was
  auto page = Page();
  EXPECT_EQ(page->Activation()->currentIndex(), 2);
  EXPECT_EQ(page->Debouncer()->text(), "150");
  EXPECT_EQ(page->TriggerDelay()->text(), "") << "a failed read leaves the field";
  EXPECT_EQ(page->CounterValue()->text(), "77");
  EXPECT_EQ(page->PwmSource()->currentIndex(), 2);
  EXPECT_EQ(page->CounterSource()->currentIndex(), 1);
  // No reply is set for the strobe mode, so this is the page's own starting choice and not a
  // camera value.
  EXPECT_EQ(page->StrobeMode()->currentIndex(), 1) << "second entry at start";
  EXPECT_EQ(page->Format()->text(), xlate_qstring("ids_ioctrloc"));
  EXPECT_FALSE(page->GpioMode()->isEnabled());
  EXPECT_EQ(page->GpioMode()->currentIndex(), 0);
  EXPECT_TRUE(page->Activation()->isEnabled());
  // Nothing but reads reached the camera.
  for (const Call& c : camera_.calls) EXPECT_TRUE(camera_.read_codes.count(c.code)) << c.code;
}

TEST_F(IoControlPageTest, LineOneIsAnOutputAndTheGpioLinesAskTheCamera) {
  camera_.reads[{2, 3}] = 1;  // GPIO0 set as output
  auto page = Page();
  page->Line()->setCurrentIndex(1);
  EXPECT_FALSE(page->GpioMode()->isEnabled());
  EXPECT_EQ(page->GpioMode()->currentIndex(), 1);
  EXPECT_TRUE(page->OutputMode()->isEnabled());
  EXPECT_FALSE(page->Activation()->isEnabled());
  page->Line()->setCurrentIndex(2);
  EXPECT_TRUE(page->GpioMode()->isEnabled());
  EXPECT_EQ(page->GpioMode()->currentIndex(), 1);
  EXPECT_EQ(page->Format()->text(), xlate_qstring("ids_ioctrltt"));
  EXPECT_TRUE(page->Inverter()->isEnabled());
}

TEST_F(IoControlPageTest, TheEnablingRuleOverLineGpioModeAndOutputMode) {
  const struct {
    int line, gpio, mode;
    bool input, output, strobe, user;
  } cases[] = {
      {0, 0, 2, true, false, false, false}, {1, 1, 0, false, true, false, false},
      {1, 1, 2, false, true, true, false},  {1, 1, 5, false, true, true, false},
      {1, 1, 3, false, true, false, true},  {2, 0, 2, true, false, false, false},
      {2, 1, 2, false, true, true, false},  {3, 1, 3, false, true, false, true},
      {3, 0, 3, true, false, false, false}, {3, 1, 4, false, true, false, false},
  };
  auto page = Page();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << " gpio " << c.gpio << " mode " << c.mode);
    page->Line()->setCurrentIndex(c.line);
    if (page->GpioMode()->isEnabled()) page->GpioMode()->setCurrentIndex(c.gpio);
    page->OutputMode()->setCurrentIndex(c.mode);
    for (QWidget* w : std::initializer_list<QWidget*>{page->Activation(), page->Debouncer(), page->TriggerDelay()})
      EXPECT_EQ(w->isEnabled(), c.input) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{page->Inverter(), page->OutputMode()})
      EXPECT_EQ(w->isEnabled(), c.output) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{page->StrobeMode(), page->StrobeDelay(), page->StrobeDuration()})
      EXPECT_EQ(w->isEnabled(), c.strobe) << w->objectName().toStdString();
    EXPECT_EQ(page->UserValue()->isEnabled(), c.user);
    // The counter and PWM fields belong to no line group and stay enabled in every case.
    for (QWidget* w : std::initializer_list<QWidget*>{page->CounterSource(), page->CounterValue(), page->PwmSource()})
      EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  }
}

// Apply writes field by field and does not roll back: a refused field ends it with false, and what
// was written before stays in the camera.
TEST_F(IoControlPageTest, ApplyStopsAtARefusedStrobeDurationAfterTheEarlierWrites) {
  auto page = Page();
  page->Line()->setCurrentIndex(1);
  page->Inverter()->setCurrentIndex(1);
  page->OutputMode()->setCurrentIndex(2);
  // One above the accepted maximum of 5000000, which the second half of the test applies
  // successfully.
  page->StrobeDuration()->setText("5000001");
  page->StrobeDelay()->setText("10");
  // Drops the reads made on opening and on the line change, so that what remains comes from Apply.
  camera_.calls.clear();
  EXPECT_FALSE(page->OnApply());
  ASSERT_EQ(sink_.texts.size(), 1);
  EXPECT_EQ(sink_.texts[0], xlate_qstring("ids_outofrange"));
  EXPECT_EQ(page->focusWidget(), page->StrobeDuration());
  // Inverter and output mode went out before the duration was checked. The valid delay of 10 did
  // not, since the duration comes ahead of it.
  EXPECT_EQ(camera_.With({4, 8, 32, 34, 36, 38, 22}), (std::vector<Call>{{1, 8, 1}, {1, 32, 2}}));

  page->StrobeDuration()->setText("5000000");
  page->StrobeMode()->setCurrentIndex(0);
  page->CounterValue()->setText("12");
  camera_.calls.clear();
  ASSERT_TRUE(page->OnApply());
  EXPECT_EQ(camera_.With({4, 8, 32, 34, 36, 38, 40, 10, 12, 16, 22, 30, 20}),
            (std::vector<Call>{{1, 8, 1}, {1, 32, 2}, {0, 38, 5000000}, {0, 36, 10}, {0, 34, 0}, {0, 22, 12},
                               {1, 30, 0}, {1, 20, 0}}));
}

// The direction, code 4, has to precede the input settings in the recorded order. No output code,
// 8 or 32, may appear for a line set as input.
TEST_F(IoControlPageTest, AGpioLineTakesItsDirectionFirst) {
  auto page = Page();
  page->Line()->setCurrentIndex(3);
  page->GpioMode()->setCurrentIndex(0);
  page->Activation()->setCurrentIndex(3);
  page->Debouncer()->setText("20000");
  page->TriggerDelay()->clear();  // empty: nothing written, Apply goes on
  page->CounterValue()->clear();
  camera_.calls.clear();
  ASSERT_TRUE(page->OnApply());
  // The value 20000 is the debouncer's highest accepted one. Codes 16 and 22 are missing because
  // their fields were cleared.
  EXPECT_EQ(camera_.With({4, 8, 32, 10, 12, 16, 22, 30, 20}),
            (std::vector<Call>{{3, 4, 0}, {3, 10, 3}, {3, 12, 20000}, {3, 30, 0}, {3, 20, 0}}));
  EXPECT_TRUE(sink_.texts.isEmpty());
}

// Text that is not wholly a number gets a different message from a number out of range. So "12a"
// is not taken as 12, and "-1" counts as bad input instead of a number that is too small.
TEST_F(IoControlPageTest, NumberFieldsAreReadWholeAndWithinTheirRange) {
  const struct {
    const char* field;
    const char* text;
    const char* key;
  } cases[] = {
      {"counter", "0", "ids_outofrange"},        {"counter", "1024", "ids_outofrange"},
      {"counter", "12a", "ids_inputv"},          {"debouncer", "20001", "ids_outofrange"},
      {"debouncer", "-1", "ids_inputv"},         {"delay", "99999999", "ids_outofrange"},
      {"delay", " 1 2", "ids_inputv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
    // A new page for each case keeps the bad text of the previous one from stopping this Apply;
    // the sink and the camera are shared and are cleared instead.
    auto page = Page();
    QLineEdit* edit = std::string(c.field) == "counter"     ? page->CounterValue()
                      : std::string(c.field) == "debouncer" ? page->Debouncer()
                                                            : page->TriggerDelay();
    edit->setText(c.text);
    sink_.texts.clear();
    camera_.calls.clear();
    EXPECT_FALSE(page->OnApply());
    ASSERT_EQ(sink_.texts.size(), 1);
    EXPECT_EQ(sink_.texts[0], xlate_qstring(c.key));
    EXPECT_EQ(page->focusWidget(), edit);
    // The input fields are checked ahead of the counter value, and that ahead of codes 30 and 20,
    // so a refusal in any of the three fields leaves all these codes unwritten.
    EXPECT_TRUE(camera_.With({22, 30, 20}).empty()) << "stopped before the counter writes";
  }
}

TEST_F(IoControlPageTest, ResetWritesAtOnceAndNothingElseBeforeApply) {
  auto page = Page();
  camera_.calls.clear();
  page->Inverter()->setCurrentIndex(1);
  page->Debouncer()->setText("5");
  EXPECT_TRUE(camera_.calls.empty());
  page->Reset()->click();
  EXPECT_EQ(camera_.calls, (std::vector<Call>{{0, 24, 0}}));
}

}  // namespace
}  // namespace kestrix
