# Model frame: the raw frame read and trailer decoder over hostile trailer forms, version
# words, requests and frames (no simulator: the frame comes from the input).
ostrel_add_fuzz(frame_trailer_fuzz SOURCES frame_trailer_fuzz.cpp LIBS ostrel_models_frame
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/frame_trailer_fuzz)
