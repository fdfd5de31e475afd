# cmake -DSOURCE_DIR=<tree> -P check-include-layers.cmake
# Fails when a source file includes from a folder its own layer may not reach:
# includes run downwards only. The same table is the README's map.
#
#   startup/                 the entry points: the window, the platform, all below
#                            (and oriactl's commands, which oria-sim serves)
#   ui/  cli/                the window and oriactl, side by side
#   upgrade/  profile/       upgrade workers; the bar's settings kept as profiles
#   preview/  device/        the preview worker; the bar's commands and rules
#   platform/                the ports (interfaces and value types)
#   platform/linux/, /sim/   their implementations, chosen only by an entry point
#   app/                     settings, log, constants, model catalogue
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P check-include-layers.cmake")
endif()

set(below_app "")
set(below_platform app)
set(below_platform/linux platform app)
set(below_platform/sim platform app)
set(below_device platform app)
set(below_preview platform app)
set(below_upgrade device platform app)
set(below_profile upgrade device platform app)
set(below_ui profile upgrade preview device platform app)
set(below_cli profile upgrade preview device platform platform/linux platform/sim app)
set(below_startup ui cli profile upgrade preview device platform platform/linux platform/sim app)
set(layers app platform platform/linux platform/sim device preview upgrade profile ui cli startup)

# The layer of a path relative to the tree, or "" outside the layered folders.
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^platform/(linux|sim)/")
    set(layer "platform/${CMAKE_MATCH_1}")
  elseif(path MATCHES "^([a-z]+)/")
    list(FIND layers "${CMAKE_MATCH_1}" found)
    if(found GREATER -1)
      set(layer "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(violations 0)
foreach(folder app platform device preview upgrade profile ui cli startup)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.c")
  foreach(source IN LISTS sources)
    layer_of("${source}" own)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      layer_of("${included}" target)
      if(target STREQUAL "" OR target STREQUAL own)
        continue()
      endif()
      list(FIND below_${own} "${target}" allowed)
      if(allowed EQUAL -1)
        string(REPLACE ";" " " reach "${below_${own}}")
        message("${source}: includes \"${included}\"; ${own}/ may include only from: ${reach}")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layers")
endif()
