# Fails the web build when a name in the list of functions that can wait for the browser
# (web_asyncify.json) names no function of the program or of its libraries: after a
# function is renamed, the old name matches nothing and the new one could not wait, which
# would only show in the browser. Names the optimiser later inlines are still found here,
# in the objects as compiled. Run as: cmake -DLIST=<json> -DNM=<llvm-nm> -DFILES=<objects
# and archives, ;-separated> -P web_asyncify_check.cmake
file(READ "${LIST}" text)
string(REGEX MATCHALL "\"[^\"]+\"" names "${text}")
execute_process(COMMAND "${NM}" --defined-only --demangle ${FILES}
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} could not read the program's objects: ${errors}")
endif()
set(missing "")
foreach(quoted ${names})
  string(REGEX REPLACE "^\"(.*)\"$" "\\1" name "${quoted}")
  set(found FALSE)
  foreach(kind T t W)
    string(FIND "${symbols}" " ${kind} ${name}\n" at)
    if(at GREATER -1)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    string(APPEND missing "\n  ${name}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${LIST} names functions that the program does not have (renamed or "
    "removed?); a function that can wait for the browser must be listed by its name as "
    "compiled:${missing}")
endif()
