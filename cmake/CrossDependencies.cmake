# The host's packages do not fit a cross build: the header-only CLI11 and
# nlohmann-json are reached through a folder that holds nothing but their
# headers, so that no other host header can shadow the target's.
# find_package() in the subfolders is redirected to these targets. (GoogleTest
# is built from its sources by every build: tests/CMakeLists.txt.)

# Header-only libraries of the host that the cross build may use, by the
# folder name below /usr/include and the package and target they stand for.
set(MORVANE_CROSS_HEADERS "${CMAKE_BINARY_DIR}/cross-include")
file(MAKE_DIRECTORY "${MORVANE_CROSS_HEADERS}")

function(morvane_cross_header_package package target folder)
  if(NOT EXISTS "/usr/include/${folder}")
    return()
  endif()
  file(CREATE_LINK "/usr/include/${folder}" "${MORVANE_CROSS_HEADERS}/${folder}" SYMBOLIC)
  string(TOLOWER "${package}" lower)
  file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${lower}-config.cmake"
"if(NOT TARGET ${target})
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${MORVANE_CROSS_HEADERS}\")
endif()
")
  # Whatever version is asked for: it is the host's package, which the normal build checked.
  file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${lower}-config-version.cmake"
"set(PACKAGE_VERSION_COMPATIBLE TRUE)
")
endfunction()

morvane_cross_header_package(CLI11 CLI11::CLI11 CLI)
morvane_cross_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann)
