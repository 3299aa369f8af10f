/*
 * Runs QuickSaveStill on real files in a scratch folder, with fakes for the namer, the rename
 * dialog and the writer. A test sets the Fixture's switches, asks it for a road and hands that to
 * the save. It then compares the returned path, the files left on disk and what the fakes
 * recorded.
 */
#include "capture/still_quick_save.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

namespace fs = std::filesystem;

// Empties the folder first, so that files of an earlier run cannot satisfy or upset a check. Tests
// need different names, or one would delete the other's files.
fs::path Scratch(const char* name) {
  const char* base = std::getenv("OSTREL_TEST_TMP");
  const fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The program's pieces as fakes that act on real files: the namer reserves an empty
// file as the real one does, the writer writes the block size it was given.
struct Fixture {
  std::vector<AutoSaveRequest> requests;
  std::vector<std::string> warnings, saved;
  int writes = 0;
  bool writerFails = false;
  std::optional<QuickSaveName> renameTo;
  bool renameCancels = false;

  // The callbacks hold `this`, so the Fixture must outlive the road. Set renameTo and
  // renameCancels before this call: showRename is worked out here, once.
  StillQuickSave Road(const fs::path& documents, std::string folderSetting = {}) {
    StillQuickSave q;
    q.folderSetting = std::move(folderSetting);
    q.documents = documents.string();
    q.productFolder = "Kestrix";
    q.buildPath = [this](const AutoSaveRequest& r) -> std::optional<std::string> {
      requests.push_back(r);
      const std::string path = r.folder + "/0001.tif";
      std::ofstream(path).flush();
      return path;
    };
    q.showRename = renameTo.has_value() || renameCancels;
    q.rename = [this](const QuickSaveName&) { return renameCancels ? std::nullopt : renameTo; };
    q.road.saveImage = [this](const std::string& path, const Dib&, ImageInfo* info) {
      ++writes;
      // Fails before the file is opened, so the reserved file stays empty on disk for the save to
      // clear away.
      if (writerFails) return 0;
      // The size is read at write time: a block of 700 bytes gives "block 700", an empty one
      // "block 0".
      std::ofstream(path) << "block " << info->measurementSize;
      return 1;
    };
    q.road.warn = [this](const std::string& text) { warnings.push_back(text); };
    // Returns the key as the text, so warnings can be compared without a language table.
    q.road.text = [](const char* key) { return std::string(key); };
    q.saved = [this](const std::string& path) { saved.push_back(path); };
    return q;
  }
};

// A missing file reads as an empty string, just like an empty one.
std::string Contents(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(QuickSaveStill, AnEmptyFolderSettingSavesUnderTheDocumentsProductFolder) {
  const fs::path dir = Scratch("quick_save_documents");
  Fixture f;
  Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  ImageInfo info{};
  std::vector<uint8_t> block(700, 1);
  const auto path = QuickSaveStill(picture, info, block, f.Road(dir / "Documents"));
  const fs::path want = dir / "Documents" / "Kestrix" / "0001.tif";
  ASSERT_EQ(path, want.string());
  EXPECT_EQ(Contents(want), "block 700");
  ASSERT_EQ(f.requests.size(), 1u);
  EXPECT_EQ(f.requests[0].measurement_size, 700u);
  EXPECT_FALSE(f.requests[0].deep_colour);
  EXPECT_EQ(f.saved, std::vector<std::string>{want.string()});
  EXPECT_EQ(info.measurementBlock, nullptr) << "the record does not keep the caller's block";

  // The setting's folder, made with its parents; a deep picture asks for a deep name.
  Fixture g;
  Dib deep = fixtures::Blank(4, 4, 48);
  std::vector<uint8_t> none;
  const fs::path folder = dir / "set" / "deeper";
  ASSERT_EQ(QuickSaveStill(deep, info, none, g.Road(dir / "Documents", folder.string())),
            (folder / "0001.tif").string());
  EXPECT_TRUE(g.requests.at(0).deep_colour);
  EXPECT_EQ(QuickSaveFolder(g.Road(fs::path())), ".") << "no Documents folder: the current one";
}

TEST(QuickSaveStill, AFolderThatCannotBeMadeWarnsAndSavesNothing) {
  const fs::path dir = Scratch("quick_save_no_folder");
  // A plain file stands where the parent folder would be, so "file/sub" cannot be created.
  std::ofstream(dir / "file").flush();
  Fixture f;
  Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  ImageInfo info{};
  std::vector<uint8_t> block;
  EXPECT_FALSE(QuickSaveStill(picture, info, block, f.Road(dir, (dir / "file" / "sub").string())));
  EXPECT_EQ(f.warnings, std::vector<std::string>{"ids_savefilefail3"});
  // The folder comes before the name: when it fails, the namer is not asked and nothing is
  // reserved.
  EXPECT_TRUE(f.requests.empty());
  EXPECT_EQ(f.writes, 0);
}

TEST(QuickSaveStill, RenameCancelAndFailureLeaveNoEmptyReservedFile) {
  const fs::path dir = Scratch("quick_save_rename");
  Dib picture = fixtures::Rgb24Filled(4, 4, 1, 2, 3);
  ImageInfo info{};
  std::vector<uint8_t> block;
  {
    Fixture f;
    f.renameCancels = true;
    EXPECT_FALSE(QuickSaveStill(picture, info, block, f.Road(dir, dir.string())));
    EXPECT_EQ(f.writes, 0);
    // The namer had already made 0001.tif, so an empty folder shows that the cancel removed it.
    EXPECT_TRUE(fs::is_empty(dir));
  }
  {
    Fixture f;
    f.renameTo = QuickSaveName{"slide", ".png"};
    ASSERT_EQ(QuickSaveStill(picture, info, block, f.Road(dir, dir.string())), (dir / "slide.png").string());
    EXPECT_FALSE(fs::exists(dir / "0001.tif"));
    EXPECT_EQ(Contents(dir / "slide.png"), "block 0");
    // The next case expects an empty folder, so this picture has to go.
    fs::remove(dir / "slide.png");
  }
  {
    Fixture f;
    f.writerFails = true;
    EXPECT_FALSE(QuickSaveStill(picture, info, block, f.Road(dir, dir.string())));
    EXPECT_EQ(f.writes, 1);
    EXPECT_TRUE(f.saved.empty());
    EXPECT_EQ(f.warnings, std::vector<std::string>{"ids_savefilefail3"});
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

}  // namespace
}  // namespace kestrix
