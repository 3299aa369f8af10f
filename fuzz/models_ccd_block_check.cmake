# The CCD cameras' block check: interlaced fields, dropped field heads and plain frames
# with hostile block lengths, restarts, sizes and buffer sizes.
ostrel_add_fuzz(ccd_block_check_fuzz SOURCES ccd_block_check_fuzz.cpp LIBS ostrel_models
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ccd_block_check_fuzz)
