# The libraries each fuzz target links (FUZZ_DEPS_<name>); targets not listed link tickle_app.
set(FUZZ_DEPS_template_fuzz tickle_game)
set(FUZZ_DEPS_clip_fuzz tickle_engine_anim tickle_engine_core)
set(FUZZ_DEPS_scenario_fuzz tickle_app)
set(FUZZ_DEPS_prefs_fuzz tickle_engine_io_prefs tickle_engine_core)
set(FUZZ_DEPS_video_fuzz tickle_engine_video tickle_engine_core)
