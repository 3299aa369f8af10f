# Cameras 13CA and 13CC: open, start and frame reads against simulated cameras whose
# identity, register answers and trailers come from the input, then readout, depth,
# bandwidth, frame rate, strobe kept across exposures, gain, region, trigger counts and
# the still switch from the input.
ostrel_add_fuzz(uncooled_e_13ca_open_fuzz SOURCES uncooled_e_13ca_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_13ca_open_fuzz)
