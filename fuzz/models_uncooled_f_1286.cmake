# Cameras 1286, 148B and 1489: open, start and frame reads against simulated cameras whose
# identity, version and register answers and trailers come from the input, then both
# readouts and depths, bandwidth and frame rate (0 included), strobe in both modes kept
# across exposures, gain, region, thermometer, realtime, still, sequencer and trigger counts
# from the input.
ostrel_add_fuzz(uncooled_f_1286_open_fuzz SOURCES uncooled_f_1286_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_f_1286_open_fuzz)
