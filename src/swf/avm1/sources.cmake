list(APPEND TL_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/builtins_array.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtins_clip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtins_date.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtins_global.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtins_media.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtins_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtins_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtins_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpreter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_units.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vm.cpp)
