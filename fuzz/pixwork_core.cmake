# The preview filters, reference-frame choice, matcher and exposure fusion on arbitrary
# headers, sizes, pixels and parameters. Seeds: pixwork_ops_fuzz_seeds writes one small
# call of each operation from the test pictures (run by hand when they change:
# pixwork_ops_fuzz_seeds <fuzz/corpus/pixwork_ops_fuzz>).
if(TARGET pixwork)
  ostrel_add_fuzz(pixwork_ops_fuzz SOURCES pixwork_ops_fuzz.cpp LIBS pixwork
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/pixwork_ops_fuzz)
  add_executable(pixwork_ops_fuzz_seeds pixwork_ops_fuzz_seeds.cpp)
  target_link_libraries(pixwork_ops_fuzz_seeds PRIVATE pixwork opencv::imgproc)
  ostrel_project_warnings(pixwork_ops_fuzz_seeds)
endif()
