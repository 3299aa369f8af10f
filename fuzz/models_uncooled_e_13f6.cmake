# Camera 13F6: open, start and frame reads against simulated cameras whose identity,
# register answers and trailers come from the input, then depth, trigger mode, bandwidth,
# frame rate, exposure, gain, sequencer step, strobe, a small region, trigger counts and the
# thermometer from the input.
ostrel_add_fuzz(uncooled_e_13f6_open_fuzz SOURCES uncooled_e_13f6_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_13f6_open_fuzz)
