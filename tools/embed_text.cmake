# Writes a C++ source that holds a text file as one string, so that a page
# template can be edited as a page and still be part of the program.
#   cmake -DINPUT=page.html -DOUTPUT=page.cpp -DNAME=symbol -P embed_text.cmake
file(READ "${INPUT}" content)
string(FIND "${content}" ")embedded_text\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's closing sequence")
endif()
file(WRITE "${OUTPUT}.new" "// Made from ${INPUT} at build time; edit that file instead.\n"
  "extern const char ${NAME}[];\n"
  "const char ${NAME}[] = R\"embedded_text(${content})embedded_text\";\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
