# The installed library as a client sees it: installs the build into a scratch prefix,
# checks what landed there (the library stripped unless STRIPPED is off, the test server
# beside it), builds the C client against the prefix with pkg-config and with
# find_package(qxmlaccessor), and runs both; then builds the example of examples/
# against the prefix and runs it against the installed test server on loopback.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DSOURCE_DIR=<tests/install>
#         -DEXAMPLES_DIR=<examples> -DLIBDIR=<lib dir under the prefix> -DINCLUDEDIR=<...>
#         -DBINDIR=<...> -DDATADIR=<...> -DBUILD_TYPE=<config> -DSTRIPPED=ON|OFF
#         -DC_COMPILER=<cc> -DC_FLAGS=<flags for the client> -DLIBRARY_VERSION=2.21.8
#         -DFULL_VERSION=6.19.2.21.8 -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD_DIR WORK_DIR SOURCE_DIR EXAMPLES_DIR LIBDIR INCLUDEDIR BINDIR DATADIR C_COMPILER LIBRARY_VERSION
            FULL_VERSION)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
separate_arguments(c_flags UNIX_COMMAND "${C_FLAGS}")

set(prefix ${WORK_DIR}/prefix)
set(libdir ${prefix}/${LIBDIR})
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Runs a command; fails the test with its output unless it succeeds. OUT receives stdout.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${command} failed (${rc}):\n${stdout}\n${stderr}")
  endif()
  set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n  got      \"${actual}\"\n  expected \"${expected}\"")
  endif()
endfunction()

# --- Install, and exactly these files land under the prefix.
run(ignored ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
if(BUILD_TYPE)
  string(TOLOWER "${BUILD_TYPE}" config)
else()
  set(config noconfig)
endif()
set(expected
  ${BINDIR}/qxmlaccessor-testserver
  ${DATADIR}/qxmlaccessor/market.xml
  ${DATADIR}/qxmlaccessor/MARKET.md
  ${DATADIR}/qxmlaccessor/templates/1.xml
  ${DATADIR}/qxmlaccessor/templates/2.xml
  ${DATADIR}/qxmlaccessor/templates/3.xml
  ${INCLUDEDIR}/qxmlaccessor.h
  ${INCLUDEDIR}/qxmlaccessor_version.h
  ${LIBDIR}/libmespro.so
  ${LIBDIR}/libqxmlaccessor.so
  ${LIBDIR}/libqxmlaccessor.so.2
  ${LIBDIR}/libqxmlaccessor.so.${LIBRARY_VERSION}
  ${LIBDIR}/libsslpro.so
  ${LIBDIR}/pkgconfig/qxmlaccessor.pc
  ${LIBDIR}/cmake/qxmlaccessor/qxmlaccessorConfig.cmake
  ${LIBDIR}/cmake/qxmlaccessor/qxmlaccessorConfigVersion.cmake
  ${LIBDIR}/cmake/qxmlaccessor/qxmlaccessorTargets.cmake
  ${LIBDIR}/cmake/qxmlaccessor/qxmlaccessorTargets-${config}.cmake)
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
expect_equal("installed files" "${installed}" "${expected}")

# --- The SONAME and the links: libqxmlaccessor.so -> .so.2 -> .so.2.21.8.
file(READ_SYMLINK ${libdir}/libqxmlaccessor.so dev_link)
expect_equal("libqxmlaccessor.so points to" "${dev_link}" "libqxmlaccessor.so.2")
file(READ_SYMLINK ${libdir}/libqxmlaccessor.so.2 soname_link)
expect_equal("libqxmlaccessor.so.2 points to" "${soname_link}" "libqxmlaccessor.so.${LIBRARY_VERSION}")
if(IS_SYMLINK ${libdir}/libqxmlaccessor.so.${LIBRARY_VERSION})
  message(FATAL_ERROR "libqxmlaccessor.so.${LIBRARY_VERSION} is a link, not the library")
endif()
run(dynamic readelf -d ${libdir}/libqxmlaccessor.so.${LIBRARY_VERSION})
if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libqxmlaccessor\\.so\\.2\\]")
  message(FATAL_ERROR "no SONAME libqxmlaccessor.so.2:\n${dynamic}")
endif()
# The installed library must not reach back into the build tree.
string(FIND "${dynamic}" "${BUILD_DIR}" build_path)
if(NOT build_path EQUAL -1)
  message(FATAL_ERROR "the installed library names the build tree:\n${dynamic}")
endif()

# --- What is installed carries no debug information or local symbols, unless asked to.
foreach(file ${LIBDIR}/libqxmlaccessor.so.${LIBRARY_VERSION} ${BINDIR}/qxmlaccessor-testserver)
  run(sections readelf -S -W ${prefix}/${file})
  foreach(section .debug_info .symtab)
    string(FIND "${sections}" " ${section} " at)
    if(STRIPPED AND NOT at EQUAL -1)
      message(FATAL_ERROR "${file} is installed with ${section}")
    elseif(NOT STRIPPED AND at EQUAL -1)
      message(FATAL_ERROR "${file} is installed without ${section}, and QXA_INSTALL_STRIP is off")
    endif()
  endforeach()
endforeach()
run(server_dynamic readelf -d ${prefix}/${BINDIR}/qxmlaccessor-testserver)
string(FIND "${server_dynamic}" "${BUILD_DIR}" build_path)
if(NOT build_path EQUAL -1)
  message(FATAL_ERROR "the installed test server names the build tree:\n${server_dynamic}")
endif()

# --- The C client through pkg-config.
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run(pc_version pkg-config --modversion qxmlaccessor)
string(STRIP "${pc_version}" pc_version)
expect_equal("pkg-config --modversion" "${pc_version}" "${LIBRARY_VERSION}")
run(pc_flags pkg-config --cflags --libs qxmlaccessor)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
# Strict C: the public header must compile as C99 without a warning.
run(ignored ${C_COMPILER} -std=c99 -pedantic -Wall -Wextra -Wstrict-prototypes -Werror ${c_flags}
    ${SOURCE_DIR}/client.c -o ${WORK_DIR}/client_pc ${pc_flags})

# --- The C client through find_package(qxmlaccessor).
run(ignored ${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer -B ${WORK_DIR}/consumer
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(ignored ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)

# --- Both clients run against the installed library and say the same.
set(expected_output
  "header: ${LIBRARY_VERSION} ${FULL_VERSION}"
  "SendCommand: <result success=\"true\"/>"
  "UnInitialize: NULL"
  "callback: 1 <connector_version>${FULL_VERSION}</connector_version>")
string(REPLACE ";" "\n" expected_output "${expected_output}\n")
foreach(client client_pc consumer/client)
  string(REPLACE "/" "_" name "${client}")
  set(logs ${WORK_DIR}/logs_${name})
  file(MAKE_DIRECTORY ${logs})
  run(output ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK_DIR}/${client} ${logs})
  expect_equal("${client}'s output" "${output}" "${expected_output}")
  file(GLOB log_files RELATIVE ${logs} ${logs}/*_dsp.log ${logs}/*_xdf.log)
  list(LENGTH log_files log_count)
  expect_equal("${client}'s log files" "${log_count}" "2")
endforeach()

# --- The example, built against the prefix as its README says, lists the securities of
# the installed test server's sample market.
run(ignored ${CMAKE_COMMAND} -S ${EXAMPLES_DIR} -B ${WORK_DIR}/examples
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(ignored ${CMAKE_COMMAND} --build ${WORK_DIR}/examples)
run(output bash ${SOURCE_DIR}/run-example.sh ${prefix} ${LIBDIR} ${WORK_DIR}/examples/list_securities
    ${WORK_DIR}/logs_example)
set(expected_lines
  "connected to 127\\.0\\.0\\.1:[0-9]+ as example"
  "security [0-9]+: ALFA( \\(.*\\))?"
  "security [0-9]+: BETA( \\(.*\\))?"
  "security [0-9]+: OFZ1( \\(.*\\))?"
  "security [0-9]+: IDXF( \\(.*\\))?"
  "security [0-9]+: RTSF( \\(.*\\))?"
  "security [0-9]+: DELT( \\(.*\\))?"
  "disconnected")
string(REPLACE "\n" ";" output_lines "${output}")
list(FILTER output_lines EXCLUDE REGEX "^$")
list(LENGTH output_lines output_count)
list(LENGTH expected_lines expected_count)
if(NOT output_count EQUAL expected_count)
  message(FATAL_ERROR "the example's output:\n${output}")
endif()
math(EXPR last "${expected_count} - 1")
foreach(i RANGE 0 ${last})
  list(GET output_lines ${i} line)
  list(GET expected_lines ${i} pattern)
  if(NOT line MATCHES "^${pattern}$")
    message(FATAL_ERROR "the example's line ${i}: \"${line}\" is not \"${pattern}\"; its output:\n${output}")
  endif()
endforeach()
# --- The first trading session, against a server of its own: each step's line, in order.
run(output bash ${SOURCE_DIR}/run-example.sh ${prefix} ${LIBDIR} ${WORK_DIR}/examples/trading_session
    ${WORK_DIR}/logs_trading)
set(trading_lines
  "connected"
  "client C001" "client C002" "client C003" "client C010"
  "C001 ALFA before: 500"
  "book: [0-9.]+ \\(first level\\)"
  "trade: [0-9.]+"
  "order [0-9]+: active"
  "order [0-9]+: active"
  "moved to 112410"
  "order [0-9]+: cancelled"
  "order [0-9]+: matched"
  "own trade: 1 at 150\\.3"
  "C001 ALFA after: 510"
  "portfolio equity: [0-9.]+"
  "stop order [0-9]+ placed"
  "stop order [0-9]+ cancelled"
  "disconnected")
string(REPLACE "\n" ";" output_lines "${output}")
list(FILTER output_lines EXCLUDE REGEX "^$")
list(LENGTH output_lines output_count)
list(LENGTH trading_lines expected_count)
if(NOT output_count EQUAL expected_count)
  message(FATAL_ERROR "the trading session's output:\n${output}")
endif()
math(EXPR last "${expected_count} - 1")
foreach(i RANGE 0 ${last})
  list(GET output_lines ${i} line)
  list(GET trading_lines ${i} pattern)
  if(NOT line MATCHES "^${pattern}$")
    message(FATAL_ERROR "the trading session's line ${i}: \"${line}\" is not \"${pattern}\"; its output:\n${output}")
  endif()
endforeach()
# --- The Python session of docs/python.md, with ctypes, against the installed
# library and test server (not under a sanitizer: the interpreter is not built with one).
find_program(python3 python3)
if(python3 AND "${C_FLAGS}" STREQUAL "")
  run(output ${python3} ${SOURCE_DIR}/../python/session.py ${libdir}/libqxmlaccessor.so
      ${prefix}/${BINDIR}/qxmlaccessor-testserver ${prefix}/${DATADIR}/qxmlaccessor/market.xml ${WORK_DIR}/logs_python)
  if(NOT output MATCHES "^connected\nsecurity ALFA\n.*security DELT\ndisconnected\n$")
    message(FATAL_ERROR "the Python session's output:\n${output}")
  endif()
endif()
message(STATUS "Installed into ${prefix}; both clients and the examples ran")
