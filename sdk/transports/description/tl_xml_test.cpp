/*
 * Feeds small XML descriptions to the parser and checks which feature nodes survive and what field
 * values they get. Tests build a document from an element fragment, let the constructor parse it,
 * and read the result back by feature name. An unsuitable node is left out while the parse still
 * gives S_OK; a document or number that cannot be read gives E_FAIL. Status and node presence are
 * therefore separate questions, and the captured trace tells why a node was dropped.
 */
#include "description/tl_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/trace_capture.h"

namespace ostrel {
namespace {

// Group is not a node tag, so the walk descends through it to reach `body`. The fragment thus sits
// one container deep, not directly under the root.
std::string Doc(const std::string& body) {
  return "<?xml version=\"1.0\"?><RegisterDescription><Group Name=\"g\">" + body +
         "</Group></RegisterDescription>";
}

class DescriptionParse : public ::testing::Test {
 protected:
  // The flag is global to the process, so it is set before each test rather than relying on what
  // an earlier test left there.
  void SetUp() override { g_private_flag = kFlagLevelNormal; }
  TraceCapture trace_;
};

// One trace_ serves all the cases, so each expected line must differ from the others; a repeated
// line could be satisfied by an earlier case.
TEST_F(DescriptionParse, NodesKeptDroppedAndMerged) {
  struct Case {
    const char* what;
    std::string body;
    const char* name;
    bool kept;
    const char* line;  // expected trace text, or null
  };
  const Case cases[] = {
      {"Float Width is the wrong kind", "<Float Name=\"Width\"><Value>1.5</Value></Float>", "Width", false,
       "parse: type mismatch, Width"},
      {"IntReg Width is an Integer", "<IntReg Name=\"Width\"><Address>0x10</Address></IntReg>", "Width", true,
       nullptr},
      {"length 3", "<Integer Name=\"Gain\"><Address>4</Address><Length>3</Length></Integer>", "Gain", false,
       "checkNode: Gain, bad length"},
      {"enum without values",
       "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\"/></Enumeration>", "PixelFormat", false,
       "checkNode: PixelFormat, enum empty"},
      {"text of length 0", "<StringReg Name=\"DeviceID\"><Address>4</Address></StringReg>", "DeviceID", false,
       "checkNode: DeviceID, zero length"},
      {"unknown feature", "<Integer Name=\"Colour\"><Address>4</Address></Integer>", "Colour", false, nullptr},
      {"inside a Category it is not walked",
       "<Category Name=\"c\"><Integer Name=\"Gain\"><Address>4</Address></Integer></Category>", "Gain", false,
       nullptr},
  };
  for (const Case& c : cases) {
    TLXml xml(Doc(c.body), kDeviceFeatures);
    // Dropping a node does not fail the parse: a document whose only element is refused still
    // gives S_OK, with the name absent from the map.
    EXPECT_EQ(xml.status(), S_OK) << c.what;
    EXPECT_EQ(xml.HasNode(c.name), c.kept) << c.what;
    if (c.line != nullptr) {
      EXPECT_TRUE(trace_.Contains(c.line)) << c.what;
    }
  }
  // Picks the IntReg case by its position, so a row inserted above it in the table would change
  // what is tested here.
  TLXml width(Doc(cases[1].body), kDeviceFeatures);
  EXPECT_EQ(width.FindNode("Width")->kind, TLNodeKind::kInteger);
  EXPECT_EQ(width.FindNode("Width")->length, 4u) << "no Length gives 4";
}

TEST_F(DescriptionParse, TheFirstElementOfANameWins) {
  // Both elements are valid, so only their order decides: address 0x20 is kept and the later 0x40
  // does not overwrite it.
  TLXml xml(Doc("<Integer Name=\"Gain\"><Address>0x20</Address></Integer>"
                "<Integer Name=\"Gain\"><Address>0x40</Address></Integer>"),
            kDeviceFeatures);
  ASSERT_TRUE(xml.HasNode("Gain"));
  EXPECT_EQ(xml.FindNode("Gain")->address, 0x20u);
}

TEST_F(DescriptionParse, PValueTakesTheRegisterOfTheNamedElement) {
  // WidthReg comes after the element that refers to it, so the reference has to be resolved by
  // searching the tree, not by looking among elements already visited. Address, length and byte
  // order come from the register, while Max stays with Width itself: 0x10 is read as 16.
  TLXml xml(Doc("<Integer Name=\"Width\"><pValue>WidthReg</pValue><Max>0x10</Max></Integer>"
                "<IntReg Name=\"WidthReg\"><Address>0x00010024</Address><Length>2</Length>"
                "<Endianess>BigEndian</Endianess></IntReg>"),
            kDeviceFeatures);
  ASSERT_EQ(xml.status(), S_OK);
  const TLNode* n = xml.FindNode("Width");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->address, 0x10024u);
  EXPECT_EQ(n->length, 2u);
  EXPECT_EQ(n->byte_order, kBigEndian);
  EXPECT_EQ(n->int_max, 16u) << "Max takes base detection";
}

TEST_F(DescriptionParse, NumbersAndFailedDocuments) {
  struct Case {
    const char* what;
    std::string text;
    HRESULT status;
  };
  // Number formats differ by element: Address accepts the 0x form, but the Value of an Integer
  // must be decimal, so 0x10 fails and 16 passes. 0x100000000 is one more than the largest 32-bit
  // value. Such a number fails the whole document, not just its node.
  const Case cases[] = {
      {"hexadecimal Value fails the parse",
       Doc("<Integer Name=\"Gain\"><Address>4</Address><Value>0x10</Value></Integer>"), E_FAIL},
      {"address beyond 32 bits", Doc("<Integer Name=\"Gain\"><Address>0x100000000</Address></Integer>"), E_FAIL},
      {"address that is no number", Doc("<Integer Name=\"Gain\"><Address>abc</Address></Integer>"), E_FAIL},
      {"no RegisterDescription", "<Other><Integer Name=\"Gain\"/></Other>", E_FAIL},
      {"not XML", "RegisterDescription", E_FAIL},
      {"decimal Value", Doc("<Integer Name=\"Gain\"><Address>4</Address><Value>16</Value></Integer>"), S_OK},
  };
  for (const Case& c : cases) {
    TLXml xml(c.text, kDeviceFeatures);
    EXPECT_EQ(xml.status(), c.status) << c.what;
  }
  TLXml none("<Other/>", kDeviceFeatures);
  EXPECT_TRUE(none.nodes().empty());
}

TEST_F(DescriptionParse, KindDefaultsAndValues) {
  // The fragment mixes explicit settings with omitted ones to show the defaults: no Endianess
  // gives little endian, and a Boolean without OffValue gets 0. An entry's Value may be
  // hexadecimal, unlike that of an Integer.
  TLXml xml(Doc("<Enumeration Name=\"PixelFormat\"><Address>8</Address>"
                "<EnumEntry Name=\"Mono8\"><Value>0x101</Value></EnumEntry>"
                "<EnumEntry Name=\"Skip\"/>"
                "<EnumEntry Name=\"Mono12\"><Value>7</Value></EnumEntry><Value>7</Value></Enumeration>"
                "<Integer Name=\"PixelFormatDef\"><Value>7</Value></Integer>"
                "<Boolean Name=\"LowNoise\"><Address>12</Address><OnValue>3</OnValue></Boolean>"
                "<Integer Name=\"Fan\"><Address>16</Address><Sign>Signed</Sign>"
                "<Endianess>BigEndian</Endianess></Integer>"
                "<Float Name=\"PhysicalPixelWidth\"><Value>2.5</Value></Float>"),
            kDeviceFeatures);
  ASSERT_EQ(xml.status(), S_OK);
  const TLNode* e = xml.FindNode("PixelFormat");
  ASSERT_NE(e, nullptr);
  // Skip has no Value and is left out of both lists, so names and values stay paired by index:
  // Mono8 with 0x101, Mono12 with 7.
  EXPECT_EQ(e->entry_names, (std::vector<std::string>{"Mono8", "Mono12"}));
  EXPECT_EQ(e->entry_values, (std::vector<uint32_t>{0x101, 7}));
  EXPECT_EQ(e->enum_default, 7u);
  EXPECT_EQ(e->enum_value, 7u);
  EXPECT_EQ(e->byte_order, kLittleEndian);
  const TLNode* b = xml.FindNode("LowNoise");
  EXPECT_EQ(b->on_value, 3);
  EXPECT_EQ(b->off_value, 0);
  const TLNode* f = xml.FindNode("Fan");
  EXPECT_EQ(f->is_unsigned, 0);
  EXPECT_EQ(f->byte_order, kBigEndian);
  EXPECT_FLOAT_EQ(xml.FindNode("PhysicalPixelWidth")->float_value, 2.5f);
}

TEST_F(DescriptionParse, TheModuleTableKeepsOnlyGeometry) {
  const std::string body = Doc("<IntReg Name=\"Width\"><Address>4</Address></IntReg>"
                               "<IntReg Name=\"Gain\"><Address>8</Address></IntReg>");
  // Both registers are well formed, so the table argument alone decides that Gain is absent here.
  TLXml module(body, kModuleFeatures);
  EXPECT_TRUE(module.HasNode("Width"));
  EXPECT_FALSE(module.HasNode("Gain"));
}

TEST_F(DescriptionParse, DeepNestingIsRefusedNotRecursedInto) {
  std::string deep;
  // Getting a status back is itself part of the check: recursing 100000 levels could exhaust the
  // stack and end the process before the comparison runs.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  TLXml xml(Doc(deep), kDeviceFeatures);
  EXPECT_EQ(xml.status(), E_FAIL);
}

}  // namespace
}  // namespace ostrel
