# The world map screen.
hv_test(screens_world_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/world_test.cpp
  DEPS hv_screens)
