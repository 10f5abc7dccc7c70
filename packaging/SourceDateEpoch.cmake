# Run by CPack after it installed the files of the packages into its staging directory: every
# file and directory there gets the time of SOURCE_DATE_EPOCH (the last commit's, set by
# tools/package.sh), so that the packages of one commit are the same whenever they are built.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(
    COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not set the time stamps of the packaged files")
  endif()
endif()
