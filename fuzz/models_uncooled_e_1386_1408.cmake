# Cameras 1386 and 1408 (chip id 0x178B): open, start and frame reads against simulated
# cameras whose identity, register answers, revision word and trailers come from the
# input, then readout, depth, bandwidth, frame rate, strobe, exposure, gain, region,
# realtime, burst and trigger counts, the mixed trigger and the sequencer from the input.
ostrel_add_fuzz(uncooled_e_1386_1408_open_fuzz SOURCES uncooled_e_1386_1408_open_fuzz.cpp
  LIBS ostrel_models platform_camsim CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/uncooled_e_1386_1408_open_fuzz)
