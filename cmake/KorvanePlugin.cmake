# korvane_add_plugin(<target> JSON <metadata.json> SOURCES <files...> [LIBS <libs...>])
#
# Adds a Korvane plug-in: a Qt plug-in module with its JSON metadata, built into
# <build>/plugins where kvhost looks for plug-ins by name.
function(korvane_add_plugin target)
  cmake_parse_arguments(ARG "" "JSON" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_JSON)
    message(FATAL_ERROR "korvane_add_plugin(${target}): JSON metadata file missing")
  endif()
  add_library(${target} MODULE ${ARG_SOURCES} ${ARG_JSON})
  target_link_libraries(${target} PRIVATE korvane_interfaces Qt6::Core ${ARG_LIBS})
  target_compile_definitions(${target} PRIVATE QT_PLUGIN QT_SHARED)
  # moc reads the JSON file named in Q_PLUGIN_METADATA; rebuild when it changes.
  set_property(TARGET ${target} APPEND PROPERTY AUTOMOC_DEPEND_FILTERS "Q_PLUGIN_METADATA" "[\n][ \t]*Q_PLUGIN_METADATA[ \t]*\\([^\\)]*FILE[ \t]*\"([^\"]+)\"")
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins
    PREFIX "lib")
endfunction()
