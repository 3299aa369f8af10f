# Cameras 1351 and 1353: open, start and frame reads against simulated cameras whose
# identity, register answers (the thermometer's word among them) and trailers come from
# the input, then depth, bandwidth, frame rate, strobe, exposures below the offset and
# past the frame register, gain, sequencer steps, region, bin or skip, the still switch,
# realtime and trigger counts in each trigger mode from the input.
ostrel_add_fuzz(uncooled_f_1351_open_fuzz SOURCES uncooled_f_1351_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_1351_open_fuzz)
