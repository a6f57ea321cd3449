# Turns the asset manifest into a C++ source holding its text, so the program carries its
# placeholder pack wherever it runs. Run as: cmake -DINPUT=manifest.json -DOUTPUT=x.cpp -P this.
# The text goes in as raw string pieces of at most 8000 bytes (compilers limit one literal).
file(READ "${INPUT}" text)
set(delimiter "vmanifest")  # at most 16 characters
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter )${delimiter}\"")
endif()
string(LENGTH "${text}" length)
set(chunk 8000)
set(pieces "")
set(count 0)
set(offset 0)
while(offset LESS length)
  string(SUBSTRING "${text}" ${offset} ${chunk} piece)
  string(APPEND pieces "    R\"${delimiter}(${piece})${delimiter}\",\n")
  math(EXPR offset "${offset} + ${chunk}")
  math(EXPR count "${count} + 1")
endwhile()
if(count EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
set(source "// Generated from assets/manifest.json by assets/embed_manifest.cmake; do not edit.
#include <cstddef>

namespace gs::manifest_data {

extern const char* const kChunks[];
extern const size_t kChunkCount;

const char* const kChunks[] = {
${pieces}};
const size_t kChunkCount = ${count};

}  // namespace gs::manifest_data
")
# Rewrite only on change, so an unchanged manifest does not rebuild anything.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
