# Turns a text file into a C++ source defining `const char SYMBOL[]` with its bytes. With
# -DIDS=header, each `inline constexpr unsigned NAME = NUMBER;` of the header is added to the
# text as "DEFINE NAME NUMBER" (after it, so that the text's line numbers stay), so that the
# resource text names the ids the code uses.
# SPDX-License-Identifier: Apache-2.0
file(READ ${INPUT} content)
if(DEFINED IDS)
  file(STRINGS ${IDS} lines REGEX "^inline constexpr unsigned [A-Za-z_][A-Za-z0-9_]* = [0-9]+;")
  get_filename_component(_ids_name ${IDS} NAME)
  set(defines "\n# The ids of ${_ids_name}\n")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^inline constexpr unsigned ([A-Za-z_][A-Za-z0-9_]*) = ([0-9]+);.*$" "\\1" name "${line}")
    string(REGEX REPLACE "^inline constexpr unsigned ([A-Za-z_][A-Za-z0-9_]*) = ([0-9]+);.*$" "DEFINE \\1 \\2" define "${line}")
    string(APPEND defines "${define}\n")
    # Every string and dialog the code names is in the text: a lost one would load as nothing.
    if(name MATCHES "^IDS_" AND NOT content MATCHES "\nSTRING ${name} ")
      message(FATAL_ERROR "${INPUT} has no STRING ${name} (named in ${IDS})")
    endif()
    if(name MATCHES "^IDD_" AND NOT content MATCHES "\nDIALOG ${name} ")
      message(FATAL_ERROR "${INPUT} has no DIALOG ${name} (named in ${IDS})")
    endif()
  endforeach()
  string(APPEND content "${defines}")
endif()
string(HEX "${content}" hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\nextern const char ${SYMBOL}[];\nconst char ${SYMBOL}[] = {${bytes}0x00};\n")
