# Writes OUT, a header defining VORLENT_COMMIT as the source tree's commit
# ("-dirty" appended when tracked files differ from it) or as nullptr where
# there is no git; the file is rewritten only when that changes, so a build
# recompiles the one file that reads it only after a commit or an edit.
execute_process(COMMAND git -C "${SOURCE}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR commit STREQUAL "")
  set(text "#define VORLENT_COMMIT nullptr\n")
else()
  execute_process(COMMAND git -C "${SOURCE}" status --porcelain --untracked-files=no
                  OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT changes STREQUAL "")
    string(APPEND commit "-dirty")
  endif()
  set(text "#define VORLENT_COMMIT \"${commit}\"\n")
endif()
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
