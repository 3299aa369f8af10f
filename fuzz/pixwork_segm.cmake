# The segmentation of the automatic counting on class records, limits, options,
# regions and split polylines read from the input (the records come from presets that
# users import). Seeds in fuzz/corpus/segm_records_fuzz follow the tests' classes.
if(TARGET pixwork)
  ostrel_add_fuzz(segm_records_fuzz SOURCES segm_records_fuzz.cpp LIBS pixwork
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/segm_records_fuzz)
endif()
