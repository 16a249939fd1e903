# Windows build: tlflash.exe (PE32, GUI, static) and the test programs that run under Wine.
# zlib's static library, not its import library: the executable imports system DLLs only. (A tree
# configured before found the import library; that choice is dropped.)
set(ZLIB_USE_STATIC_LIBS ON)
if(ZLIB_LIBRARY_RELEASE MATCHES "\\.dll\\.a$")
  unset(ZLIB_LIBRARY_RELEASE CACHE)
endif()
find_package(ZLIB REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/jpeg.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/avcodec.cmake)

add_compile_definitions(WINVER=0x0501 _WIN32_WINNT=0x0501 _WIN32_IE=0x0600 NOMINMAX)
add_link_options(-static -static-libgcc -static-libstdc++)
# Each function and datum in a section of its own, and the link drops those nobody uses.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)

add_library(tlcore STATIC ${TL_PORTABLE_SOURCES})
target_include_directories(tlcore PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tlcore PUBLIC ZLIB::ZLIB tl_jpeg tl_avcodec)

set(TL_SYSTEM_LIBS comctl32 comdlg32 shell32 ole32 oleaut32 uuid gdi32 user32 winmm wininet urlmon advapi32)
add_library(tlwin STATIC ${TL_WIN32_SOURCES})
target_link_libraries(tlwin PUBLIC tlcore ${TL_SYSTEM_LIBS})

set(TL_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
add_executable(tlflash WIN32 ${TL_WIN32_ENTRY})
target_link_libraries(tlflash PRIVATE tlwin)
set_target_properties(tlflash PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TL_BIN_DIR})
# The shipped program carries no symbols (the test programs keep theirs).
target_link_options(tlflash PRIVATE -s)

# The program must start on a bare Windows: it may import system DLLs only.
add_test(NAME win.ImportsOnlySystemDlls
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-imports.sh $<TARGET_FILE:tlflash>)

# demo.swf beside the executable, made by a generator of ours compiled for the build machine.
set(TL_DEMO_GEN ${CMAKE_BINARY_DIR}/host/make_demo_swf)
add_custom_command(OUTPUT ${TL_DEMO_GEN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND c++ -std=c++20 -O2 -o ${TL_DEMO_GEN} ${CMAKE_SOURCE_DIR}/tools/make_demo_swf.cpp
          ${CMAKE_SOURCE_DIR}/tools/swf_writer/swf_writer.cpp -lz
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_demo_swf.cpp ${CMAKE_SOURCE_DIR}/tools/swf_writer/swf_writer.cpp
          ${CMAKE_SOURCE_DIR}/tools/swf_writer/swf_writer.h)
add_custom_command(OUTPUT ${TL_BIN_DIR}/demo.swf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TL_BIN_DIR}
  COMMAND ${TL_DEMO_GEN} ${TL_BIN_DIR}/demo.swf
  DEPENDS ${TL_DEMO_GEN})
add_custom_target(demo_swf ALL DEPENDS ${TL_BIN_DIR}/demo.swf)

# googletest built for MinGW from Debian's sources.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# Helpers shared by the test programs, in-process and end-to-end alike.
file(GLOB TL_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(tltestsupport STATIC ${TL_TEST_SUPPORT} ${CMAKE_SOURCE_DIR}/tools/swf_writer/swf_writer.cpp)
target_include_directories(tltestsupport PUBLIC ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(tltestsupport PUBLIC ZLIB::ZLIB ws2_32 wininet)

# In-process tests: the real form with fake services.
file(GLOB TL_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*.cpp)
add_executable(tl_win32_tests ${TL_WIN32_TESTS})
target_link_libraries(tl_win32_tests PRIVATE tlwin tltestsupport gtest gmock)
target_include_directories(tl_win32_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/win32)
target_compile_definitions(tl_win32_tests PRIVATE TL_CORPUS_DIR="Z:${CMAKE_SOURCE_DIR}/../shared/corpus")
set_target_properties(tl_win32_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TL_BIN_DIR})
gtest_add_tests(TARGET tl_win32_tests SOURCES ${TL_WIN32_TESTS} TEST_PREFIX "win32." TEST_LIST TL_WIN32_TEST_LIST)
# Each test takes one Wine slot (a prefix, wineserver and display of its own: scripts/wine-env.sh),
# so the test command runs two at a time; ctest without the slots and without -j runs one at a time.
set_tests_properties(${TL_WIN32_TEST_LIST} PROPERTIES RESOURCE_GROUPS wineslots:1 TIMEOUT 120)

# End-to-end tests: real tlflash.exe processes, driven by our own Win32 driver code.
file(GLOB TL_E2E_DRIVER CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/driver/*.cpp)
add_library(tldriverlib STATIC ${TL_E2E_DRIVER})
target_include_directories(tldriverlib PUBLIC ${CMAKE_SOURCE_DIR}/tests/e2e/driver ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tldriverlib PUBLIC tlcore tltestsupport ${TL_SYSTEM_LIBS})
add_executable(tldriver ${CMAKE_SOURCE_DIR}/tests/e2e/tldriver_main.cc)
target_link_libraries(tldriver PRIVATE tldriverlib)
set_target_properties(tldriver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TL_BIN_DIR})

file(GLOB TL_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
add_executable(tl_e2e_tests ${TL_E2E_TESTS})
target_link_libraries(tl_e2e_tests PRIVATE tldriverlib gtest gtest_main)
target_compile_definitions(tl_e2e_tests PRIVATE TL_CORPUS_DIR="Z:${CMAKE_SOURCE_DIR}/../shared/corpus")
set_target_properties(tl_e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TL_BIN_DIR})
add_dependencies(tl_e2e_tests tlflash demo_swf)
gtest_add_tests(TARGET tl_e2e_tests SOURCES ${TL_E2E_TESTS} TEST_PREFIX "e2e." TEST_LIST TL_E2E_TEST_LIST)
set_tests_properties(${TL_E2E_TEST_LIST} PROPERTIES RESOURCE_GROUPS wineslots:1 TIMEOUT 180)

# Sound on a real device: the output, and the program playing a music video, heard through a
# PulseAudio server of the test's own (skipped when PulseAudio is not installed). It runs alone,
# since a busy machine makes the recording drop out.
file(GLOB TL_SOUND_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/sound/*.cpp)
add_executable(tl_sound_tests ${TL_SOUND_E2E_TESTS})
target_link_libraries(tl_sound_tests PRIVATE tldriverlib tlwin gtest gtest_main)
target_include_directories(tl_sound_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
target_compile_definitions(tl_sound_tests PRIVATE TL_CORPUS_DIR="Z:${CMAKE_SOURCE_DIR}/../shared/corpus")
set_target_properties(tl_sound_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TL_BIN_DIR})
add_dependencies(tl_sound_tests tlflash)
add_test(NAME e2e.SoundThroughPulseAudio
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/sound/with_pulseaudio.sh $<TARGET_FILE:tl_sound_tests>)
set_tests_properties(e2e.SoundThroughPulseAudio PROPERTIES RUN_SERIAL TRUE TIMEOUT 180 SKIP_RETURN_CODE 77)

# Benchmarks that drive the program under Wine.
include(${CMAKE_SOURCE_DIR}/bench/cache_scan_bench.cmake)
