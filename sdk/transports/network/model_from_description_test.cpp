#include "network/model_from_description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "catalogue/model_catalogue.h"
#include "catalogue/trace_capture.h"
#include "netcamsim/camera_profile.h"
#include "network/gige_socket.h"

namespace ostrel {
namespace {

using netcamsim::DescriptionProfile;

// The record the host keeps of a profile, read and judged as discovery does.
DiscoveryRecord Described(const DescriptionProfile& p) {
  const auto body = netcamsim::EncodeDescription(p);
  DiscoveryRecord r;
  int hsize = 0;
  EXPECT_TRUE(gige_unpack(r, hsize, body.data(), body.size()));
  EXPECT_TRUE(fix_camera(r, MakeAddress(0x7F000002u, 59020), 1));
  return r;
}

// A cooled monochrome camera naming every parameter the record takes values from.
DescriptionProfile CooledMono() {
  DescriptionProfile p;
  p.model.text = "NC26M";
  p.oem.text = "Skyline26";
  p.flag = 0x1ULL | (1ULL << 4) | (1ULL << 5) | (1ULL << 12) | (1ULL << 17) | (1ULL << 19) |
           (1ULL << 22) | (1ULL << 31) | (1ULL << 39) | (1ULL << 43) | (1ULL << 45);
  p.bayer = 4;
  p.flag2 = 0x1;  // cleared for a monochrome camera
  p.res = {{.width = 6248, .height = 4176, .fps = 10},
           {.width = 3124, .height = 2088, .fps = 20, .numerator = 2},
           {.width = 2080, .height = 1392, .fps = 30, .numerator = 3}};
  p.para = {{11, 10, int32_t(3600000000u), 20000}, {12, 100, 30000, 150}, {15, 0, 2, 1},
            {4124, 0, 3, 2},             {32, 0, 10, 4},        {4126, -400, 300, -100},
            {4125, 0, 1, 1},             {4127, 20, 140, 80},   {25, 0, 1, 0},
            {33, 0, 255, 9},             {19, 0, 0x2000, 0x1102},    {71, 0, 3, 2},
            {85, 0, 1, 1},               {81, 0, 1, 1},         {22, 0, 1, 1},
            {21, 0, 1, 0},               {26, 0, 1, 1},         {53, 0, 1, 1},
            {67, 0, 1, 0},               {54, 1, 25500, 300},   {55, 0, 65535, 7},
            {56, 0, 4094, 4000},         {18, 0, 0xFFFF, 0x1234}};
  p.multiroi = {300, 4, 4, 2, 2};
  p.triggertimeout = {0x10096, 1000, 3000};
  p.aeinterval = 4;
  p.colormatrix = {1.5, -0.25, -0.25, -0.5, 1.75, -0.25, 0, -0.5, 1.5};
  p.wbgain = {300, 256, 400};
  return p;
}

class ModelFromDescription : public ::testing::Test {
 protected:
  std::unique_ptr<ModelTable> table_ = std::make_unique<ModelTable>();
};

TEST_F(ModelFromDescription, ANewRecordTakesEveryFieldFromTheDescription) {
  const DiscoveryRecord r = Described(CooledMono());
  const ModelRecord* m = ModelRecordFromDescription(r, *table_);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->info.name, "Skyline26");
  EXPECT_STREQ(m->cls, "NC26M");
  EXPECT_EQ(m->factory, nullptr);
  EXPECT_EQ(m->info.maxspeed, 2u);
  EXPECT_EQ(m->defspeed, 1);
  EXPECT_EQ(m->info.preview, 3u);
  EXPECT_EQ(m->info.still, 0u);
  EXPECT_EQ(m->info.maxfanspeed, 3u);
  EXPECT_EQ(m->deffanspeed, 2);
  EXPECT_EQ(m->info.xpixsz, 2.9f);
  ASSERT_NE(m->restab, nullptr);
  EXPECT_EQ(m->restab[2].width, 2080u);
  EXPECT_EQ(m->restab[2].fps, 30u);
  EXPECT_EQ(m->restab[2].numerator, 3u);
  EXPECT_EQ(m->restab[2].denominator, 1u);
  EXPECT_EQ(m->info.res[1].width, 3124u);
  EXPECT_EQ(m->info.res[1].height, 2088u);
  EXPECT_EQ(m->aedelay, 4u);
  EXPECT_EQ(m->supportcurve, 0);  // monochrome
  EXPECT_EQ(m->wbgain, (std::array<uint32_t, 3>{300, 256, 400}));
  EXPECT_EQ(m->colormatrix[4], 1.75);
  EXPECT_EQ(m->gainmin, 100);
  EXPECT_EQ(m->gainmax, 30000);
  EXPECT_EQ(m->defgain, 150);
  EXPECT_EQ(m->heatmax, 10);
  EXPECT_EQ(m->defheat, 4);
  EXPECT_EQ(m->deftectarget, -100);
  EXPECT_EQ(m->tectargetmin, -400);
  EXPECT_EQ(m->tectargetmax, 300);
  EXPECT_EQ(m->deftec, 1);
  EXPECT_EQ(m->deftecvoltage, 140);
  EXPECT_EQ(m->tecvoltagemin, 20);
  EXPECT_EQ(m->tecvoltagemax, 140);
  EXPECT_EQ(m->defskip, 0);
  EXPECT_EQ(m->lightsourcemax, 255);
  EXPECT_EQ(m->bayer, 4);
  EXPECT_EQ(m->expomin, 10u);
  EXPECT_EQ(m->expomax, 3600000000u);
  EXPECT_EQ(m->defexpo, 20000u);
  EXPECT_EQ(m->defcg, 0x02);  // the low byte
  EXPECT_EQ(m->defReadoutMode, 2);
  EXPECT_EQ(m->deftriggercancelmode, 1);
  EXPECT_EQ(m->defCDS, 1);
  EXPECT_EQ(m->deflownoise, 1);
  EXPECT_EQ(m->defdenoise, 0);
  EXPECT_EQ(m->defAntiShutter, 1);
  EXPECT_EQ(m->defhighfullwell, 1);
  EXPECT_EQ(m->deflowpower, 0);
  EXPECT_EQ(m->defHdrK, 300);
  EXPECT_EQ(m->defHdrB, 7);
  EXPECT_EQ(m->defHdrThreshold, 4000);
  EXPECT_EQ(m->defblacklevel, 0x1234);
  EXPECT_EQ(m->triggertimeout, (std::array<uint16_t, 3>{0x0096, 1000, 3000}));
  EXPECT_EQ(m->roinum, 185);  // at most 185
  EXPECT_EQ(m->pid0, 0);
  EXPECT_EQ(m->expotab, nullptr);

  // What the catalogue derives for a record a camera describes.
  EXPECT_EQ(m->blocksize, 0u);  // a network camera has no USB transfer block
  EXPECT_EQ(m->maxwidth, 6248u);
  EXPECT_EQ(m->maxheight, 4176u);
  EXPECT_EQ(m->framesize, 2u * 6248 * 4176 + 16384);  // 10-bit data: two bytes a pixel
  EXPECT_EQ(m->maxbitdepth, 10);
  EXPECT_EQ(m->legacy.name, m->info.name);
  EXPECT_EQ(m->legacy.preview, 3u);
  EXPECT_EQ(m->legacy.flag, uint32_t(m->info.flag));
  EXPECT_EQ(m->legacy.res[2].width, 2080u);
}

TEST_F(ModelFromDescription, AbsentParametersGiveTheirStatedDefaults) {
  DescriptionProfile p;
  p.revision = 1;                                      // no multi-ROI limits
  p.flag |= (1ULL << 5) | (1ULL << 17) | (1ULL << 38);  // skip, cooler, timing words
  p.vminmargin = p.sensorclock = p.vminmax = 1;
  p.para = {{11, 10, 1000000, 100}};                   // no gain: a "ghopto" sensor
  p.flag |= (1ULL << 56) | (1ULL << 4) | (1ULL << 26);
  p.bayer = 4;
  p.extra_formats = {};
  const ModelRecord* m = ModelRecordFromDescription(Described(p), *table_);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->info.name, "NC4K");  // no oem: the model name
  EXPECT_EQ(m->info.maxspeed, 9u);
  EXPECT_EQ(m->defspeed, 9);
  EXPECT_EQ(m->gainmin, 100);
  EXPECT_EQ(m->gainmax, 100);
  EXPECT_EQ(m->defgain, 100);
  EXPECT_EQ(m->deftectarget, 100);
  EXPECT_EQ(m->tectargetmin, -500);
  EXPECT_EQ(m->tectargetmax, 400);
  EXPECT_EQ(m->deftec, 0);
  EXPECT_EQ(m->defskip, 1);
  EXPECT_EQ(m->defHdrK, 1);
  EXPECT_EQ(m->defHdrB, 0);
  EXPECT_EQ(m->defHdrThreshold, 0);
  EXPECT_EQ(m->roinum, 185);
}

TEST_F(ModelFromDescription, AnHdrFormatForcesSixteenBits) {
  DescriptionProfile p;
  p.model.text = "NC4KH";
  p.extra_formats = {15};
  const ModelRecord* m = ModelRecordFromDescription(Described(p), *table_);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->maxbitdepth, 16);
  EXPECT_EQ(m->supportcurve, 1);  // colour with flag2 bit 0
}

TEST_F(ModelFromDescription, CamerasOfOneModelShareTheFirstRecordAndStayOutOfThePublicList) {
  const size_t before = table_->size();
  const ModelRecord* first = ModelRecordFromDescription(Described({}), *table_);
  DescriptionProfile other;
  other.res = {{.width = 640, .height = 480}};
  other.sid.text = "another";
  const ModelRecord* second = ModelRecordFromDescription(Described(other), *table_);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->info.preview, 2u);  // the first description's
  EXPECT_EQ(table_->size(), before + 1);
  EXPECT_EQ(table_->public_models()[0], nullptr);
}

TEST(ModelFromCatalogue, AModelNamedAsACatalogueClassTakesThatRecordUnchanged) {
  ModelTable& models = Models();
  const ModelRecord* catalogue = models.at(0);
  ASSERT_NE(catalogue, nullptr);
  DescriptionProfile p;
  p.model.text = catalogue->cls;
  const size_t before = models.size();
  const ModelRecord* m = ModelRecordFromDescription(Described(p), models);
  EXPECT_EQ(m, catalogue);
  EXPECT_EQ(models.size(), before);
}

// Run-time records stop at their limit, far below the table's size: the camera of a
// new model is then refused with a line, and the refusal of the table is said once.
TEST_F(ModelFromDescription, AFullTableRefusesTheCameraWithALine) {
  ResolutionEntry restab[kMaxResolutions] = {{640, 480, 30, 1, 1}};
  ModelRecord filler;
  filler.info.name = "filler";
  filler.info.preview = 1;
  filler.restab = restab;
  std::string cls;
  TraceCapture trace;
  size_t added = 0;
  for (size_t i = table_->size(); i < kModelTableSize; ++i) {
    cls = "F" + std::to_string(i);
    filler.cls = cls.c_str();
    if (table_->AppendRuntimeModel(filler, false) == nullptr) break;
    ++added;
  }
  EXPECT_EQ(added, kRuntimeModelLimit);
  EXPECT_EQ(ModelRecordFromDescription(Described({}), *table_), nullptr);
  EXPECT_TRUE(trace.Contains("ModelRecordFromDescription: no model record, model = NC4K, sid = NC4K-000123"));
  EXPECT_EQ(trace.Count("run-time models, refused"), 1u);
  // A model already in the table is still answered.
  cls = "F0";
  filler.cls = cls.c_str();
  EXPECT_NE(table_->AppendRuntimeModel(filler, false), nullptr);
}

}  // namespace
}  // namespace ostrel
