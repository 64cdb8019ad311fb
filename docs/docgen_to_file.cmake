# One document of zeltra_docgen into a file, for the build:
#   cmake -DDOCGEN=zeltra_docgen -DFORMAT=bash -DPROGRAM=img_zeltra_fit -DOUTPUT=file -P docgen_to_file.cmake
execute_process(COMMAND ${DOCGEN} ${FORMAT} ${PROGRAM} OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.new)
  message(FATAL_ERROR "${DOCGEN} ${FORMAT} ${PROGRAM}: ${status}")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
