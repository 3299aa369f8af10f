# Model frame: the bounded placement of USB blocks into the frame buffer, with hostile
# layouts, block lengths and buffer sizes.
ostrel_add_fuzz(frame_placement_fuzz SOURCES frame_placement_fuzz.cpp LIBS ostrel_models_frame
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/frame_placement_fuzz)
