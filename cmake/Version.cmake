# The version the programs show (About box, morvane-cli --version), taken from
# project() like the package names: target morvane_version gives the header
# MorvaneVersion.h.
configure_file(${CMAKE_CURRENT_LIST_DIR}/MorvaneVersion.h.in ${CMAKE_BINARY_DIR}/generated/MorvaneVersion.h @ONLY)
add_library(morvane_version INTERFACE)
target_include_directories(morvane_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
