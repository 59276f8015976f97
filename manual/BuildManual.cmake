# Compiles the user manual: cmake -DSOURCE_DIR=... -DSTAGE_DIR=... -DOUTPUT=.../Manual.chm
#   -DCHMCMD=... -DICONV=... -DFILES=Manual.hhp,Manual.hhc,... -P BuildManual.cmake
#
# The sources are UTF-8; the compiled manual holds them in windows-1251. CHM viewers decode the
# table of contents, the index and the title by the project's language (0x419, so windows-1251)
# and some (kchmviewer) decode the pages that way too, whatever their meta tag says. So every file
# is copied into STAGE_DIR with its "charset=utf-8" declaration turned into windows-1251 and
# transcoded by iconv, which fails on a character windows-1251 lacks (write &times; and the like
# as HTML entities). chmcmd exits 0 on some faults and leaves an empty file on others, so its
# warnings, its status and the file it writes are all checked.

foreach(var SOURCE_DIR STAGE_DIR OUTPUT CHMCMD ICONV FILES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildManual.cmake: ${var} is not set")
  endif()
endforeach()
string(REPLACE "," ";" FILES "${FILES}")

file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}/utf-8")

foreach(name IN LISTS FILES)
  file(READ "${SOURCE_DIR}/${name}" text)
  string(REPLACE "charset=utf-8" "charset=windows-1251" text "${text}")
  file(WRITE "${STAGE_DIR}/utf-8/${name}" "${text}")
  execute_process(
    COMMAND "${ICONV}" -f UTF-8 -t WINDOWS-1251 "${STAGE_DIR}/utf-8/${name}"
    OUTPUT_FILE "${STAGE_DIR}/${name}"
    ERROR_VARIABLE error
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "manual/${name} cannot be written in windows-1251 "
                        "(a character outside it? use an HTML entity): ${error}")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGE_DIR}/utf-8")

set(compiled "${STAGE_DIR}/Manual.chm")
execute_process(
  COMMAND "${CHMCMD}" Manual.hhp
  WORKING_DIRECTORY "${STAGE_DIR}"
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR out MATCHES "(Warning|Error|exception)")
  message(FATAL_ERROR "chmcmd failed (status ${status}):\n${out}")
endif()
if(NOT EXISTS "${compiled}")
  message(FATAL_ERROR "chmcmd wrote no Manual.chm:\n${out}")
endif()
file(READ "${compiled}" signature LIMIT 4 HEX)
if(NOT signature STREQUAL "49545346") # "ITSF"
  message(FATAL_ERROR "chmcmd wrote an empty or broken Manual.chm:\n${out}")
endif()

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
file(COPY_FILE "${compiled}" "${OUTPUT}.tmp")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
