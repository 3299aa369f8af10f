# CM2908's two footers through the raw frame read, and CM2910's quadrant reassembly
# and line re-ordering, with hostile frames, block lengths, counts and buffer sizes.
ostrel_add_fuzz(cm2908_footer_fuzz SOURCES cm2908_footer_fuzz.cpp LIBS ostrel_models
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cm2908_footer_fuzz)
ostrel_add_fuzz(cm2910_reassembly_fuzz SOURCES cm2910_reassembly_fuzz.cpp LIBS ostrel_models
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cm2910_reassembly_fuzz)
