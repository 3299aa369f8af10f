# Camera model catalogue: the model table, its registration and the catalogue rows.
add_library(ostrel_catalogue STATIC
  catalogue_sections.cpp
  complete_model_info.cpp
  exposure_range.cpp
  family_drivers.cpp
  model_catalogue.cpp
  model_query.cpp
  model_table.cpp
  # One file per catalogue section, registered in this order (catalogue_sections.cpp).
  models_000_019.cpp
  models_020_053.cpp
  models_054_091.cpp
  models_092_127.cpp
  models_128_174.cpp
  models_175_216.cpp
  models_217_256.cpp
  models_257_308.cpp
  models_309_367.cpp
  models_368_443.cpp
  models_444_523.cpp
  models_524_577.cpp
  models_578_629.cpp
  models_630_633.cpp
  models_634_679.cpp
  models_680_723.cpp
  models_724_773.cpp
  models_774_830.cpp
  models_831_883.cpp
  models_884_937.cpp
  models_938_980.cpp
  models_981_1020.cpp
  models_1021_1059.cpp
  models_1060_1101.cpp
  models_1102_1138.cpp
  models_1139_1164.cpp
  models_1165_1188.cpp
  models_1189_1216.cpp
)
target_link_libraries(ostrel_catalogue PUBLIC ostrel_base ostrel_headers)
ostrel_project_warnings(ostrel_catalogue)
set_property(GLOBAL APPEND PROPERTY OSTREL_INTERNAL_LIBS ostrel_catalogue)

ostrel_add_test(complete_model_info_test LABELS ostrel-catalogue
  SOURCES complete_model_info_test.cpp LIBS ostrel_catalogue)
ostrel_add_test(exposure_range_test LABELS ostrel-catalogue ostrel-plbase
  SOURCES exposure_range_test.cpp LIBS ostrel_catalogue)
ostrel_add_test(model_table_test LABELS ostrel-catalogue threads
  SOURCES model_table_test.cpp LIBS ostrel_catalogue)
ostrel_add_test(model_catalogue_test LABELS ostrel-catalogue
  SOURCES model_catalogue_test.cpp LIBS ostrel_catalogue)
# The catalogue's sections as one table of parts: the checks every part shares run over
# the rows each section's file gives, beside that section's own facts.
ostrel_add_test(models_sections_test LABELS ostrel-catalogue
  SOURCES models_sections_test.cpp models_257_523_test.cpp models_524_773_test.cpp
          models_774_1020_test.cpp models_1021_1216_test.cpp LIBS ostrel_catalogue)
# Each section's file keeps its own file-local names (kFamilies, kSamples, ...).
set_source_files_properties(models_257_523_test.cpp models_524_773_test.cpp models_774_1020_test.cpp
  models_1021_1216_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
ostrel_add_test(family_drivers_test LABELS ostrel-catalogue
  SOURCES family_drivers_test.cpp LIBS ostrel_catalogue)
ostrel_add_test(model_pixel_format_test LABELS ostrel-catalogue
  SOURCES model_pixel_format_test.cpp LIBS ostrel_catalogue)
ostrel_add_test(model_query_test LABELS ostrel-catalogue
  SOURCES model_query_test.cpp LIBS ostrel_catalogue)

# Names of their own (file-local helpers and tables) clash with those of other files
# of a unity batch: these compile alone.
set_source_files_properties(models_000_019.cpp models_020_053.cpp models_054_091.cpp models_092_127.cpp models_1021_1059.cpp models_1060_1101.cpp models_1102_1138.cpp models_1139_1164.cpp models_1165_1188.cpp models_1189_1216.cpp models_128_174.cpp models_175_216.cpp models_217_256.cpp models_257_308.cpp models_309_367.cpp models_368_443.cpp models_444_523.cpp models_524_577.cpp models_578_629.cpp models_630_633.cpp models_634_679.cpp models_680_723.cpp models_724_773.cpp models_774_830.cpp models_831_883.cpp models_884_937.cpp models_938_980.cpp models_981_1020.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
