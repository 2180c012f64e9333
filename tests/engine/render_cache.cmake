# Kept scaled copies of opaque pictures and the frame recorder the benchmarks replay.
hv_test(engine_render_cache_tests SOURCES test_render_cache.cpp DEPS hv_engine)
