# make_demo.cmake - builds the demo IMS location from the sample sources with imscat.
#
#   cmake -DIMSCAT=<imscat> -DIMSUTILCMD=<IMSUTILCMD> -DSOURCES=<samples/ims> -DDATA=<samples/data>
#         -DPROGRAMS=<samples/programs> [-DCOBC=<cobc>] -DDEMO=<build/demo> [-DTOUR=<tour.script.in>]
#         -P make_demo.cmake
#
# location1 is the developer's own catalog; location2 stands for a shared team catalog and
# is made read-only. demo.imsl names both by absolute path.
# SPDX-License-Identifier: Apache-2.0
foreach(_v IMSCAT IMSUTILCMD SOURCES DATA PROGRAMS DEMO)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "make_demo.cmake needs -D${_v}=...")
  endif()
endforeach()

set(L1 ${DEMO}/location1)
set(L2 ${DEMO}/location2)
# Start afresh; the read-only location must get its write permission back first.
if(EXISTS ${DEMO})
  file(CHMOD_RECURSE ${DEMO} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  file(REMOVE_RECURSE ${DEMO})
endif()
file(MAKE_DIRECTORY ${L1} ${L2})

function(imscat)
  execute_process(COMMAND ${IMSCAT} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "imscat ${ARGN} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

# Location 1: the workshop's own databases, programs and screens.
imscat(gen --location ${L1} ${SOURCES}/CYCLEDB.dbd ${SOURCES}/CYCLEIX.dbd ${SOURCES}/STOCKDB.dbd
       ${SOURCES}/CYSVCPSB.psb ${SOURCES}/CYINQPSB.psb ${SOURCES}/CYSVCMFS.mfs)
imscat(put --location ${L1} system --trace-file CYCLE.IMS.TRACE.INPUT --db-type D
       --key-compression N --data-compression 000 --large-format N)
imscat(put --location ${L1} printer WSHPPRT P2)
imscat(put --location ${L1} printer COUNTER1 M2)
imscat(put --location ${L1} printer COUNTER2 M4)
imscat(put --location ${L1} database CYCLEDB --type D)
imscat(put --location ${L1} database CYCLEIX --type D --key-compression Y)
imscat(put --location ${L1} database STOCKDB --type F --data-compression 045 --large-format Y)
# The sources stay beside the catalog that was generated from them, so that Edit opens them.
file(COPY ${SOURCES}/CYCLEDB.dbd ${SOURCES}/CYCLEIX.dbd ${SOURCES}/STOCKDB.dbd ${SOURCES}/CYSVCPSB.psb
     ${SOURCES}/CYINQPSB.psb DESTINATION ${L1})
imscat(extract-transactions ${SOURCES}/STAGE1.asm ${DEMO}/transactions.txt)
imscat(import-transactions --location ${L1} ${DEMO}/transactions.txt)
# The workshop's databases, zero-loaded and loaded from the sample unload files.
foreach(_db CYCLEDB STOCKDB)
  foreach(_step "ZEROLOAD;${_db}" "LOAD;${_db};${DATA}/${_db}.unl")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env IMSLIB=${L1} IMSDAT=${L1} ${IMSUTILCMD} ${_step}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "IMSUTILCMD ${_step} failed (${rc}):\n${out}${err}")
    endif()
  endforeach()
endforeach()

# The service booking program CYSVC (an MPP on PSB CYSVCPSB), its messages, and its test for
# Remote Test.
file(COPY ${DATA}/CYSVC.in ${DATA}/CYSVC-list.in ${DATA}/CYSVC.out ${DATA}/CYSVC.imstest DESTINATION ${L1})
if(COBC)
  execute_process(COMMAND ${COBC} -m -o ${L1}/CYSVC.so ${PROGRAMS}/CYSVC.cbl RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cobc could not compile ${PROGRAMS}/CYSVC.cbl:\n${err}")
  endif()
endif()

# Location 2: the team's shared stock catalog, read-only to the developer.
imscat(gen --location ${L2} ${SOURCES}/STOCKDB.dbd ${SOURCES}/SALESLOG.dbd ${SOURCES}/CYSTKPSB.psb)
file(COPY ${SOURCES}/STOCKDB.dbd ${SOURCES}/SALESLOG.dbd ${SOURCES}/CYSTKPSB.psb DESTINATION ${L2})
imscat(put --location ${L2} printer OFFICE M3)
imscat(put --location ${L2} printer STOREPRT P2)
imscat(put --location ${L2} database SALESLOG --type N)
imscat(put --location ${L2} database STOCKDB --type N)
file(CHMOD_RECURSE ${L2} DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE FILE_PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
file(CHMOD ${L2} DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

file(WRITE ${DEMO}/demo.imsl "${L1}\n${L2}\n")

# The demo's tour, a script the README and `make demo` without a display run from the demo's
# directory (its pictures go to ../screenshots).
if(TOUR)
  file(READ ${TOUR} _tour)
  string(REPLACE "@DEMO_IMSL@" "${DEMO}/demo.imsl" _tour "${_tour}")
  string(REPLACE "@DEMO_DIR@" "${DEMO}" _tour "${_tour}")
  file(WRITE ${DEMO}/tour.script "${_tour}")
  file(MAKE_DIRECTORY ${DEMO}/../screenshots)
endif()
