# System libraries, all from Debian packages (scripts/deps.sh installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(Threads REQUIRED)
# The game server's HTTP front: Boost.Beast over Asio, header-only.
find_package(Boost 1.74 REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
# Test and benchmark clients speak to our servers through cpp-httplib; Debian builds it as a
# library with these feature defines, and users must match them.
pkg_check_modules(HV_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
# Some benchmarks build their state with the tests' fixtures, which use GoogleTest's checks.
if(HV_TESTS OR HV_BENCH)
  find_package(GTest REQUIRED)
endif()
if(HV_BENCH)
  find_package(benchmark REQUIRED)
endif()
