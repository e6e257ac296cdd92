# After the crash tests: the history their killed runs left cut short must
# still be read, and list runs. cmake -DCLI=morvane-cli -P HistoryListed.cmake
execute_process(COMMAND "${CLI}" history --json RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "morvane-cli history --json ended with ${status}: ${errors}")
endif()
string(REGEX MATCHALL "\"id\"" ids "${listed}")
list(LENGTH ids runs)
if(runs EQUAL 0)
  message(FATAL_ERROR "the history lists no run:\n${listed}")
endif()
message(STATUS "history after the kills: ${runs} runs listed")
