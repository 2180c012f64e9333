# The voyage screens: cargo loading, route selection and the sailing screen, and the whole
# loop from loading cargo to collecting the voyage's gold.
hv_test(screens_voyage_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/voyage_test.cpp
  DEPS hv_screens)
