# Screen capture: render-to-target and pixel read-back behind a backend interface (null backend
# built in) and the PNG writer. Included once by whichever folder needs it first (guarded).
if(NOT TARGET tickle_engine_render_capture)
  find_package(ZLIB REQUIRED)
  tickle_library(tickle_engine_render_capture
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_capture.cpp ${CMAKE_CURRENT_LIST_DIR}/png_writer.cpp
    DEPS tickle_engine_view ZLIB::ZLIB)
endif()
