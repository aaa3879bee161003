# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers (the
# POSIX thread model, which std::thread needs):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake -DVORLENT_BUILD_SHELL=OFF
# The programs link their runtime statically, so an .exe runs without the
# compiler's DLLs beside it. CTest and the test discovery run them through
# wine64 when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from the MinGW tree only.
include(${CMAKE_CURRENT_LIST_DIR}/cross_find_root.cmake)
vorlent_cross_find_root(/usr/x86_64-w64-mingw32)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian installs the 64-bit loader outside PATH. Wine keeps its state in
# a prefix inside the build folder, quiet; scripts/test.sh --windows
# creates it before the build, whose test discovery runs the programs.
find_program(VORLENT_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VORLENT_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
                                    ${VORLENT_WINE64})
endif()
