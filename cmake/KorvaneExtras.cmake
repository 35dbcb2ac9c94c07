# korvane_add_bench(<target> SOURCES <files...> [LIBS <libs...>])
#   A benchmark program in <build>/benchmarks (built with -DKV_BENCH=ON; run by
#   "tools/kv bench"). Google Benchmark is available as benchmark::benchmark.
# korvane_add_fuzz(<target> SOURCES <files...> [LIBS <libs...>])
#   A libFuzzer target in <build>/fuzz (built with -DKV_FUZZ=ON and clang).
function(korvane_add_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${target} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

function(korvane_add_fuzz target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
