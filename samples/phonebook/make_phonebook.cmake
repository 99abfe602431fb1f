# make_phonebook.cmake - builds the phone-book location (HIDAM directory, MFS screen, COBOL MPP)
# from the sample's sources: catalog, transaction, empty database, the program where cobc is.
#
#   cmake -DIMSCAT=<imscat> -DIMSUTILCMD=<IMSUTILCMD> [-DCOBC=<cobc>] -DOUT=<directory>
#         -P make_phonebook.cmake
# SPDX-License-Identifier: Apache-2.0
foreach(_v IMSCAT IMSUTILCMD OUT)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "make_phonebook.cmake needs -D${_v}=...")
  endif()
endforeach()
set(SRC ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

run(${IMSCAT} gen --location ${OUT} ${SRC}/PHONEDB.dbd ${SRC}/PHONEIX.dbd ${SRC}/PHONEPSB.psb ${SRC}/PHONEMFS.mfs)
run(${IMSCAT} extract-transactions ${SRC}/STAGE1.asm ${OUT}/transactions.txt)
run(${IMSCAT} import-transactions --location ${OUT} ${OUT}/transactions.txt)
run(${IMSCAT} put --location ${OUT} database PHONEDB --type D)
run(${CMAKE_COMMAND} -E env IMSLIB=${OUT} IMSDAT=${OUT} ${IMSUTILCMD} ZEROLOAD PHONEDB REPLACE)
# The sources stay beside their catalog: the terminal reads the screen from PHONEMFS.mfs.
file(COPY ${SRC}/PHONEDB.dbd ${SRC}/PHONEIX.dbd ${SRC}/PHONEPSB.psb ${SRC}/PHONEMFS.mfs ${SRC}/phonebook.session
     DESTINATION ${OUT})
if(COBC)
  run(${COBC} -m -o ${OUT}/PHONE.so ${SRC}/PHONE.cbl)
  run(${COBC} -m -o ${OUT}/PHONEC.so ${SRC}/PHONEC.cbl)
endif()
