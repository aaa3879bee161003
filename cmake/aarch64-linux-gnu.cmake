# Cross-builds for 64-bit ARM Linux with Debian's cross compilers:
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake -DVORLENT_BUILD_SHELL=OFF
# The route tracers are the portable ones there (the x86 kernels and the CPU
# check are left out). CTest and the test discovery run the programs through
# qemu-aarch64 when it is installed, with the target's C and C++ libraries
# from Debian's cross tree.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

include(${CMAKE_CURRENT_LIST_DIR}/cross_find_root.cmake)
vorlent_cross_find_root(/usr/aarch64-linux-gnu)

find_program(VORLENT_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(VORLENT_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLENT_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()
