# Cameras 13C6, 13B5, 13D0 and 1467: open, start and frame reads against simulated cameras
# whose identity, register answers and trailers come from the input, then readout, depth,
# bandwidth, frame rate, strobe kept across exposures, gain, region, thermometer,
# sequencer, trigger modes, counts and cancel from the input.
ostrel_add_fuzz(uncooled_e_13c6_1467_open_fuzz SOURCES uncooled_e_13c6_1467_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_13c6_1467_open_fuzz)
