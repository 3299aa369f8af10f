# The frame road on hostile input: defect lists, stray 16-bit frames, auto exposure.
ostrel_add_fuzz(frame_road_fuzz SOURCES frame_road_fuzz.cpp LIBS ostrel_pipeline
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/frame_road_fuzz)
