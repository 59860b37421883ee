# Compiler flags shared by every target of the project.
add_compile_options(-Wall -Wextra)
if(ORVELLA_WERROR)
  add_compile_options(-Werror)
endif()

if(ORVELLA_SANITIZER STREQUAL "address")
  set(ORVELLA_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(ORVELLA_SANITIZER STREQUAL "thread")
  set(ORVELLA_SAN_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT ORVELLA_SANITIZER STREQUAL "")
  message(FATAL_ERROR "ORVELLA_SANITIZER must be address, thread or empty")
endif()
if(ORVELLA_SAN_FLAGS)
  add_compile_options(${ORVELLA_SAN_FLAGS} -O1 -g)
  add_link_options(${ORVELLA_SAN_FLAGS})
endif()

# libFuzzer needs clang; the fuzz targets are simply absent under another compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(ORVELLA_FUZZ ON)
  if(BUILD_TESTING AND ORVELLA_SANITIZER STREQUAL "address")
    # Coverage for every library the fuzz targets link, without libFuzzer's own main().
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
else()
  set(ORVELLA_FUZZ OFF)
endif()

# Every folder of ours is reachable by its path from the source root ("p2p/PPPP_API.h").
include_directories(${PROJECT_SOURCE_DIR})
