# Report template names: the shipped files' "@" decoder and the stored setting's
# reduction to a file of the folder. Seeds: the generated shipped names and settings.
ostrel_add_fuzz(template_name_fuzz SOURCES template_name_fuzz.cpp LIBS kx_report_names
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/template_name_fuzz)
