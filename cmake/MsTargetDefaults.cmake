# Settings shared by every target of the project.
#
# -ffp-contract=off: no fused multiply-add, so that the quadric arithmetic gives the same bits
# on every compiler and platform.
function(ms_target_defaults target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wshadow -Wpedantic -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
      -Woverloaded-virtual -Wnull-dereference -ffp-contract=off)
    if(MS_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  if(MS_EXPENSIVE_CHECKS)
    target_compile_definitions(${target} PRIVATE MS_EXPENSIVE_CHECKS=1)
  endif()
endfunction()

if(MS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
