# Render data: renderers, sprites and particles as plain components (the backend draws them).
# Included once by whichever folder needs it first (guarded on the target).
if(NOT TARGET tickle_engine_render_data)
  tickle_library(tickle_engine_render_data
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/renderer.cpp ${CMAKE_CURRENT_LIST_DIR}/sprite_renderer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/particle_system.cpp
    DEPS tickle_engine_core)
endif()
