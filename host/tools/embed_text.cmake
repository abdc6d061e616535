# Turns a text file into a C++ source defining `vantle::kBridgeScript`.
file(READ "${INPUT}" text HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${text}")
file(WRITE "${OUTPUT}.tmp" "// Generated from bridge.js. Do not edit.\nnamespace vantle {\nextern const char kBridgeScript[];\nconst char kBridgeScript[] = {${bytes}0x00};\n}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
