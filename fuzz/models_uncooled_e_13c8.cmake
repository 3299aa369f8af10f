# Camera 13C8: open, start and frame reads against simulated cameras whose identity,
# register answers and trailers come from the input, then depth, bandwidth, frame rate,
# strobe, exposures below the offset and past the frame register, gain, sequencer steps,
# region, realtime and trigger counts in each trigger mode from the input.
ostrel_add_fuzz(uncooled_e_13c8_open_fuzz SOURCES uncooled_e_13c8_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_13c8_open_fuzz)
