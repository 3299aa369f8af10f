// The factory of a group-D class's model key: the camera object over the class's row,
// built as the other cooled classes build theirs.
#pragma once

#include "models/cooled_a/cooled_factory.h"

// Defines the factory `key` of the catalogue as the camera object of `driver` over `row`
// (both in ostrel::models::cooled_d).
#define OSTREL_COOLED_D_FACTORY(key, driver, row)                                       \
  ostrel::ICam* ostrel::factory::key(const char* id, ostrel::Implcfg* config,           \
                                     const ::ModelInfo* model) {                        \
    return ostrel::models::cooled_a::NewCooledCamera<ostrel::models::cooled_d::driver>( \
        ostrel::models::cooled_d::row, id, config, model);                              \
  }
