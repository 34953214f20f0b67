# Warnings every target of ours compiles with.
add_library(tessaly_warnings INTERFACE)
target_compile_options(tessaly_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
