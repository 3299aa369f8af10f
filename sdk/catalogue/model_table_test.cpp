/*
 * Exercises ModelTable through its two ways in: seeds registered at start-up and descriptions
 * appended at run time. Seed and Description build valid input, a test then alters a field or two,
 * and results are read back through the lookups, the record fields and the null-terminated public
 * array. Both ways fill the same index sequence, but appended records stay out of the public
 * array. Refusals are checked by a false or null result, an unchanged size and the text caught by
 * a TraceCapture, which has to exist before the call that writes the trace.
 */
#include "catalogue/model_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/trace_capture.h"

namespace ostrel {
namespace {

constexpr uint64_t kUsb3Raw12 = kFlagCmos | kFlagUsb3 | kFlagRaw12 | kFlagRaw8;
constexpr ResolutionEntry kSmall[] = {{1280, 960, 30, 1, 1}, {640, 480, 60, 2, 1}};
constexpr ResolutionEntry kHuge[] = {{65536, 32768, 1, 1, 1}};  // 2 x w x h needs 33 bits

// Only pid0 is set, so the other two id slots stay empty unless a test fills them. The copy loop
// stops at the terminator alone, so the name has to fit the seed's text array.
RecordSeed Seed(const char* name, const char* cls, uint16_t pid,
                std::span<const ResolutionEntry> restab = kSmall, uint64_t flag = kUsb3Raw12) {
  RecordSeed seed;
  for (size_t i = 0; name[i] != '\0'; ++i) seed.name.text[i] = name[i];
  seed.cls = detail::MakeName(cls, {});
  seed.restab = restab;
  seed.preview = uint32_t(restab.size());
  seed.pid0 = pid;
  seed.values.flag = flag;
  seed.values.variant = 1;
  return seed;
}

// What a network camera's self-description gives the transport.
struct Description {
  std::string name = "NetCam 1";
  std::string cls = "NETCAM1";
  std::vector<ResolutionEntry> restab = {{2048, 1536, 30, 1, 1}, {1024, 768, 60, 2, 1}};
  ModelRecord record;

  Description() { Refresh(); }
  void Refresh() {
    record.info.name = name.c_str();
    record.info.flag = kFlagCmos | kFlagRaw8 | kFlagRaw12 | 0x200000000000ULL;  // network
    record.info.preview = uint32_t(restab.size());
    record.cls = cls.c_str();
    record.restab = restab.data();
    record.factory = reinterpret_cast<ModelFactory>(1);  // must not survive
  }
};

class ModelTableTest : public ::testing::Test {
 protected:
  // Registered seeds stay referred to by their records, so the fixture keeps them.
  bool Register(const RecordSeed& seed) { return table_->Register(seeds_.emplace_back(seed)); }
  // Product ids start at 1 because 0 marks an empty slot. All records share the class M, which
  // registration accepts. A failed ASSERT leaves only this helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void FillTable() {
    for (size_t i = 0; i < kModelTableSize; ++i)
      ASSERT_TRUE(Register(Seed("M", "M", uint16_t(i + 1))));
  }

  // Declared before table_ so that it is destroyed after it, keeping the seeds alive as long as
  // the records.
  std::deque<RecordSeed> seeds_;
  std::unique_ptr<ModelTable> table_ = std::make_unique<ModelTable>();
};

TEST_F(ModelTableTest, FirstRegistrationTakesIndexZeroAndHeadsThePublicArray) {
  ASSERT_TRUE(Register(Seed("A", "MA", 0x1000)));
  ASSERT_TRUE(Register(Seed("B", "MB", 0x2000)));
  EXPECT_EQ(table_->size(), 2u);
  const ::ModelInfo* const* all = table_->public_models();
  EXPECT_EQ(all[0], &table_->at(0)->info);
  EXPECT_EQ(all[1], &table_->at(1)->info);
  EXPECT_EQ(all[2], nullptr);
  EXPECT_STREQ(all[1]->name, "B");
  EXPECT_EQ(table_->at(2), nullptr);
}

TEST_F(ModelTableTest, LookupsByProductIdVendorClassAndInfo) {
  RecordSeed second = Seed("B", "MB", 0x2000);
  second.pid1 = 0x2100;
  ASSERT_TRUE(Register(Seed("A", "MA", 0x1000)));
  ASSERT_TRUE(Register(second));
  ASSERT_TRUE(Register(Seed("C", "MB", 0x2100)));  // pid1 of B comes first

  EXPECT_EQ(table_->FindByProductId(0x1000), table_->at(0));
  EXPECT_EQ(table_->FindByProductId(0x2100), table_->at(1));
  EXPECT_EQ(table_->FindByProductId(0), nullptr);  // empty pid1/pid2 never match
  EXPECT_EQ(table_->FindByProductId(0x3000), nullptr);
  EXPECT_EQ(table_->FindByUsbIds(0x0547, 0x1000), table_->at(0));
  EXPECT_EQ(table_->FindByUsbIds(0x0548, 0x1000), nullptr);
  EXPECT_EQ(table_->FindByUsbIds(0, 0x1000), nullptr);
  EXPECT_EQ(table_->FindByUsbIds(0x0547, 0), nullptr);
  EXPECT_EQ(table_->FindByClass("MB"), table_->at(1));
  // M is a prefix of both MA and MB, so this shows that the whole class name has to match.
  EXPECT_EQ(table_->FindByClass("M"), nullptr);
  EXPECT_EQ(table_->FindByClass(""), nullptr);
  EXPECT_EQ(table_->FindByInfo(&table_->at(2)->info), table_->at(2));
  ::ModelInfo elsewhere{};
  EXPECT_EQ(table_->FindByInfo(&elsewhere), nullptr);
}

TEST_F(ModelTableTest, RegistrationKeepsTheThirdIdSlotAndTheExposureTable) {
  // Static storage matters: the record keeps the address of this array, as the pointer comparison
  // below shows, not a copy.
  static constexpr ExposureEntry kRanges[] = {{244, 8000000, 94000}, {244, 2700000, 94000}};
  RecordSeed seed = Seed("Slots", "MSLOT", 0x3510);
  seed.pid2 = 0x3511;  // slot 1 stays empty
  seed.expotab = kRanges;
  ASSERT_TRUE(Register(seed));
  ASSERT_TRUE(Register(Seed("Plain", "MPLAIN", 0x3600)));
  const ModelRecord* slots = table_->FindByProductId(0x3511);
  ASSERT_NE(slots, nullptr);
  EXPECT_EQ(slots, table_->FindByProductId(0x3510));
  EXPECT_EQ(slots->pid1, 0);
  EXPECT_EQ(slots->expotab, kRanges);
  EXPECT_EQ(table_->FindByProductId(0x3600)->expotab, nullptr);
  EXPECT_EQ(table_->FindByProductId(0), nullptr);  // an empty slot matches nothing
}

TEST_F(ModelTableTest, FullTableRefusesFurtherRegistrationsAndKeepsANullAfterTheLast) {
  TraceCapture trace;
  ASSERT_NO_FATAL_FAILURE(FillTable());
  EXPECT_FALSE(Register(Seed("Late", "LATE", 0x9999)));
  EXPECT_TRUE(trace.Contains("RegisterModel: Late, model table full"));
  EXPECT_EQ(table_->size(), kModelTableSize);
  EXPECT_EQ(table_->public_models()[kModelTableSize - 1], &table_->at(kModelTableSize - 1)->info);
  EXPECT_EQ(table_->public_models()[kModelTableSize], nullptr);
  EXPECT_EQ(table_->FindByProductId(0x9999), nullptr);
}

TEST_F(ModelTableTest, RecordWhoseFrameBufferOverflowsIsNotRegistered) {
  TraceCapture trace;
  ASSERT_TRUE(Register(Seed("A", "MA", 0x1000)));
  EXPECT_FALSE(Register(Seed("Huge", "MHUGE", 0x1001, kHuge)));
  // 2 x 65536 x 32768 is 4294967296, and the extra 0x4000 bytes give 4294983680, above the 32-bit
  // maximum of 4294967295.
  EXPECT_TRUE(trace.Contains("CompleteModelInfo: Huge, framesize = 4294983680 does not fit 32 bits"));
  EXPECT_EQ(table_->size(), 1u);
  EXPECT_EQ(table_->FindByProductId(0x1001), nullptr);
  EXPECT_EQ(table_->FindByClass("MHUGE"), nullptr);
  EXPECT_EQ(table_->public_models()[1], nullptr);
  // The slot is free and clean for the next registration.
  ASSERT_TRUE(Register(Seed("B", "MB", 0x2000)));
  EXPECT_STREQ(table_->at(1)->info.name, "B");
  // 1280 comes from kSmall; a leftover of the refused record would show as 65536.
  EXPECT_EQ(table_->at(1)->maxwidth, 1280u);
  EXPECT_EQ(table_->public_models()[1], &table_->at(1)->info);
}

TEST_F(ModelTableTest, RuntimeRecordIsCompletedCopiedAndKeptOutOfThePublicArray) {
  ASSERT_TRUE(Register(Seed("A", "MA", 0x1000)));
  Description d;
  const ModelRecord* added = table_->AppendRuntimeModel(d.record, false);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added, table_->at(1));
  EXPECT_EQ(added->factory, nullptr);
  EXPECT_EQ(added->maxwidth, 2048u);
  // 2 x 2048 x 1536 + 16384 = 6307840 bytes, taken from the largest preview size.
  EXPECT_EQ(added->framesize, 2u * 2048u * 1536u + 0x4000u);
  EXPECT_EQ(added->blocksize, 0u);  // network transport
  EXPECT_EQ(added->maxbitdepth, 12);
  EXPECT_EQ(added->legacy.preview, 2u);
  EXPECT_EQ(table_->FindByClass("NETCAM1"), added);
  EXPECT_EQ(table_->public_models()[1], nullptr);

  // The description's texts and table may go away: the record keeps copies.
  d.name.assign("XXXXXXXX");
  d.cls.assign("YYYYYYY");
  d.restab[0] = {1, 1, 1, 1, 1};
  EXPECT_STREQ(added->info.name, "NetCam 1");
  EXPECT_STREQ(added->cls, "NETCAM1");
  EXPECT_EQ(added->restab[0].width, 2048u);
}

TEST_F(ModelTableTest, RuntimeRecordStartsDerivedFieldsFromZero) {
  Description d;
  d.record.maxwidth = 60000;       // stale values in the description
  d.record.maxbitdepth = 3;
  // Entry 5 lies beyond the two preview sizes, so only clearing the array removes it.
  d.record.info.res[5] = {7, 7};
  d.record.framesize = 123456;     // a preset stays
  // The second argument is true here: the same flags give a depth of 12 when it is false and 16
  // when it is true.
  const ModelRecord* added = table_->AppendRuntimeModel(d.record, true);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->maxwidth, 2048u);
  EXPECT_EQ(added->maxbitdepth, 16);  // HDR formats listed
  EXPECT_EQ(added->info.res[5].width, 0u);
  EXPECT_EQ(added->framesize, 123456u);
}

TEST_F(ModelTableTest, RuntimeAdditionRefusesUntrustedDescriptions) {
  TraceCapture trace;
  struct Case {
    const char* what;
    void (*spoil)(Description&);
  };
  // Cases that change a container call Refresh to pass the change on; the others edit the record
  // directly, since Refresh would undo them.
  const Case cases[] = {
      {"17 preview resolutions",
       [](Description& d) {
         d.restab.assign(17, {640, 480, 30, 1, 1});
         d.Refresh();
       }},
      {"preview count beyond its table", [](Description& d) { d.record.info.preview = 1000; }},
      {"resolutions without table", [](Description& d) { d.record.restab = nullptr; }},
      {"no display name", [](Description& d) { d.record.info.name = nullptr; }},
      {"no narrow name", [](Description& d) { d.record.cls = nullptr; }},
      {"empty narrow name", [](Description& d) { d.record.cls = ""; }},
      {"frame buffer beyond 32 bits",
       [](Description& d) {
         // 2 x 65536 x 65536 is 2 to the power 33.
         d.restab = {{65536, 65536, 1, 1, 1}};
         d.Refresh();
       }},
  };
  for (const Case& c : cases) {
    // A new description for each case keeps one spoiled field from causing the next refusal.
    Description d;
    c.spoil(d);
    EXPECT_EQ(table_->AppendRuntimeModel(d.record, false), nullptr) << c.what;
  }
  EXPECT_EQ(table_->size(), 0u);
  EXPECT_TRUE(trace.Contains("AppendModel: NETCAM1, preview = 17, refused"));
  // The trace prints the narrow name, so this line comes from the case with a null cls, whose
  // preview count is still 2.
  EXPECT_TRUE(trace.Contains("AppendModel: (null), preview = 2, refused"));
  EXPECT_TRUE(trace.Contains("does not fit 32 bits"));
}

TEST_F(ModelTableTest, RuntimeAdditionRefusedWhenTableIsFull) {
  TraceCapture trace;
  ASSERT_NO_FATAL_FAILURE(FillTable());
  Description d;
  EXPECT_EQ(table_->AppendRuntimeModel(d.record, false), nullptr);
  EXPECT_TRUE(trace.Contains("AppendModel: NETCAM1, model table full"));
  // A narrow name already present is still answered.
  d.cls = "M";
  d.Refresh();
  // The search by narrow name comes before the check for a free slot. All filled records are
  // called M, and the first one is returned.
  EXPECT_EQ(table_->AppendRuntimeModel(d.record, false), table_->at(0));
}

TEST_F(ModelTableTest, ConcurrentAdditionsOfOneModelShareARecordWhileReadersScan) {
  ASSERT_TRUE(Register(Seed("A", "MA", 0x1000)));
  constexpr int kThreads = 8;
  std::atomic<bool> stop{false};
  std::atomic<size_t> seen_names{0};
  // Readers never see a taken record without its names.
  std::thread reader([&] {
    while (!stop.load()) {
      const size_t n = table_->size();
      for (size_t i = 0; i < n; ++i) {
        const ModelRecord* r = table_->at(i);
        if (r->info.name != nullptr && r->cls != nullptr) seen_names.fetch_add(1);
        else ADD_FAILURE() << "record " << i << " visible without its names";
      }
      table_->FindByClass("NET3");
    }
  });
  // Sized up front so that each writer stores into its own element without a lock; the elements
  // are read only after the joins.
  std::vector<const ModelRecord*> shared(kThreads);
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop variable changes while the threads run.
    writers.emplace_back([&, t] {
      Description same;
      same.cls = "SHARED";
      same.Refresh();
      shared[size_t(t)] = table_->AppendRuntimeModel(same.record, false);
      Description own;
      // The display name is the same in all descriptions, so the narrow name alone decides whether
      // a record is shared.
      own.cls = "NET" + std::to_string(t);
      own.Refresh();
      EXPECT_NE(table_->AppendRuntimeModel(own.record, false), nullptr);
    });
  }
  // Writers are joined before stop is set, so the reader keeps scanning until the last addition is
  // done.
  for (std::thread& w : writers) w.join();
  stop = true;
  reader.join();
  for (const ModelRecord* r : shared) EXPECT_EQ(r, shared[0]);
  // One registered record, one SHARED and eight NET records make 10.
  EXPECT_EQ(table_->size(), 1u + 1u + kThreads);
}

TEST_F(ModelTableTest, ForEachVisitsEveryTakenRecordForWriting) {
  ASSERT_TRUE(Register(Seed("A", "MA", 0x1000)));
  // Without kFlagUsb3 the derived block size is 0x40000 instead of 0x80000.
  ASSERT_TRUE(Register(Seed("B", "MB", 0x2000, kSmall, kFlagCmos | kFlagRaw8)));
  Description d;
  ASSERT_NE(table_->AppendRuntimeModel(d.record, false), nullptr);
  size_t visited = 0;
  table_->ForEach([&](ModelRecord& r) {
    ++visited;
    r.blocksize = r.blocksize / 100 * 50;  // as a 50 % UsbBlockSize would
  });
  EXPECT_EQ(visited, 3u);
  // Integer division comes first: 524288 / 100 = 5242, times 50 = 262100, not the exact half
  // 262144. The expectation has to keep the same order as the callback.
  EXPECT_EQ(table_->at(0)->blocksize, 0x80000u / 100 * 50);
  EXPECT_EQ(table_->at(1)->blocksize, 0x40000u / 100 * 50);
  EXPECT_EQ(table_->at(2)->blocksize, 0u);
}

}  // namespace
}  // namespace ostrel
