# The window and the screenshot command: the app on the SDL2 renderer. Included once by whichever
# folder needs it first (guarded on the target).
if(NOT TARGET tickle_app_window)
  tickle_library(tickle_app_window
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_app.cpp ${CMAKE_CURRENT_LIST_DIR}/screenshot_cmd.cpp
    DEPS tickle_app tickle_game tickle_engine_render_sdl tickle_engine_audio_sdl)
endif()
