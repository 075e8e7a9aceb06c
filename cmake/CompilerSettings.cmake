# The arithmetic is specified step by step: no fused multiply-add anywhere.
# -fno-gnu-unique lets dlclose really unload the module; clang never emits unique symbols.
add_compile_options(-ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fno-gnu-unique)
endif()

if(SORVEL_SANITIZE)
    add_compile_options(-fsanitize=${SORVEL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${SORVEL_SANITIZE})
endif()

# Coverage feedback for libFuzzer in every target; only the fuzz executables link its driver.
option(SORVEL_FUZZ "Build the fuzz targets (needs clang)" OFF)
if(SORVEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "SORVEL_FUZZ needs clang and libFuzzer (clang, libclang-rt-14-dev)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(sorvel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
