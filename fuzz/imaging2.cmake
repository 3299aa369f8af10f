# The raw writer's stored header layout (seeds: image_files_seeds).
if(TARGET kx_imaging)
  ostrel_add_fuzz(raw_layout_fuzz
    SOURCES raw_layout_fuzz.cpp
    LIBS kx_imaging
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/raw_layout_fuzz)
endif()
# Vector pictures dropped or pasted from outside (SVG).
if(TARGET kx_imaging_qt)
  ostrel_add_fuzz(vector_picture_fuzz
    SOURCES vector_picture_fuzz.cpp
    LIBS kx_imaging_qt
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/vector_picture_fuzz)
endif()
