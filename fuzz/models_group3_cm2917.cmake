# The nine-sensor mosaic: its placement of USB blocks and the footer read after it, with
# hostile block lengths, counts and buffer sizes.
ostrel_add_fuzz(cm2917_placement_fuzz SOURCES cm2917_placement_fuzz.cpp LIBS ostrel_models
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cm2917_placement_fuzz)
