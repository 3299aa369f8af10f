// A test over object records: bytes written by hand are read into the fixture's layer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "object_record.h"
#include "testing/measure_fixture.h"
#include "testing/point_record_bytes.h"

namespace kestrix::measure_test {

class RecordTest : public ::testing::Test {
 protected:
  // The object of the first record in `bytes`, or null when the reader refuses it.
  std::unique_ptr<Mobj> Read(const std::string& bytes, int version) {
    std::span<const uint8_t> data = AsSpan(bytes);
    return ReadObjectRecord(data, uint8_t(version), f_.layer);
  }
  MeasureFixture f_;
};

}  // namespace kestrix::measure_test
