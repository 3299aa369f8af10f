# Camera 14D9: open, start and frame reads against simulated cameras whose identity,
# register answers and trailers come from the input, then readout, depth, bandwidth,
# exposure, strobe, region and trigger counts from the input.
ostrel_add_fuzz(uncooled_c_14d9_open_fuzz SOURCES uncooled_c_14d9_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_c_14d9_open_fuzz)
