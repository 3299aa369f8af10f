/*
 * Checks how the two label presets treat incomplete or misshapen JSON, what they write back, and
 * when their files disappear. Most reading tests wrap JSON text in a preset container in memory
 * and parse it straight into a list; the file tests go through the load and save functions in a
 * temporary folder. The contrast to keep is that a bad label item merely empties the list of a
 * user type, but refuses a whole file of type defaults.
 */
#include "label_presets.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "settings_test_support.h"

namespace kestrix {
namespace {

using namespace settings_test;

TEST(UserMeasureTypes, RecordsReadWithTheirDefaultsAndCleanUp) {
  struct Case {
    const char* what;
    std::string element;
    bool kept;
    std::vector<int32_t> vec;
    size_t labels;
    bool showsublabel;
  };
  // The numbers are what the type names become on reading, such as 15 for CIRCLE3 and 0 for an
  // unknown name. For a record that is dropped, the last three values are not looked at.
  const Case cases[] = {
      {"only guid, name and vec", R"({"guid":"g","name":"Two","vec":["CIRCLE3","CIRCLE3"]})", true, {15, 15}, 0, true},
      {"an unknown member type", R"({"guid":"g","name":"L","vec":["LINE","SPLINE"]})", true, {5, 0}, 0, true},
      {"label and switch", R"({"guid":"g","name":"L","vec":["LINE"],"label":[{"guid":"name","enable":true}],
        "showsublabel":false})", true, {5}, 1, false},
      {"a label item with a number for enable", R"({"guid":"g","name":"L","vec":["LINE"],
        "label":[{"guid":"name","enable":1}],"showsublabel":false})", true, {5}, 0, true},
      {"a label that is not an array", R"({"guid":"g","name":"L","vec":["LINE"],"label":{},"showsublabel":false})",
       true, {5}, 0, true},
      {"a switch that is not a boolean", R"({"guid":"g","name":"L","vec":["LINE"],"label":[],"showsublabel":0})",
       true, {5}, 0, true},
      {"an empty vec", R"({"guid":"g","name":"L","vec":[]})", false, {}, 0, true},
      {"an empty name", R"({"guid":"g","name":"","vec":["LINE"]})", false, {}, 0, true},
      {"an empty guid", R"({"guid":"","name":"L","vec":["LINE"]})", false, {}, 0, true},
  };
  // This element follows the tested one in the same array, which shows that a faulty record does
  // not stop the reading of later ones.
  const std::string survivor = R"({"guid":"s","name":"Survivor","vec":["POINT"]})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UserMeasureType> list;
    const PresetRead read = ParseUserMeasureTypes(list, AsBytes(PresetBytes(kJojGuid, "[" + c.element + "," + survivor + "]")));
    ASSERT_TRUE(read.parsed()) << read.reason.toStdString();
    ASSERT_EQ(list.size(), c.kept ? 2u : 1u);
    // The survivor is last whether or not the tested record was kept, so this holds for a size of
    // 2 and of 1.
    EXPECT_EQ(list.back().name, QStringLiteral("Survivor"));
    // With the tested record dropped, list[0] is the survivor, and the checks below would look at
    // the wrong one.
    if (!c.kept) continue;
    EXPECT_EQ(list[0].vec, c.vec);
    EXPECT_EQ(list[0].label.size(), c.labels);
    EXPECT_EQ(list[0].showsublabel, c.showsublabel);
  }
}

TEST(UserMeasureTypes, AVecThatIsNotAnArrayRefusesTheFile) {
  // The list starts with a record of its own, to show that a refused file leaves the target as it
  // was.
  std::vector<UserMeasureType> list = {{"old", QStringLiteral("Old"), {5}, {}, true}};
  const PresetRead read =
      ParseUserMeasureTypes(list, AsBytes(PresetBytes(kJojGuid, R"([{"guid":"g","name":"L","vec":"LINE"}])")));
  // The message counts elements from 1, so the first one in the array is "element 1".
  EXPECT_EQ(read.reason, QStringLiteral("element 1: 'vec' is not an array"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].guid, "old");
}

TEST(UserMeasureTypes, AMinimalRecordIsWrittenBackWithEveryKey) {
  std::vector<UserMeasureType> list;
  ASSERT_TRUE(ParseUserMeasureTypes(
                  list, AsBytes(PresetBytes(kJojGuid, R"([{"guid":"g","name":"Stra\u00dfe","vec":["CIRCLE3","CIRCLE3"]}])")))
                  .parsed());
  const std::string written = PresetFileBytes(kUserTypesFile, UserMeasureTypesToJson(list));
  // The label and showsublabel keys missing from the input appear with their defaults. The literal
  // is split before the "e" because it is a hex digit and would otherwise be taken into the \x9F
  // escape.
  EXPECT_EQ(written.substr(16),
            "[\n"
            "    {\n"
            "        \"guid\": \"g\",\n"
            "        \"label\": [],\n"
            "        \"name\": \"Stra\xC3\x9F" "e\",\n"
            "        \"showsublabel\": true,\n"
            "        \"vec\": [\n"
            "            \"CIRCLE3\",\n"
            "            \"CIRCLE3\"\n"
            "        ]\n"
            "    }\n"
            "]");
  std::vector<UserMeasureType> again;
  ASSERT_TRUE(ParseUserMeasureTypes(again, AsBytes(written)).parsed());
  EXPECT_EQ(again, list);
}

TEST(TypeLabelDefaults, EveryKeyIsRequiredAndUnknownGroupsSurvive) {
  struct Case {
    const char* what;
    std::string json;
    bool parsed;
  };
  // A number for "enable" refuses the file here, while an unknown group name passes, since the
  // name is not checked against the known groups.
  const Case cases[] = {
      {"an unknown group and an empty label", R"([{"type":"spiral","label":[]},{"type":"line","label":[{"guid":"c","enable":false}]}])", true},
      {"a number for enable", R"([{"type":"line","label":[{"guid":"c","enable":1}]}])", false},
      {"no label", R"([{"type":"line"}])", false},
      {"a number for the type", R"([{"type":5,"label":[]}])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TypeLabelDefaults> list;
    const std::string bytes = PresetBytes(kJdwGuid, c.json);
    EXPECT_EQ(ParseTypeLabelDefaults(list, AsBytes(bytes)).parsed(), c.parsed);
    // Comparing parsed JSON instead of text leaves indentation and key order out of the check.
    if (!c.parsed) continue;
    // Written back unchanged (the members in key order).
    EXPECT_EQ(Json::parse(PresetFileBytes(kLabelDefaultsFile, TypeLabelDefaultsToJson(list)).substr(16)),
              Json::parse(c.json));
  }
}

TEST(TypeLabelDefaults, AListWithoutLabelItemsDeletesTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kestrix.jdw"));
  TypeLabelDefaultsList list = std::vector<TypeLabelDefaults>{{"line", {5}, {{"c", true}}}};
  ASSERT_TRUE(SaveTypeLabelDefaultsFile(list, path, nullptr));
  TypeLabelDefaultsList loaded;
  LoadTypeLabelDefaultsFile(loaded, path, nullptr);
  ASSERT_TRUE(loaded.has_value());
  // Labels are compared on their own because the whole records differ: `types` is {5} in the saved
  // list and empty in the loaded one.
  EXPECT_EQ(loaded->at(0).label, list->at(0).label);
  EXPECT_TRUE(loaded->at(0).types.empty()) << "types are bound at start-up, never stored";

  list->at(0).label.clear();
  // Both groups now exist without label items, so it is the lack of items, not an empty list, that
  // removes the file.
  list->push_back({"point", {2}, {}});
  EXPECT_TRUE(SaveTypeLabelDefaultsFile(list, path, nullptr));
  EXPECT_FALSE(QFile::exists(path));
}

TEST(UserMeasureTypes, AnEmptyListDeletesTheFileAndAnEmptyFileLeavesItAbsent) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("kestrix.joj"));
  // An empty array is a valid file, yet the loader leaves the list absent rather than present and
  // empty.
  WriteAll(path, PresetBytes(kJojGuid, "[]"));
  UserMeasureTypeList list;
  LoadUserMeasureTypeFile(list, path, nullptr);
  EXPECT_FALSE(list.has_value());
  // A present list without records is a different state from an absent one, and saving it has to
  // delete the file written above.
  list.emplace();
  EXPECT_TRUE(SaveUserMeasureTypeFile(list, path, nullptr));
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace kestrix
