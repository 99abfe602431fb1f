# HostScript.cmake - what the host-script tests share: a fresh temporary directory that the
# script names as @DIR@, the run of `imside --script`, and the comparison of the transcript
# with the expected file. Included by each test folder's RunScript.cmake, which prepares its
# catalog in the directory first. -DUPDATE=ON writes this run's transcript as the expected
# one instead (to be read before committing).
# SPDX-License-Identifier: Apache-2.0
set(ENV{LC_ALL} C)

# A new directory /tmp/imside-PREFIX-XXXXXXXX in VAR.
function(host_script_dir prefix var)
  string(RANDOM LENGTH 8 tag)
  set(dir /tmp/imside-${prefix}-${tag})
  file(MAKE_DIRECTORY ${dir})
  set(${var} ${dir} PARENT_SCOPE)
endfunction()

# Runs the test build's imscat (IMSCAT) with ARGN to prepare the catalog; fails the test when
# it does not end with 0.
function(imscat)
  execute_process(COMMAND ${IMSCAT} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "imscat ${ARGN} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

# A location the script can only read: `dir` and all in it lose their write permissions,
# until host_script_writable gives them back (so that the directory can be removed).
function(host_script_read_only dir)
  file(CHMOD_RECURSE ${dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_EXECUTE FILE_PERMISSIONS OWNER_READ)
endfunction()

function(host_script_writable dir)
  file(CHMOD_RECURSE ${dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  file(CHMOD ${dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# Runs SCRIPT with @DIR@ standing for `dir`; sets OUT (with `dir` written as @DIR@ again and
# the build tree as @BUILD@), ERR and RC in the caller.
function(host_script_run dir)
  file(READ ${SCRIPT} text)
  string(REPLACE "@DIR@" "${dir}" text "${text}")
  file(WRITE ${dir}/run.script "${text}")
  # Logs of started programs stay in the test's directory, not in the user's state directory.
  set(ENV{XDG_STATE_HOME} ${dir}/state)
  execute_process(COMMAND ${IMSIDE} --script ${dir}/run.script OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REPLACE "${dir}" "@DIR@" out "${out}")
  # The build tree (where the host finds its programs and the IMS run-time) reads @BUILD@.
  get_filename_component(bin ${IMSIDE} DIRECTORY)
  get_filename_component(build ${bin} DIRECTORY)
  string(REPLACE "${build}/" "@BUILD@/" out "${out}")
  set(OUT "${out}" PARENT_SCOPE)
  set(ERR "${err}" PARENT_SCOPE)
  set(RC "${rc}" PARENT_SCOPE)
endfunction()

# Generation stamps change with every run: "yyyy-mm-dd hh:mm:ss" reads @TIME@.
function(host_script_mask_times var)
  string(REGEX REPLACE "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]" "@TIME@" out "${${var}}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# Fails the test unless imside ended with 0 and `out` is the EXPECTED transcript.
function(host_script_compare out rc err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "imside ended with ${rc}: ${err}\n${out}")
  endif()
  if(UPDATE)
    file(WRITE ${EXPECTED} "${out}")
  endif()
  if(NOT EXISTS ${EXPECTED})
    message(FATAL_ERROR "no expected transcript ${EXPECTED}; this run gave:\n${out}")
  endif()
  file(READ ${EXPECTED} expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "transcript differs from ${EXPECTED}:\n${out}")
  endif()
endfunction()
