# Camera identifiers as the open road and the by-identifier functions read them. The
# parser's file is compiled in alone: it needs nothing else of the library.
ostrel_add_fuzz(camera_id_fuzz SOURCES camera_id_fuzz.cpp ${PROJECT_SOURCE_DIR}/sdk/device/camera_id.cpp
  LIBS ostrel_headers CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/camera_id_fuzz)
