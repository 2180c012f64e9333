# Warnings for our own code only; system headers stay quiet.
set(HV_WARNINGS -Wall -Wextra)

# hv_library(name [DEPS lib ...]): a layer library from every .cpp of the calling folder.
function(hv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${HV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# Every test runs headless and silent, and finds the assets of this checkout.
set(HV_TEST_ENV "HV_ASSETS=${PROJECT_SOURCE_DIR}/assets\\;SDL_VIDEODRIVER=offscreen\\;SDL_AUDIODRIVER=dummy")

# hv_test(name SOURCES a.cpp ... DEPS lib ...): a GoogleTest program registered with CTest.
# Tests run from a fresh temporary directory and find the assets through HV_ASSETS.
function(hv_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${HV_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET hv_test_clock)
    target_link_libraries(${name} PRIVATE hv_test_clock)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${HV_TEST_ENV}")
endfunction()

# hv_bench(name SOURCES a.cpp ... DEPS lib ...): a Google Benchmark program run by bench.sh.
function(hv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${HV_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY HV_BENCHES ${name})
endfunction()
