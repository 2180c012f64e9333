# The staff screens: the employee list with its tabs and hiring, and the employee info screen.
hv_test(screens_staff_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/staff_test.cpp
  DEPS hv_screens)
