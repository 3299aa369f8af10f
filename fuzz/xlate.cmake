# Language tables: the table loader (and the format check of every text) on
# arbitrary bytes. Seeds: the shipped English table and the test tables.
ostrel_add_fuzz(xlate_table_fuzz SOURCES xlate_table_fuzz.cpp LIBS xlate
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/xlate_table_fuzz)
