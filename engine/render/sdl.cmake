# Drawing: the render system (backend-free, with the null backend) and the SDL2 backend with its
# sprite (SVG/PNG) and text caches and the screen-capture backend.
include(${CMAKE_CURRENT_LIST_DIR}/render_data.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/screen_capture.cmake)
tickle_library(tickle_engine_render_system
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_system.cpp
  DEPS tickle_engine_render_data tickle_engine_view tickle_engine_ui)

pkg_check_modules(TICKLE_RENDER_SDL REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf)
tickle_library(tickle_engine_render_sdl
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_render_backend.cpp
          ${CMAKE_CURRENT_LIST_DIR}/sdl_sprite_cache.cpp
          ${CMAKE_CURRENT_LIST_DIR}/sdl_text_cache.cpp
          ${CMAKE_CURRENT_LIST_DIR}/sdl_screen_capture.cpp
  DEPS tickle_engine_render_system tickle_engine_render_capture tickle_engine_io
       PkgConfig::TICKLE_RENDER_SDL)
