# Writes OUTPUT, a C++ source whose function NAME (in namespace player) returns the bytes of
# INPUT as a std::string_view. A missing INPUT gives an empty text.
get_filename_component(INPUT_NAME "${INPUT}" NAME)
if(EXISTS "${INPUT}")
  file(READ "${INPUT}" hex HEX)
else()
  set(hex "")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
     "// Generated from ${INPUT_NAME} at build time; do not edit.\n"
     "#include \"${HEADER}\"\n\n"
     "namespace player {\n\n"
     "namespace {\n"
     "const unsigned char kBytes[] = {\n    ${bytes}0x00};\n"
     "}  // namespace\n\n"
     "std::string_view ${NAME}() {\n"
     "    return {reinterpret_cast<const char*>(kBytes), sizeof(kBytes) - 1};\n"
     "}\n\n"
     "}  // namespace player\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
