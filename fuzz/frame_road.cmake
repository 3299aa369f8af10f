# The frame road on hostile input: defect lists, stray 16-bit frames, auto exposure.
ostrel_add_fuzz(frame_road_fuzz SOURCES frame_road_fuzz.cpp LIBS ostrel_pipeline
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/frame_road_fuzz)
# Correction files (.dfc, .ffc, .fpnc) on random bytes, kinds, formats and depths.
ostrel_add_fuzz(correction_files_fuzz SOURCES correction_files_fuzz.cpp LIBS ostrel_pipeline
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/correction_files_fuzz)
