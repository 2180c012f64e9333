# The map objects: effects, pick-ups, water tiles and ship markers on their sail paths; the pan
# and zoom rules of the wrapping maps.
hv_test(screens_map_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/map_test.cpp ${CMAKE_CURRENT_LIST_DIR}/map_view_test.cpp
  DEPS hv_screens)
