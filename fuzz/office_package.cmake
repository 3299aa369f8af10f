# Office packages: the package reader over archive bytes, and the report placeholder
# fill over template XML (its halves are sources of one target, picked by the first
# input byte; a half adds itself with target_sources).
if(TARGET platform_office)
  ostrel_add_fuzz(office_package_fuzz SOURCES office_package_fuzz.cpp LIBS platform_office
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/office_package_fuzz)
  ostrel_add_fuzz(report_placeholder_fuzz SOURCES report_placeholder_fuzz.cpp report_placeholder_document.cpp
    LIBS platform_office platform_office_testing CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/report_placeholder_fuzz)
endif()
