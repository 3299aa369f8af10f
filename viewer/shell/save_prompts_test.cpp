/*
 * Drives the save rules with fake views and scripted answers, and compares the order of events.
 * FakeView and the fixture's question callbacks write into one shared log, so a test sees
 * activations, questions and saves in the order in which they happened. Answers are set before the
 * call under test, and the callbacks hand them back when asked. The AutoSaveNamer is the real one,
 * working in a temporary folder.
 */
#include "save_prompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <deque>

#include "auto_save_path.h"
#include "prompt_save_dlg.h"
#include "recording_message_sink.h"

namespace kestrix {
namespace {

// An image view that records what was done to it; saving clears its flags.
class FakeView : public SavableView {
 public:
  FakeView(std::string name, bool picture_modified, bool measurement_modified = false)
      : name_(std::move(name)), picture_modified_(picture_modified), measurement_modified_(measurement_modified) {}
  bool HasPicture() const override { return has_picture; }
  bool PictureModified() const override { return picture_modified_; }
  bool MeasurementModified() const override { return measurement_modified_; }
  bool OpenedFromFile() const override { return from_file; }
  bool HasLayers() const override { return layers; }
  bool HasCalibration() const override { return false; }
  std::string FilePath() const override { return file; }
  std::string UserTitle() const override { return title; }
  uint32_t AutoNumber() const override { return auto_number; }
  std::optional<win::LocalTime> PictureTime() const override { return std::nullopt; }
  uint32_t MeasurementDataSize() const override { return 100; }
  bool DeepColour() const override { return false; }
  void Activate() override { log->push_back("activate " + name_); }
  // A failed save keeps both flags, so the view still counts as modified afterwards.
  bool SaveDocument() override {
    log->push_back("save " + name_);
    if (save_works) picture_modified_ = measurement_modified_ = false;
    return save_works;
  }
  // Logs only the last part of the path, which keeps the temporary folder out of the expected
  // text. No file is written.
  bool SaveToFile(const std::string& path, const uint8_t*) override {
    log->push_back("save " + name_ + " to " + (path.empty() ? "itself" : QDir(QString::fromStdString(path)).dirName().toStdString()));
    picture_modified_ = measurement_modified_ = false;
    return true;
  }

  std::vector<std::string>* log = nullptr;
  bool has_picture = true, from_file = false, layers = false, save_works = true;
  std::string file, title;
  uint32_t auto_number = 7;

 private:
  std::string name_;
  bool picture_modified_, measurement_modified_;
};

class SavePrompts : public ::testing::Test {
 protected:
  SavePrompts() : namer_(Settings()) {
    questions_.ask_view = [this](const char* key) {
      log_.push_back(std::string("ask ") + key);
      // A test must queue one answer for each question it expects; front() on an empty deque is
      // undefined.
      const SaveAnswer a = view_answers_.front();
      view_answers_.pop_front();
      return a;
    };
    questions_.ask_many = [this] {
      log_.push_back("ask many");
      return many_answer_;
    };
    questions_.batch_dialog = [this]() -> std::optional<BatchSaveChoice> {
      log_.push_back("batch dialog");
      return batch_choice_;
    };
  }
  AutoSaveSettings Settings() {
    AutoSaveSettings s;
    s.base_folder = dir_.path().toStdString();
    s.picture_ext = "tif";
    s.name_style = 6;
    return s;
  }
  FakeView& Add(std::string name, bool picture, bool measurements = false) {
    views_.push_back(std::make_unique<FakeView>(std::move(name), picture, measurements));
    views_.back()->log = &log_;
    // Views live on the heap, so the reference stays valid when later calls grow `views_`;
    // clearing `views_` ends it.
    return *views_.back();
  }
  // Borrowed pointers; `views_` keeps ownership.
  std::vector<SavableView*> Views() {
    std::vector<SavableView*> out;
    for (auto& v : views_) out.push_back(v.get());
    return out;
  }

  // Has to stay above `namer_`: members are built in declaration order, and Settings() reads this
  // path while `namer_` is being built.
  QTemporaryDir dir_;
  AutoSaveNamer namer_;
  SaveQuestions questions_;
  std::vector<std::unique_ptr<FakeView>> views_;
  std::vector<std::string> log_;
  std::deque<SaveAnswer> view_answers_;
  int many_answer_ = kPromptNotAsked;
  std::optional<BatchSaveChoice> batch_choice_;
};

TEST(SaveRules, WhichViewsNeedSaving) {
  // The last two columns are the expected answers for each edition. Measurements alone count only
  // in the standard edition, and there not for a picture from a file without layers, as rows three
  // to five show.
  struct Case {
    bool picture, measurements, from_file, layers;
    bool standard, astronomy;
  } cases[] = {
      {true, false, true, false, true, true},     {false, false, false, false, false, false},
      {false, true, false, false, true, false},   {false, true, true, false, false, false},
      {false, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    FakeView v("v", c.picture, c.measurements);
    v.from_file = c.from_file;
    v.layers = c.layers;
    EXPECT_EQ(NeedsSaving(v, Edition::kStandard), c.standard) << c.picture << c.measurements << c.from_file << c.layers;
    EXPECT_EQ(NeedsSaving(v, Edition::kAstronomy), c.astronomy) << c.picture << c.measurements << c.from_file << c.layers;
  }
}

TEST_F(SavePrompts, SaveAllModifiedAsksEachViewByItsChanges) {
  Add("a", true, true);
  Add("b", false, true);
  Add("clean", false);
  Add("c", true);
  // Three answers for four views: "clean" must cause no question. The No for "b" is why its
  // question has no save after it.
  view_answers_ = {SaveAnswer::Yes, SaveAnswer::No, SaveAnswer::Yes};
  int answer = kPromptNotAsked;
  EXPECT_TRUE(SaveAllModified(Views(), Edition::kStandard, questions_, answer));
  EXPECT_EQ(log_, (std::vector<std::string>{"activate a", "ask ids_saveboth", "save a", "activate b", "ask ids_savelayer",
                                            "activate c", "ask ids_saveimage", "save c"}));
}

TEST_F(SavePrompts, SaveAllModifiedStopsOnCancelOrFailedSave) {
  Add("a", true);
  Add("b", true);
  view_answers_ = {SaveAnswer::Cancel};
  int answer = kPromptNotAsked;
  EXPECT_FALSE(SaveAllModified(Views(), Edition::kStandard, questions_, answer));
  // The two entries are "activate a" and its question; "b" was not reached.
  EXPECT_EQ(log_.size(), 2u);

  log_.clear();
  // Cancel saved nothing, so "a" is still modified and is asked about again.
  views_[0]->save_works = false;
  view_answers_ = {SaveAnswer::Yes};
  EXPECT_FALSE(SaveAllModified(Views(), Edition::kStandard, questions_, answer));
  EXPECT_EQ(log_.back(), "save a");
}

TEST_F(SavePrompts, MultiSaveAnswerDecidesWithoutAsking) {
  struct Case {
    int answer;
    bool saves;
  } cases[] = {{kPromptYes, true}, {kPromptYesToAll, true}, {kPromptNo, false}, {kPromptNoToAll, false}, {kPromptBatchSave, false}};
  for (const Case& c : cases) {
    views_.clear();
    log_.clear();
    Add("a", true);
    int answer = c.answer;
    EXPECT_TRUE(SaveAllModified(Views(), Edition::kStandard, questions_, answer));
    // The view is neither activated nor asked about, even for a yes; the log holds the save at
    // most.
    EXPECT_EQ(log_, c.saves ? std::vector<std::string>{"save a"} : std::vector<std::string>{}) << c.answer;
  }
}

TEST_F(SavePrompts, PromptSaveViewsTable) {
  struct Case {
    const char* what;
    int modified_views;
    int dialog_answer;
    bool goes_on;
    int answer_after;
    std::vector<std::string> log;
  } cases[] = {
      {"one view", 1, kPromptYes, true, kPromptNotAsked, {}},
      {"two, yes", 2, kPromptYes, true, kPromptYes, {"ask many"}},
      {"two, no", 2, kPromptNo, true, kPromptNo, {"ask many"}},
      {"two, yes to all", 2, kPromptYesToAll, true, kPromptYesToAll, {"ask many"}},
      {"two, no to all", 2, kPromptNoToAll, true, kPromptNoToAll, {"ask many"}},
      {"two, cancel", 2, kPromptCancel, false, kPromptCancel, {"ask many"}},
      {"two, batch save", 2, kPromptBatchSave, true, kPromptBatchSave,
       {"ask many", "save v0 to itself", "save v1 to itself"}},
  };
  for (const Case& c : cases) {
    views_.clear();
    log_.clear();
    // Each of these views has a file, so the batch row saves in place without opening the batch
    // dialog.
    for (int i = 0; i < c.modified_views; ++i) Add("v" + std::to_string(i), true).file = "/p/v.tif";
    // An unmodified view, which must not raise the count: the first row still has just one view to
    // save.
    Add("clean", false);
    many_answer_ = c.dialog_answer;
    // Starts at a value other than kPromptNotAsked, so the one-view row shows that the answer is
    // reset.
    int answer = kPromptYesToAll;
    EXPECT_EQ(PromptSaveViews(Views(), Edition::kStandard, questions_, namer_, answer), c.goes_on) << c.what;
    EXPECT_EQ(answer, c.answer_after) << c.what;
    EXPECT_EQ(log_, c.log) << c.what;
  }
}

TEST_F(SavePrompts, BatchSaveNamesViewsWithoutFiles) {
  for (bool sequence : {false, true}) {
    views_.clear();
    log_.clear();
    Add("own", true).file = "/p/own.tif";
    FakeView& named = Add("named", true);
    named.title = "../up/Slide";
    Add("untitled", true).auto_number = 12;
    // Stays modified, yet the batch still answers true, because views without a picture are not
    // part of it.
    Add("no picture", true).has_picture = false;
    // A folder for each round keeps the files of the first from affecting names in the second.
    // Numbering starts at 5: "named" uses up 5 though its title names it, so "untitled" gets 6;
    // without a sequence it takes its own number 12.
    batch_choice_ = BatchSaveChoice{(dir_.path() + (sequence ? "/seq" : "/plain")).toStdString(), sequence, 5};
    EXPECT_TRUE(BatchSaveViews(Views(), Edition::kStandard, questions_, namer_));
    const std::vector<std::string> expected =
        sequence ? std::vector<std::string>{"batch dialog", "save own to itself", "save named to ..upSlide.tif",
                                            "save untitled to 0006.tif"}
                 : std::vector<std::string>{"batch dialog", "save own to itself", "save named to ..upSlide.tif",
                                            "save untitled to 0012.tif"};
    EXPECT_EQ(log_, expected) << sequence;
    // FakeView writes nothing, so this file, and the folder around it, were made while the name
    // was being built.
    EXPECT_TRUE(QDir(batch_choice_->folder.c_str()).exists("..upSlide.tif"));
  }

  views_.clear();
  log_.clear();
  Add("untitled", true);
  batch_choice_.reset();
  EXPECT_FALSE(BatchSaveViews(Views(), Edition::kStandard, questions_, namer_)) << "cancelled: still modified";
  EXPECT_EQ(log_, std::vector<std::string>{"batch dialog"});
}

TEST_F(SavePrompts, BatchSaveReportsANameThatCannotBeBuilt) {
  RecordingMessageSink sink;
  // A 300-character title cannot become a file name here; the failure must not stop the batch
  // before "short".
  Add("long", true).title = std::string(300, 'L');
  Add("short", true);
  batch_choice_ = BatchSaveChoice{dir_.path().toStdString(), false, 1};
  EXPECT_FALSE(BatchSaveViews(Views(), Edition::kStandard, questions_, namer_)) << "the long one still needs saving";
  EXPECT_EQ(log_, (std::vector<std::string>{"batch dialog", "save short to 0007.tif"}));
  ASSERT_EQ(sink.shown.size(), 1u);
  // The message shows the whole path that was asked for, not a shortened one.
  EXPECT_EQ(sink.shown[0].text,
            "Cannot open the file\n" + dir_.path() + "/" + QString(300, QLatin1Char('L')) + ".tif");
  EXPECT_EQ(sink.shown[0].icon, MessageIcon::Error);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"0007.tif"}) << "nothing under a cut name";
}

}  // namespace
}  // namespace kestrix
