# Fails the build when the page has grown past its budget.
file(SIZE "${FILE}" size)
if(size GREATER MAX_BYTES)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than the ${MAX_BYTES} allowed")
endif()
message(STATUS "${FILE}: ${size} bytes (at most ${MAX_BYTES})")
