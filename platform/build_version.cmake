# Writes OUT with the project version VERSION and the git description of
# SOURCE_DIR, touching it only when the text changes (so that an unchanged
# checkout rebuilds nothing).
execute_process(COMMAND git -C ${SOURCE_DIR} describe --always --dirty
                OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
  set(described "")
endif()
set(text "#include \"platform/build_version.h\"\n\nconst char kProjectVersion[] = \"${VERSION}\";\nconst char kGitDescription[] = \"${described}\";\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
