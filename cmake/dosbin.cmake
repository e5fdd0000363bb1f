# Turns the linked ELF file into the .EXE: the bytes as they load, padded to
# the size the header gives (a whole number of 512-byte pages, so that
# every DOS loads exactly what the startup keeps). Refuses code that
# hangs a 386 or DOSBox: CMOV, which -march=i386 should have kept out, and
# calls to helpers for 64-bit arithmetic.
function(run out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run(syms ${NM} ${ELF})
if(syms MATCHES "__(u?div|u?mod|ashl|ashr|lshr|mul)di3")
  message(FATAL_ERROR "${ELF} calls a helper for 64-bit arithmetic: ${CMAKE_MATCH_0}")
endif()
if(NOT syms MATCHES "([0-9a-f]+) [aA] __file_size")
  message(FATAL_ERROR "${ELF} has no __file_size")
endif()
math(EXPR size "0x${CMAKE_MATCH_1}")

run(code ${OBJDUMP} -d -M addr16,data16 ${ELF})
if(code MATCHES "\tcmov[a-z]*")
  message(FATAL_ERROR "${ELF} holds ${CMAKE_MATCH_0}, which DOSBox does not run")
endif()

run(ignored ${OBJCOPY} -O binary --gap-fill=0 --pad-to=${size} ${ELF} ${EXE})
file(SIZE ${EXE} got)
if(NOT got EQUAL size)
  message(FATAL_ERROR "${EXE} has ${got} bytes, its header says ${size}")
endif()
