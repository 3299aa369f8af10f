# Camera 1382: open, start and frame reads against simulated cameras (both revisions of its
# sensor clock) whose identity, register answers and trailers come from the input, then
# depth, bandwidth, frame rate, strobe, exposure, gain, region, thermometer, the sequencer
# and trigger counts in each trigger mode from the input.
ostrel_add_fuzz(uncooled_f_1382_open_fuzz SOURCES uncooled_f_1382_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_1382_open_fuzz)
