# The header-only libraries the commands use, CLI11 and nlohmann-json. A
# native build finds their CMake packages. A cross build cannot use those:
# they name the build machine's /usr/include, whose C library headers would
# shadow the target's. It gets targets of the same names on a folder that
# holds links to these libraries' headers alone.
if(CMAKE_CROSSCOMPILING)
  set(VORLENT_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where a cross build finds the CLI/ and nlohmann/ headers")
  set(root ${PROJECT_BINARY_DIR}/header-only)
  file(MAKE_DIRECTORY ${root})
  foreach(folder CLI nlohmann)
    if(NOT EXISTS ${VORLENT_HOST_INCLUDE_DIR}/${folder})
      message(FATAL_ERROR "${VORLENT_HOST_INCLUDE_DIR}/${folder} is missing (libcli11-dev, nlohmann-json3-dev)")
    endif()
    file(CREATE_LINK ${VORLENT_HOST_INCLUDE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  foreach(target CLI11::CLI11 nlohmann_json::nlohmann_json)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} INTERFACE ${root})
  endforeach()
else()
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
endif()
