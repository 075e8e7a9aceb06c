# The arithmetic is specified step by step: no fused multiply-add anywhere.
# -fno-gnu-unique lets dlclose really unload the module.
add_compile_options(-ffp-contract=off -fno-gnu-unique)

if(SORVEL_SANITIZE)
    add_compile_options(-fsanitize=${SORVEL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${SORVEL_SANITIZE})
endif()

function(sorvel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
