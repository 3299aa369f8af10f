# Cameras 14DD and 14DB of the uncooled group D: open, start at both rows, frame reads,
# depth, region, bandwidth, exposure, gain, strobe, trigger, sequencer and still switch
# against simulated cameras whose identity, register answers and trailers come from the input.
ostrel_add_fuzz(uncooled_d_14dd_open_fuzz SOURCES uncooled_d_14dd_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_d_14dd_open_fuzz)
