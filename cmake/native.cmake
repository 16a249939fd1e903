# Native build, two trees:
#   build/native   the portable code and its tests, under AddressSanitizer and UBSan;
#   build/release  (-DTL_RELEASE=ON, scripts/build.sh release) optimised and unsanitised: the
#                  benchmarks in bench/ and the swfrender that users run, no tests.
option(TL_RELEASE "optimised tree without sanitizers, for the benchmarks and swfrender" OFF)
if(NOT TL_RELEASE)
  set(TL_SANITIZE "-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all")
  separate_arguments(TL_SANITIZE_LIST UNIX_COMMAND "${TL_SANITIZE}")
  add_compile_options(${TL_SANITIZE_LIST} -g)
  add_link_options(${TL_SANITIZE_LIST})
endif()

find_package(ZLIB REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/jpeg.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/avcodec.cmake)

add_library(tlcore STATIC ${TL_PORTABLE_SOURCES})
target_include_directories(tlcore PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tlcore PUBLIC ZLIB::ZLIB tl_jpeg tl_avcodec)

# The machine's fonts through FreeType, for tests and tools (the player asks GDI).
find_package(Freetype REQUIRED)
add_library(tlnative STATIC ${TL_NATIVE_SOURCES})
target_link_libraries(tlnative PUBLIC tlcore Freetype::Freetype)

# The SWF writer shared by the tests, the demo generator and the fuzzer's seeds.
add_library(tlswfwriter STATIC ${CMAKE_SOURCE_DIR}/tools/swf_writer/swf_writer.cpp)
target_include_directories(tlswfwriter PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(tlswfwriter PUBLIC ZLIB::ZLIB)

if(TL_RELEASE)
  file(GLOB TL_NATIVE_TOOL_LISTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cmake ${CMAKE_SOURCE_DIR}/bench/*.cmake)
  foreach(list_file ${TL_NATIVE_TOOL_LISTS})
    include(${list_file})
  endforeach()
  return()
endif()

find_package(GTest REQUIRED)
file(GLOB TL_NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cpp)

add_executable(tl_native_tests ${TL_NATIVE_TESTS} ${CMAKE_SOURCE_DIR}/tests/support/action_assembler.cpp)
target_include_directories(tl_native_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(tl_native_tests PRIVATE tlcore tlnative tlswfwriter GTest::gtest GTest::gtest_main)
target_compile_definitions(tl_native_tests PRIVATE
  TL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus"
  TL_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
# Tests that need the LZMA oracle link Debian's liblzma when it is there.
find_library(LZMA_LIB lzma)
if(LZMA_LIB)
  target_link_libraries(tl_native_tests PRIVATE ${LZMA_LIB})
  target_compile_definitions(tl_native_tests PRIVATE TL_HAVE_LIBLZMA=1)
endif()
# The drawing tests and benchmark compare with cairo, an oracle that the player never links.
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(CAIRO IMPORTED_TARGET cairo)
endif()
if(CAIRO_FOUND)
  target_link_libraries(tl_native_tests PRIVATE PkgConfig::CAIRO)
  target_compile_definitions(tl_native_tests PRIVATE TL_HAVE_CAIRO=1)
endif()
# Oracles of the image decoder tests: libpng and giflib encode their fixtures.
find_package(PNG)
if(PNG_FOUND)
  target_link_libraries(tl_native_tests PRIVATE PNG::PNG)
  target_compile_definitions(tl_native_tests PRIVATE TL_HAVE_LIBPNG=1)
endif()
find_library(GIF_LIB gif)
find_path(GIF_INCLUDE gif_lib.h)
if(GIF_LIB AND GIF_INCLUDE)
  target_link_libraries(tl_native_tests PRIVATE ${GIF_LIB})
  target_compile_definitions(tl_native_tests PRIVATE TL_HAVE_GIFLIB=1)
endif()
# The MP3 decoder tests compare with Debian's libmpg123 (an oracle, never in the program).
find_library(MPG123_LIB mpg123)
if(MPG123_LIB)
  target_link_libraries(tl_native_tests PRIVATE ${MPG123_LIB})
  target_compile_definitions(tl_native_tests PRIVATE TL_HAVE_LIBMPG123=1)
endif()
include(GoogleTest)
gtest_discover_tests(tl_native_tests DISCOVERY_TIMEOUT 60)

# The tools; the benchmarks are built in the release tree only, where they measure the code as
# the program builds it.
file(GLOB TL_NATIVE_TOOL_LISTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*.cmake)
foreach(list_file ${TL_NATIVE_TOOL_LISTS})
  include(${list_file})
endforeach()
