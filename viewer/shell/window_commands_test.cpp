#include "window_commands.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>

namespace kestrix {
namespace {

// Frames by name; a close takes the frame away, saving it first when the answer
// says Yes (as an image frame's own close does).
class FakeFrames : public ChildFrames {
 public:
  struct Frame {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    bool unsaved = false;
    bool temporary = false;
  };
  QWidget* Add(const char* name, bool unsaved, bool temporary = false) {
    Frame& f = frames_[name];
    f.unsaved = unsaved;
    f.temporary = temporary;
    order_.push_back(name);
    return f.widget.get();
  }
  std::vector<QWidget*> Frames() const override {
    std::vector<QWidget*> list;
    for (const std::string& n : order_) list.push_back(frames_.at(n).widget.get());
    return list;
  }
  bool Unsaved(QWidget* w) const override { return ByWidget(w).unsaved; }
  bool Temporary(QWidget* w) const override { return ByWidget(w).temporary; }
  void Close(QWidget* w) override {
    for (auto it = order_.begin(); it != order_.end(); ++it) {
      if (frames_.at(*it).widget.get() == w) {
        if (*answer == kSaveAnswerYes || *answer == kSaveAnswerYesToAll) saved.push_back(*it);
        closed.push_back(*it);
        order_.erase(it);
        return;
      }
    }
  }
  void MarkSaved(QWidget* w) { const_cast<Frame&>(ByWidget(w)).unsaved = false; }
  std::vector<std::string> Left() const { return order_; }

  int* answer = nullptr;
  std::vector<std::string> closed, saved;

 private:
  const Frame& ByWidget(QWidget* w) const {
    for (const auto& [n, f] : frames_) {
      if (f.widget.get() == w) return f;
    }
    throw std::logic_error("unknown frame");
  }
  std::map<std::string, Frame> frames_;
  std::vector<std::string> order_;
};

struct Reply {
  bool done;
  int answer;
  bool batch_saves_first = false;
};

struct Question {
  std::deque<Reply> replies;
  std::vector<size_t> asked;  // how many unsaved frames each question listed
  FakeFrames* frames = nullptr;
  FramePrompt Prompt() {
    return [this](const std::vector<QWidget*>& unsaved, int* answer) {
      asked.push_back(unsaved.size());
      EXPECT_FALSE(replies.empty());
      if (replies.empty()) return *answer = kSaveAnswerCancel, false;
      const Reply r = replies.front();
      replies.pop_front();
      if (r.batch_saves_first) frames->MarkSaved(unsaved.front());
      *answer = r.answer;
      return r.done;
    };
  }
};

TEST(WindowCommands, CloseAll) {
  struct Case {
    const char* name;
    std::deque<Reply> replies;
    std::vector<size_t> asked;
    std::vector<std::string> closed, saved, left;
  } cases[] = {
      {"Yes asks again for the second", {{true, kSaveAnswerYes}, {true, kSaveAnswerYes}}, {2, 1},
       {"plain", "a", "b"}, {"a", "b"}, {}},
      {"Yes to All", {{true, kSaveAnswerYesToAll}}, {2}, {"plain", "a", "b"}, {"a", "b"}, {}},
      {"No to All", {{true, kSaveAnswerNoToAll}}, {2}, {"plain", "a", "b"}, {}, {}},
      {"Cancel keeps the unsaved", {{false, kSaveAnswerCancel}}, {2}, {"plain"}, {}, {"a", "b"}},
      {"Batch Save leaving one", {{false, kSaveAnswerBatchSave, true}}, {2}, {"plain", "a"}, {}, {"b"}},
      {"an unfinished question is asked again", {{false, kSaveAnswerNone}, {true, kSaveAnswerNoToAll}}, {2, 2},
       {"plain", "a", "b"}, {}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFrames frames;
    int answer = kSaveAnswerNone;
    frames.answer = &answer;
    frames.Add("a", true);
    frames.Add("plain", false);
    frames.Add("b", true);
    Question q{c.replies, {}, &frames};
    CloseAllChildFrames(frames, q.Prompt(), &answer, nullptr);
    EXPECT_EQ(q.asked, c.asked);
    EXPECT_EQ(frames.closed, c.closed);
    EXPECT_EQ(frames.saved, c.saved);
    EXPECT_EQ(frames.Left(), c.left);
    EXPECT_EQ(answer, kSaveAnswerNone);
  }
}

TEST(WindowCommands, CloseAllKeepsTheNamedWindowAndEndsWithoutFrames) {
  FakeFrames frames;
  int answer = kSaveAnswerYes;
  frames.answer = &answer;
  QWidget* keep = frames.Add("keep", true);
  frames.Add("other", false);
  Question q{{}, {}, &frames};
  CloseAllChildFrames(frames, q.Prompt(), &answer, keep);
  EXPECT_TRUE(q.asked.empty());
  EXPECT_EQ(frames.Left(), std::vector<std::string>{"keep"});
  EXPECT_EQ(answer, kSaveAnswerNone);
  answer = kSaveAnswerYes;
  FakeFrames none;
  CloseAllChildFrames(none, q.Prompt(), &answer, nullptr);
  EXPECT_EQ(answer, kSaveAnswerNone);
}

TEST(WindowCommands, CloseTemporaryImagesTakesOnlyTemporaryViews) {
  FakeFrames frames;
  int answer = kSaveAnswerNone;
  frames.answer = &answer;
  frames.Add("named", true);
  frames.Add("captured", false, true);
  frames.Add("captured unsaved", true, true);
  frames.Add("opened", false);
  EXPECT_TRUE(HasTemporaryImages(frames));
  Question q{{{true, kSaveAnswerNoToAll}}, {}, &frames};
  CloseTemporaryImages(frames, q.Prompt(), &answer);
  EXPECT_EQ(q.asked, std::vector<size_t>{1});
  EXPECT_EQ(frames.Left(), (std::vector<std::string>{"named", "opened"}));
  EXPECT_FALSE(HasTemporaryImages(frames));
}

TEST(WindowCommands, TabMenuItems) {
  const std::vector<int> all{kCmdCloseTemporary,     kCmdCloseAll,         kCmdRenamePicture,   kCmdActivateVideo,
                             0,                      kCmdNewHorizontalGroup, kCmdNewVerticalGroup, kCmdMoveToNextGroup,
                             kCmdMoveToPreviousGroup};
  EXPECT_EQ(TabMenuItems(true, true, 0xF), all);
  EXPECT_EQ(TabMenuItems(true, true, kTabAllowVertical | kTabAllowPrevious),
            (std::vector<int>{kCmdCloseTemporary, kCmdCloseAll, kCmdRenamePicture, kCmdActivateVideo, 0, kCmdNewVerticalGroup,
                              kCmdMoveToPreviousGroup}));
  EXPECT_EQ(TabMenuItems(true, true, kTabAllowNext),
            (std::vector<int>{kCmdCloseTemporary, kCmdCloseAll, kCmdRenamePicture, kCmdActivateVideo, 0, kCmdMoveToNextGroup}));
  EXPECT_EQ(TabMenuItems(true, false, 0xF), (std::vector<int>{kCmdCloseTemporary, kCmdCloseAll, kCmdRenamePicture, kCmdActivateVideo}));
  EXPECT_EQ(TabMenuItems(false, false, 0xF), (std::vector<int>{kCmdCloseAll, kCmdActivateVideo}));
  EXPECT_EQ(TabMenuItems(false, true, kTabAllowHorizontal), (std::vector<int>{kCmdCloseAll, kCmdActivateVideo, 0, kCmdNewHorizontalGroup}));
}

}  // namespace
}  // namespace kestrix
