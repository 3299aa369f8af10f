# The capture engine's dark- and flat-field file readers. Seeds are the files that
# platform/vgrab's field_correction_test exports (run it with FIELD_FILE_FUZZ_CORPUS
# set to the corpus folder).
if(TARGET vgrab)
  ostrel_add_fuzz(field_file_fuzz SOURCES field_file_fuzz.cpp LIBS vgrab
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/field_file_fuzz)
endif()
