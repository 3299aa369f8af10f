# Cameras 128A and 1288: open, start and frame reads against simulated cameras whose
# identity, version, register answers and trailers come from the input, then depth,
# bandwidth, frame rate, strobe in both modes kept across exposures, gain, region,
# thermometer, realtime, processor, sequencer and trigger counts from the input.
ostrel_add_fuzz(uncooled_f_128a_open_fuzz SOURCES uncooled_f_128a_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_128a_open_fuzz)
