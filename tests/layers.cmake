# The test of one layer's include rule, run as a script (cmake -P) with:
#   COMPILER  the C++ compiler
#   ROOT      the layer's include root (build/layers/NAME)
#   VISIBLE   the folders the layer may include, comma-separated
#   PROBES    one header of every folder of the engine, comma-separated
#   OWN       the layer's own folder, SOURCE the source tree
#   WORK      a directory for the probe files
# Every header of a visible folder must compile with the layer's include
# root; every other one must fail as a missing file. No source of the layer
# may reach out of its root with "..".
string(REPLACE "," ";" visible "${VISIBLE}")
string(REPLACE "," ";" probes "${PROBES}")
file(MAKE_DIRECTORY ${WORK})
set(failures "")
foreach(header ${probes})
  set(seen FALSE)
  foreach(folder ${visible})
    string(FIND "${header}" "${folder}/" at)
    if(at EQUAL 0)
      set(seen TRUE)
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(probe ${WORK}/${name}.cpp)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${ROOT} ${probe}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(seen AND NOT status EQUAL 0)
    string(APPEND failures "${header} is below ${OWN} but does not compile there:\n${output}\n")
  elseif(NOT seen AND status EQUAL 0)
    string(APPEND failures "${header} lies above ${OWN} and yet compiles there\n")
  elseif(NOT seen AND NOT output MATCHES "${header}'?:? *(No such file|file not found)")
    string(APPEND failures "${header} failed in ${OWN} for another reason than a missing file:\n${output}\n")
  endif()
endforeach()

file(GLOB own_sources ${SOURCE}/${OWN}/*.h ${SOURCE}/${OWN}/*.cpp)
foreach(source ${own_sources})
  file(STRINGS ${source} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\.")
  if(climbing)
    string(APPEND failures "${source} includes through \"..\": ${climbing}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "${OWN}: ${VISIBLE} seen, the rest refused")
