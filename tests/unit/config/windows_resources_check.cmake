# Compiles the Windows resource script with the MinGW resource compiler and
# reads the result back as text to check what a Windows build would link.
# Inputs: WINDRES, PREPROCESSOR, RC_FILE, INCLUDE_DIR (the generated version header), VERSION
# (the project's, major.minor.patch), WORK_DIR.

function(fail message)
  # Show the resource script without the image data rows.
  string(REGEX REPLACE "\n *(0x|\"\\\\)[^\n]*" "" shown "${decompiled}")
  message(FATAL_ERROR "windows resources: ${message}\n--- decompiled ---\n${shown}")
endfunction()

function(expect_text needle)
  string(FIND "${decompiled}" "${needle}" at)
  if(at EQUAL -1)
    fail("missing: ${needle}")
  endif()
endfunction()

function(reject_text needle)
  string(FIND "${decompiled}" "${needle}" at)
  if(NOT at EQUAL -1)
    fail("unexpected: ${needle}")
  endif()
endfunction()

file(MAKE_DIRECTORY "${WORK_DIR}")
get_filename_component(rc_dir "${RC_FILE}" DIRECTORY)
foreach(format res coff)
  execute_process(
    COMMAND "${WINDRES}" "--preprocessor=${PREPROCESSOR}" "--include-dir=${INCLUDE_DIR}" "${RC_FILE}"
            -O ${format} -o "${WORK_DIR}/vintrel.${format}"
    WORKING_DIRECTORY "${rc_dir}"
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "windres -O ${format} failed: ${errors}")
  endif()
endforeach()

execute_process(
  COMMAND "${WINDRES}" -i "${WORK_DIR}/vintrel.res" -O rc
  OUTPUT_VARIABLE decompiled RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "windres could not read back the compiled resources: ${errors}")
endif()
string(REPLACE "\t" " " decompiled "${decompiled}")

# Every resource in English (United States): one language statement, 9/1 = 1033.
string(REGEX MATCHALL "LANGUAGE [0-9]+, [0-9]+" languages "${decompiled}")
if(NOT languages STREQUAL "LANGUAGE 9, 1")
  fail("expected every resource in language 1033, found: ${languages}")
endif()

# Version block: the project's version, no flags, Windows NT application.
string(REPLACE "." ", " version_numbers "${VERSION}")
expect_text("1 VERSIONINFO\n FILEVERSION ${version_numbers}, 0\n PRODUCTVERSION ${version_numbers}, 0\n")
expect_text(" FILEOS 0x40004\n FILETYPE 0x1\n")
reject_text("FILEFLAGS ")
string(REGEX MATCH "BLOCK \"000004b0\"(.*)BLOCK \"VarFileInfo\"" strings "${decompiled}")
set(expected_strings
  "VALUE \"CompanyName\", \"mostrand\""
  "VALUE \"FileDescription\", \"Vintrel\""
  "VALUE \"FileVersion\", \"${VERSION}\""
  "VALUE \"ProductName\", \"Vintrel\""
  "VALUE \"ProductVersion\", \"${VERSION}\"")
string(REGEX MATCHALL "VALUE [^\n]*" found_strings "${CMAKE_MATCH_1}")
if(NOT found_strings STREQUAL expected_strings)
  fail("string table should hold exactly ${expected_strings}; found ${found_strings}")
endif()
string(REGEX MATCHALL "BLOCK \"[0-9a-fA-F]+\"" tables "${decompiled}")
if(NOT tables STREQUAL "BLOCK \"000004b0\"")
  fail("expected one string table, found: ${tables}")
endif()
expect_text("VALUE \"Translation\", 0x0, 1200\n")

# Icon group 32512: six 32-bit, one-plane images; 256 is written as 0.
expect_text("32512 14 /* RT_GROUP_ICON */")
string(REGEX MATCHALL "\"[^\"]*\", 1, 32, 0x[0-9a-f]+L, [0-9]" entries "${decompiled}")
set(expected_sizes "\\040\\040" "\\020\\020" "\\030\\030" "\\060\\060" "\\100\\100" "\\000\\000")
list(LENGTH entries count)
if(NOT count EQUAL 6)
  fail("expected 6 icon group entries, found ${count}: ${entries}")
endif()
foreach(index RANGE 5)
  list(GET entries ${index} entry)
  list(GET expected_sizes ${index} size)
  math(EXPR id "${index} + 1")
  string(FIND "${entry}" "\"${size}\\000\\000\"" size_at)
  if(NOT size_at EQUAL 0 OR NOT entry MATCHES ", ${id}$")
    fail("icon group entry ${id} is ${entry}, expected size ${size} and image id ${id}")
  endif()
endforeach()

# Manifest: the Common Controls 6.0 dependency and nothing else.
expect_text("1 24 /* RT_MANIFEST */")
foreach(part
    "name=\"\"Microsoft.Windows.Common-Controls\"\""
    "type=\"\"win32\"\""
    "version=\"\"6.0.0.0\"\""
    "processorArchitecture=\"\"*\"\""
    "publicKeyToken=\"\"6595b64144ccf1df\"\""
    "language=\"\"*\"\"")
  expect_text("${part}")
endforeach()
foreach(absent requestedExecutionLevel dpiAware dpiAwareness supportedOS trustInfo)
  reject_text("${absent}")
endforeach()
message(STATUS "windows resources: version block, icon group and manifest as expected")
