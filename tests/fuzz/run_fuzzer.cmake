# Runs one fuzz harness over its seed corpus and then for a fixed number of
# inputs from a fixed seed. The inputs it finds go to an emptied scratch
# directory, so every run starts from the tree's corpus alone.
#   cmake -DFUZZER=<harness> -DCORPUS=<dir> -DSCRATCH=<dir> -DRUNS=<n> -DSEED=<n> -P run_fuzzer.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(ENV{ASAN_OPTIONS} "detect_leaks=1:abort_on_error=1")
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
# -close_fd_mask=1: the readers' messages on standard output are not wanted here.
execute_process(COMMAND ${FUZZER} -runs=${RUNS} -seed=${SEED} -close_fd_mask=1 ${SCRATCH} ${CORPUS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); the input that failed is in the working directory")
endif()
