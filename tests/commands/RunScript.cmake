# Runs one host script over a fresh two-location catalog and compares its transcript with the
# expected file. @DIR@ in the script names the temporary directory:
#   loc1  CUSTDB (five segments), CUSTDBX, PAYROLLS, the PSB CUSTDB, three transactions, the
#         database CUSTDB, the system record's trace file; the source CUSTDB.dbd
#   loc2  read-only: OTHERDB, the PSB CUSTPSB; the source CUSTPSB.psb
#   loc3  (rel.imsl) the DBD RELDB with a secondary index and a logical child, the PSB RELDB
#         with PROCSEQ and SENFLDs
#   custdb.acb (changed 05/03/2001 14:07:09), PAYROLLSX.acb, REPORT.MFSX, note.mfs, reldb.acb
# Generation times in the transcript read @TIME@.
# SPDX-License-Identifier: Apache-2.0
include(${CMAKE_CURRENT_LIST_DIR}/../HostScript.cmake)
set(ENV{TZ} UTC)
host_script_dir(commands _dir)
file(MAKE_DIRECTORY ${_dir}/loc1 ${_dir}/loc2 ${_dir}/loc3)
imscat(gen --location ${_dir}/loc1 ${FIXTURES}/CUSTDB.dbd ${FIXTURES}/CUSTDBX.dbd ${FIXTURES}/PAYROLLS.dbd
       ${FIXTURES}/CUSTDBP.psb)
imscat(import-transactions --location ${_dir}/loc1 ${FIXTURES}/transactions.txt)
imscat(put --location ${_dir}/loc1 database CUSTDB --type D)
imscat(put --location ${_dir}/loc1 system --trace-file TRACE.INPUT.FILE)
imscat(gen --location ${_dir}/loc2 ${FIXTURES}/OTHERDB.dbd ${FIXTURES}/CUSTPSB.psb)
imscat(put --location ${_dir}/loc2 database OTHERDB --type N)
imscat(gen --location ${_dir}/loc3 ${FIXTURES}/RELDB.dbd ${FIXTURES}/RELDB.psb)
file(COPY ${FIXTURES}/CUSTDB.dbd DESTINATION ${_dir}/loc1)
file(COPY ${FIXTURES}/CUSTPSB.psb DESTINATION ${_dir}/loc2)
host_script_read_only(${_dir}/loc2)
foreach(_f custdb.acb PAYROLLSX.acb REPORT.MFSX note.mfs reldb.acb)
  file(TOUCH ${_dir}/${_f})
  execute_process(COMMAND touch -d "2002-11-30 08:09:10" ${_dir}/${_f})
endforeach()
execute_process(COMMAND touch -d "2001-03-05 14:07:09" ${_dir}/custdb.acb)
file(WRITE ${_dir}/two.imsl "${_dir}/loc1\n${_dir}/loc2\n")
file(WRITE ${_dir}/rel.imsl "${_dir}/loc3\n")

host_script_run(${_dir})
host_script_writable(${_dir}/loc2)
file(REMOVE_RECURSE ${_dir})
host_script_mask_times(OUT)
host_script_compare("${OUT}" "${RC}" "${ERR}")
