# Layout, sprite and digit helpers of the foundation; they run on a headless director.
hv_test(layout_helpers_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_helpers_test.cpp
  DEPS hv_foundation)
