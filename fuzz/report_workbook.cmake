# Reports: the workbook fill over arbitrary worksheet, string and drawing parts; the
# seeds are the parts of the fill tests' templates.
if(TARGET platform_office_testing)
  ostrel_add_fuzz(report_placeholder_workbook_fuzz SOURCES report_placeholder_workbook_fuzz.cpp
    LIBS platform_office platform_office_testing
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/report_placeholder_workbook_fuzz)
endif()
