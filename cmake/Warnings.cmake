# Our own code builds without warnings; third-party headers are system headers.
function(rastelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
