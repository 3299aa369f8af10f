// The factory of an uncooled group-A class's model key: the camera object over the
// class's row, built as the cooled classes build theirs.
#pragma once

#include "models/cooled_a/cooled_factory.h"

// Defines the factory `key` of the catalogue as the camera object of `driver` over `row`
// (both in ostrel::models::uncooled_a).
#define OSTREL_UNCOOLED_A_FACTORY(key, driver, row)                                       \
  ostrel::ICam* ostrel::factory::key(const char* id, ostrel::Implcfg* config,             \
                                     const ::ModelInfo* model) {                          \
    return ostrel::models::cooled_a::NewCooledCamera<ostrel::models::uncooled_a::driver>( \
        ostrel::models::uncooled_a::row, id, config, model);                              \
  }
