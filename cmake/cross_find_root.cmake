# vorlent_cross_find_root(ROOT): a cross build's libraries, headers and CMake
# packages come from the target's tree ROOT only (the build machine's own
# would not link, and its headers would shadow the target's C library); its
# programs are the build machine's.
macro(vorlent_cross_find_root root)
  set(CMAKE_FIND_ROOT_PATH ${root})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endmacro()
