# The preferences store (SQLite); included by engine/io/CMakeLists.txt.
find_package(SQLite3 REQUIRED)
tickle_library(tickle_engine_io_prefs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/preferences.cpp
  DEPS tickle_engine_core SQLite::SQLite3)
