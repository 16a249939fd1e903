# The machine's fonts through FreeType: the native build's tests and tools only (the Windows
# player asks GDI).
list(APPEND TL_NATIVE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/freetype_outlines.cpp)
