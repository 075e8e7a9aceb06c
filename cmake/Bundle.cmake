# The module and its VST3 bundle: Sorvel.vst3/Contents/{x86_64-linux/Sorvel.so, Resources/}.
set(SORVEL_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Sorvel.vst3")
set(SORVEL_MODULE_PATH "${SORVEL_BUNDLE_DIR}/Contents/x86_64-linux/Sorvel.so")

add_library(Sorvel MODULE plugin/ModuleExports.cpp)
target_link_libraries(Sorvel PRIVATE sorvel_plugin)
sorvel_warnings(Sorvel)
set(_exports "${CMAKE_CURRENT_SOURCE_DIR}/cmake/exports.map")
target_link_options(Sorvel PRIVATE
    "-Wl,--version-script=${_exports}" -Wl,--exclude-libs,ALL -Wl,--as-needed)
# Sanitizer runtimes come from the host executable, so only a plain build can insist on this.
if(NOT SORVEL_SANITIZE AND NOT SORVEL_FUZZ)
    target_link_options(Sorvel PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(Sorvel PROPERTIES
    PREFIX ""
    OUTPUT_NAME Sorvel
    LIBRARY_OUTPUT_DIRECTORY "${SORVEL_BUNDLE_DIR}/Contents/x86_64-linux"
    LINK_DEPENDS "${_exports}")

set(SORVEL_IMAGES
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/img/background.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/img/knob-gain.png"
    "${CMAKE_CURRENT_SOURCE_DIR}/resources/img/shadows.png")
set(_bundle_images "")
foreach(_img IN LISTS SORVEL_IMAGES)
    get_filename_component(_name "${_img}" NAME)
    set(_dst "${SORVEL_BUNDLE_DIR}/Contents/Resources/${_name}")
    add_custom_command(OUTPUT "${_dst}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_img}" "${_dst}"
        DEPENDS "${_img}" VERBATIM)
    list(APPEND _bundle_images "${_dst}")
endforeach()
add_custom_target(sorvel_resources DEPENDS ${_bundle_images})
add_dependencies(Sorvel sorvel_resources)

install(DIRECTORY "${SORVEL_BUNDLE_DIR}" DESTINATION "." USE_SOURCE_PERMISSIONS)
