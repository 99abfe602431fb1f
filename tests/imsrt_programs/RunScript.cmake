# Runs one host script over a fresh location and compares its transcript with the expected
# file; the programs the script starts run for real. @DIR@ in the script names the directory:
#   loc1        SHOPDB, SHOPPSB and the GSAM DBD LOGDB generated, the system record's trace
#               file SHOP.TRACE (there)
#   loc2        read-only: the same generated, and the same trace file
#   shop.imsl   loc1, loc2;  team.imsl  loc2 alone
#   My Traces/run 1.lst   a trace file in a folder with a blank in its name
#   My Data/shop.unl, bad.unl   a good and a bad unload file of SHOPDB
#   loc1/SHOW.imstest   a program test for Remote Test: the MPP of the C test programs asked
#                       for a customer that is not there
#   programs/shop_mpp.so   that MPP (entry DLITCBL); My Data/ask.in two messages for it
#   My Data/shop.dli   control statements for the DL/I test program ZQDLTST0
#   loc3, save.imsl   a location of its own for saved tests: shop_mpp.imstest there with its
#                     own EXPECT=, linked.imstest a link another user planted to My Data/victim
#                     (programs/linked.so the MPP again)
#   loc1/EXECSHOP.cbl, TYPO.cbl   (cobolbuild only) an EXEC DLI program, and one with a
#                     name cobc does not know
# Report dates read 1970-01-01 (SOURCE_DATE_EPOCH=0).
# SPDX-License-Identifier: Apache-2.0
include(${CMAKE_CURRENT_LIST_DIR}/../HostScript.cmake)
set(ENV{TZ} UTC)
set(ENV{SOURCE_DATE_EPOCH} 0)
host_script_dir(programs _dir)
file(MAKE_DIRECTORY ${_dir}/loc1 ${_dir}/loc2 ${_dir}/loc3 "${_dir}/My Traces" "${_dir}/My Data")
file(COPY ${FIXTURES}/shop.unl ${FIXTURES}/bad.unl DESTINATION "${_dir}/My Data")
foreach(_loc loc1 loc2)
  imscat(gen --location ${_dir}/${_loc} ${FIXTURES}/SHOPDB.dbd ${FIXTURES}/SHOPPSB.psb)
  imscat(put --location ${_dir}/${_loc} system --trace-file SHOP.TRACE)
  file(COPY ${FIXTURES}/SHOP.TRACE DESTINATION ${_dir}/${_loc})
endforeach()
imscat(gen --location ${_dir}/loc1 ${FIXTURES}/LOGDB.dbd)
file(COPY ${FIXTURES}/SHOP.TRACE DESTINATION "${_dir}/My Traces")
file(WRITE ${_dir}/loc1/SHOW.imstest "# the answer to an unknown customer\nPSB=SHOPPSB\nPROGRAM=${C_PROGRAMS}\n"
     "MODE=MPP\nLANGUAGE=C\nENTRY=MPPREPLY\nINPUT=show.in\nEXPECT=show.out\n")
file(WRITE ${_dir}/loc1/show.in "SHOW C00077\n")
file(MAKE_DIRECTORY ${_dir}/programs)
configure_file(${C_PROGRAMS} ${_dir}/programs/shop_mpp.so COPYONLY)
file(WRITE "${_dir}/My Data/ask.in" "SHOW C00001\nSHOW C00002\n")
file(WRITE "${_dir}/My Data/shop.dli" "L        GU    CUSTOMER(CUSTNO   =C00002)\nE   01    CUSTOMER 0006C00002\n"
     "L        GN\nE      GE\n")
file(WRITE ${_dir}/loc1/show.out "LTERM1   NO CUSTOMER C00077 (GE)\n")
file(RENAME "${_dir}/My Traces/SHOP.TRACE" "${_dir}/My Traces/run 1.lst")
imscat(gen --location ${_dir}/loc3 ${FIXTURES}/SHOPDB.dbd ${FIXTURES}/SHOPPSB.psb)
file(WRITE ${_dir}/loc3/shop_mpp.imstest "# mine\nPSB=SHOPPSB\nPROGRAM=x.so\nEXPECT=mine.out\n")
file(WRITE "${_dir}/My Data/victim" "precious\n")
file(CREATE_LINK "${_dir}/My Data/victim" ${_dir}/loc3/linked.imstest SYMBOLIC)
configure_file(${C_PROGRAMS} ${_dir}/programs/linked.so COPYONLY)
file(WRITE ${_dir}/save.imsl "${_dir}/loc3\n")
host_script_read_only(${_dir}/loc2)
file(WRITE ${_dir}/shop.imsl "${_dir}/loc1\n${_dir}/loc2\n")
file(WRITE ${_dir}/team.imsl "${_dir}/loc2\n")
file(WRITE ${_dir}/missing.imsl "${_dir}/loc1\n${_dir}/missing\n")

if(SCRIPT MATCHES "cobolbuild")
  find_program(_cobc cobc)
  if(NOT _cobc)
    message(STATUS "skipped: cobc (GnuCOBOL) is not installed")
    return()
  endif()
  file(COPY ${FIXTURES}/../../imsrt_dli/programs/EXECSHOP.cbl ${FIXTURES}/TYPO.cbl DESTINATION ${_dir}/loc1)
endif()
host_script_run(${_dir})
host_script_writable(${_dir}/loc2)
if(SCRIPT MATCHES "cobolbuild" AND NOT EXISTS ${_dir}/loc1/EXECSHOP.so)
  set(ERR "${ERR}\nBuild made no module EXECSHOP.so in the location")
  set(RC 1)
endif()
if(SCRIPT MATCHES "savetest")
  # What the saves left: the test replaced when the person said so, the link's file as it was.
  file(READ ${_dir}/loc3/shop_mpp.imstest _saved)
  file(READ "${_dir}/My Data/victim" _victim)
  file(GLOB _temps ${_dir}/loc3/.*imside-tmp-*)
  if(_saved MATCHES "EXPECT=mine" OR NOT _saved MATCHES "PROGRAM=${_dir}/programs/shop_mpp.so" OR
     NOT _victim STREQUAL "precious\n" OR NOT IS_SYMLINK ${_dir}/loc3/linked.imstest OR _temps)
    set(ERR "${ERR}\nsaved tests: shop_mpp.imstest [${_saved}], the link's file [${_victim}], temporary files [${_temps}]")
    set(RC 1)
  endif()
endif()
file(REMOVE_RECURSE ${_dir})
host_script_compare("${OUT}" "${RC}" "${ERR}")
