# The workbook halves of the report placeholder fill: worksheet, shared strings and
# drawing parts; seeds in the target's corpus start with 'W', 'S' and 'P'.
if(TARGET report_placeholder_fuzz)
  target_sources(report_placeholder_fuzz_entry PRIVATE report_placeholder_workbook.cpp)
endif()
