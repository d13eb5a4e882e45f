# Installs the build into a fresh prefix and runs the installed host program there, from a
# folder outside the source and build trees, on the installed sample: the program must find
# the installed schema and templates by itself, and fail naming the installed schema once that
# is gone.
#   cmake -DBUILD_DIR=... -P t_InstalledHost.cmake
string(RANDOM LENGTH 8 suffix)
set(prefix "/tmp/tw-install-${suffix}")
set(run "${prefix}/run")

function(fail message)
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "${message}")
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("cmake --install failed: ${err}")
endif()
foreach(installed bin/tarnwick-host share/tarnwick/schema.sql share/tarnwick/templates/生产经营A表.json
    share/tarnwick/templates/生产经营B表.json share/tarnwick/samples/individual-business/sample.json)
  if(NOT EXISTS "${prefix}/${installed}")
    fail("not installed: ${installed}")
  endif()
endforeach()
file(GLOB plugin "${prefix}/lib*/libtarnwick.so" "${prefix}/lib*/*/libtarnwick.so")
if(NOT plugin)
  fail("the plug-in library is not installed under ${prefix}")
endif()

file(MAKE_DIRECTORY "${run}")
set(ENV{TW_DATA_DIR} "")
set(host "${prefix}/bin/tarnwick-host" --no-progress --sample "${prefix}/share/tarnwick/samples/individual-business"
  --out "${run}")
execute_process(COMMAND ${host} --db "${run}/declaration.db" run annual-run WORKING_DIRECTORY "${run}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("the installed program failed (${status}):\n${out}\n${err}")
endif()
foreach(workbook formA_G001_2024-01-01_2024-03-31.xlsx formB_G001_2023.xlsx)
  if(NOT EXISTS "${run}/${workbook}")
    fail("the installed program wrote no ${workbook}:\n${out}")
  endif()
endforeach()

file(REMOVE "${prefix}/share/tarnwick/schema.sql")
execute_process(COMMAND ${host} --db "${run}/second.db" run WORKING_DIRECTORY "${run}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0 OR NOT err MATCHES "${prefix}/share/tarnwick/schema.sql")
  fail("without its installed schema the program did not fail naming it (${status}):\n${out}\n${err}")
endif()
file(REMOVE_RECURSE "${prefix}")
