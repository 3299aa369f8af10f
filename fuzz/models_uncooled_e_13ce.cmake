# Cameras 13CE and 1406: open, start and frame reads against simulated cameras whose
# identity, register answers and trailers come from the input, then readout mode, depth,
# speed, strobe, exposure, gain, region, trigger counts, the sequencer, the still switch
# and the thermometer from the input.
ostrel_add_fuzz(uncooled_e_13ce_open_fuzz SOURCES uncooled_e_13ce_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_13ce_open_fuzz)
