# Plays one or more scripts with the real game, headless and offline, one after the other on
# the same fresh data folder (so a later script sees the saves of the earlier ones).
# -DGAME=... -DASSETS=... -DDATA=... -DSCRIPTS=a.txt;b.txt
# The game clock starts at noon UTC of a fixed day and moves only with the frames and the
# scripts' clock commands, so a play gives the same result whenever it runs; each later
# script starts an hour after the one before, as a player coming back.
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
set(start 1773144000)
foreach(script IN LISTS SCRIPTS)
  execute_process(
    COMMAND "${GAME}" --headless --offline --language en --assets "${ASSETS}" --data-dir "${DATA}"
            --clock ${start} --script "${script}" --screenshot "${DATA}/last.png"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${script} failed (${rc}): ${out}${err}\nlast frame: ${DATA}/last.png")
  endif()
  # A play that went well says nothing: no stray messages from the desktop or the libraries.
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${script} wrote to the error stream: ${err}")
  endif()
  math(EXPR start "${start} + 3600")
endforeach()
