# Build switches shared by every folder.
option(KV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (halt on first error)" OFF)
option(KV_TSAN "Build with ThreadSanitizer" OFF)
option(KV_BENCH "Build the benchmarks in bench/" OFF)
option(KV_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)

if(KV_SANITIZE AND KV_TSAN)
  message(FATAL_ERROR "KV_SANITIZE and KV_TSAN cannot be combined")
endif()

if(KV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(KV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(KV_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KV_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()

add_compile_options(-Wall -Wextra)
