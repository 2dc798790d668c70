# cmake -DEXE=... "-DARGS=a b c" -DEXPECT=regex -P refused.cmake: the run must stop at once with a
# non-zero status and a message matching EXPECT on stderr.
separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${EXE} ${args} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out TIMEOUT 20)
if(status EQUAL 0)
  message(FATAL_ERROR "exit status 0; stderr:\n${err}")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "status ${status}, stderr does not match '${EXPECT}':\n${err}")
endif()
