# The installed library as a client sees it: builds and installs the build into a
# scratch prefix by the recipe of examples/README.md, checks what landed there (the library stripped unless STRIPPED is off, the test server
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

# --- The recipe of examples/README.md, as written: its build step, then its install.
# The configure step is the build tree's own (of whichever preset); the build and the
# install run on that tree, with its directory for build/default and the scratch
# prefix for /opt/qxa.
file(STRINGS ${EXAMPLES_DIR}/README.md recipe_build REGEX "^cmake --preset default && cmake --build ")
file(STRINGS ${EXAMPLES_DIR}/README.md recipe_install REGEX "^cmake --install ")
list(LENGTH recipe_build build_lines)
list(LENGTH recipe_install install_lines)
if(NOT build_lines EQUAL 1 OR NOT install_lines EQUAL 1)
  message(FATAL_ERROR "examples/README.md: no recipe of one build line and one install line:\n"
                      "${recipe_build}\n${recipe_install}")
endif()
string(REGEX REPLACE "^cmake --preset default && " "" recipe_build "${recipe_build}")
string(REPLACE "--build --preset default" "--build ${BUILD_DIR}" recipe_build "${recipe_build}")
string(REPLACE "build/default" "${BUILD_DIR}" recipe_install "${recipe_install}")
string(REPLACE "/opt/qxa" "${prefix}" recipe_install "${recipe_install}")
foreach(step recipe_build recipe_install)
  separate_arguments(command UNIX_COMMAND "${${step}}")
  list(POP_FRONT command program)
  if(NOT program STREQUAL "cmake")
    message(FATAL_ERROR "examples/README.md: the recipe's step is not a cmake command: ${${step}}")
  endif()
  run(ignored ${CMAKE_COMMAND} ${command})
endforeach()

# The recipe's targets bring everything the install takes: each installed target is one
# of them or built with them (the build tree holds them all, so the install alone would
# not tell). From the build system's own description of its targets (the CMake file API).
string(REGEX MATCH "--target( [^ -][^ ]*)+" recipe_targets "${recipe_build}")
string(REGEX REPLACE "^--target " "" recipe_targets "${recipe_targets}")
separate_arguments(recipe_targets UNIX_COMMAND "${recipe_targets}")
file(GLOB reply_indexes ${BUILD_DIR}/.cmake/api/v1/reply/index-*.json)
list(SORT reply_indexes)
list(POP_BACK reply_indexes reply_index)
if(NOT reply_index)
  message(FATAL_ERROR "no CMake file API reply in ${BUILD_DIR}: configure the build again")
endif()
get_filename_component(reply_dir ${reply_index} DIRECTORY)
file(READ ${reply_index} index_json)
string(JSON codemodel_file GET "${index_json}" reply codemodel-v2 jsonFile)
file(READ ${reply_dir}/${codemodel_file} codemodel_json)
string(JSON target_count LENGTH "${codemodel_json}" configurations 0 targets)
math(EXPR last_target "${target_count} - 1")
set(installed_targets "")
foreach(i RANGE ${last_target})
  string(JSON target_file GET "${codemodel_json}" configurations 0 targets ${i} jsonFile)
  file(READ ${reply_dir}/${target_file} target_json)
  string(JSON id GET "${target_json}" id)
  string(JSON name GET "${target_json}" name)
  set(target_name_${id} ${name})
  set(target_id_${name} ${id})
  set(target_deps_${id} "")
  string(JSON dep_count ERROR_VARIABLE no_deps LENGTH "${target_json}" dependencies)
  if(NOT no_deps AND dep_count GREATER 0)
    math(EXPR last_dep "${dep_count} - 1")
    foreach(d RANGE ${last_dep})
      string(JSON dep GET "${target_json}" dependencies ${d} id)
      list(APPEND target_deps_${id} ${dep})
    endforeach()
  endif()
  string(JSON install ERROR_VARIABLE not_installed GET "${target_json}" install)
  if(NOT not_installed)
    list(APPEND installed_targets ${name})
  endif()
endforeach()
set(built "")
set(pending "")
foreach(name ${recipe_targets})
  if(NOT DEFINED target_id_${name})
    message(FATAL_ERROR "examples/README.md: the recipe builds '${name}', which is no target of the build")
  endif()
  list(APPEND pending ${target_id_${name}})
endforeach()
while(pending)
  list(POP_FRONT pending id)
  if(NOT id IN_LIST built)
    list(APPEND built ${id})
    list(APPEND pending ${target_deps_${id}})
  endif()
endwhile()
foreach(name ${installed_targets})
  if(NOT target_id_${name} IN_LIST built)
    message(FATAL_ERROR "examples/README.md: 'cmake --install' takes the target '${name}', "
                        "which the recipe's targets (${recipe_targets}) do not build")
  endif()
endforeach()

# --- Exactly these files land under the prefix.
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
foreach(file ${LIBDIR}/libqxmlaccessor.so.${LIBRARY_VERSION} ${LIBDIR}/libmespro.so ${LIBDIR}/libsslpro.so
             ${BINDIR}/qxmlaccessor-testserver)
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

# Checks `output` line by line against `patterns` (regular expressions of whole lines);
# `what` names it in a failure. The groups the patterns capture go, in order, into OUT.
function(expect_lines what output patterns out)
  string(REPLACE "\n" ";" lines "${output}")
  list(FILTER lines EXCLUDE REGEX "^$")
  list(LENGTH lines count)
  list(LENGTH patterns expected_count)
  if(NOT count EQUAL expected_count)
    message(FATAL_ERROR "${what}: ${count} lines, not ${expected_count}:\n${output}")
  endif()
  set(captured "")
  math(EXPR last "${expected_count} - 1")
  foreach(i RANGE 0 ${last})
    list(GET lines ${i} line)
    list(GET patterns ${i} pattern)
    if(NOT line MATCHES "^${pattern}$")
      message(FATAL_ERROR "${what}, line ${i}: \"${line}\" is not \"${pattern}\"; the output:\n${output}")
    endif()
    foreach(group RANGE 1 9)
      if(DEFINED CMAKE_MATCH_${group} AND NOT CMAKE_MATCH_${group} STREQUAL "")
        list(APPEND captured "${CMAKE_MATCH_${group}}")
      endif()
    endforeach()
  endforeach()
  set(${out} "${captured}" PARENT_SCOPE)
endfunction()

# The runs of one run-example.sh: the output of each, after its `== NAME` line, into
# the list OUT (`;` in an output would split it: none of them prints one).
function(split_runs output out)
  string(REGEX REPLACE "\n== [^\n]*\n" ";" runs "\n${output}")
  list(POP_FRONT runs)
  set(${out} "${runs}" PARENT_SCOPE)
endfunction()

# --- The example, built against the prefix as its README says, lists the securities of
# the installed test server's sample market.
run(ignored ${CMAKE_COMMAND} -S ${EXAMPLES_DIR} -B ${WORK_DIR}/examples
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${C_FLAGS}"
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(ignored ${CMAKE_COMMAND} --build ${WORK_DIR}/examples)
# A login the server refuses: an example says so at once, with the server's text.
set(refused_line "([a-z_.]+): connect failed: Неверный идентификатор, пароль или Touch Memory")
run(output bash ${SOURCE_DIR}/run-example.sh ${prefix} ${LIBDIR} ${WORK_DIR}/logs_example
    ${WORK_DIR}/examples/list_securities wrong-password:${WORK_DIR}/examples/list_securities)
split_runs("${output}" runs)
list(GET runs 0 output)
expect_lines("the example's output" "${output}"
  "connected to 127\\.0\\.0\\.1:[0-9]+ as example;security [0-9]+: ALFA( \\(.*\\))?;security [0-9]+: BETA( \\(.*\\))?;security [0-9]+: OFZ1( \\(.*\\))?;security [0-9]+: IDXF( \\(.*\\))?;security [0-9]+: RTSF( \\(.*\\))?;security [0-9]+: DELT( \\(.*\\))?;disconnected"
  ignored)
list(GET runs 1 output)
expect_lines("the refused login of list_securities" "${output}" "${refused_line}" name)
expect_equal("the refused login's program" "${name}" "list_securities")

# --- The first trading session, in C twice and then in Python, against one server:
# each step's line, in order. Each run starts where the one before left the position.
set(trading_lines
  "connected to 127\\.0\\.0\\.1:[0-9]+ as example"
  "client C001: spot, union U001"
  "client C002: risk, union U001, derivatives account SPBFUT1"
  "client C003: margin_level, union U002"
  "client C010: mct"
  "C001 holds ([0-9]+) ALFA"
  "book ALFA TQBR: bid 150\\.2 x [0-9]+ lots \\([0-9]+ pieces\\), offer 150\\.3 x [0-9]+ lots \\([0-9]+ pieces\\)"
  "book RTSF SPBFUT: bid 112500 x [0-9]+, offer 112510 x [0-9]+"
  "trade [0-9]+ ALFA TQBR: [bs][a-z]+ [0-9]+ lots? \\([0-9]+ pieces\\) at 15[0-9.]+"
  "order [0-9]+: buy 1 RTSF SPBFUT at 112400 for C002: active"
  "order [0-9]+: buy 1 RTSF SPBFUT at 112410 for C002 \\(order [0-9]+ moved\\): active"
  "order [0-9]+: cancelled"
  "order [0-9]+: buy 1 lot \\(10 pieces\\) ALFA TQBR at 150\\.3 for C001 \\(the best offer\\): matched"
  "own trade [0-9]+: C001 bought 1 lot \\(10 pieces\\) ALFA at 150\\.3"
  "C001 holds ([0-9]+) ALFA \\(10 more\\)"
  "portfolio of union U001 \\(C001's\\): equity [0-9]+\\.[0-9][0-9]"
  "stop order [0-9]+: sell 1 lot \\(10 pieces\\) ALFA TQBR at 139\\.9 once the price falls to 140\\.0, for C001: watching"
  "stop order [0-9]+: cancelled"
  "disconnected")
# The Python example with ctypes, not under a sanitizer: the interpreter is not built with one.
find_program(python3 python3)
set(sessions ${WORK_DIR}/examples/trading_session ${WORK_DIR}/examples/trading_session)
set(refusals wrong-password:${WORK_DIR}/examples/trading_session)
if(python3 AND "${C_FLAGS}" STREQUAL "")
  list(APPEND sessions ${EXAMPLES_DIR}/trading_session.py)
  list(APPEND refusals wrong-password:${EXAMPLES_DIR}/trading_session.py)
endif()
run(output bash ${SOURCE_DIR}/run-example.sh ${prefix} ${LIBDIR} ${WORK_DIR}/logs_trading ${sessions} ${refusals})
split_runs("${output}" runs)
list(LENGTH sessions session_count)
set(held "")
math(EXPR last_session "${session_count} - 1")
foreach(i RANGE ${last_session})
  list(GET runs ${i} run_output)
  list(GET sessions ${i} example)
  get_filename_component(example ${example} NAME)
  expect_lines("the trading session's run ${i} (${example})" "${run_output}" "${trading_lines}" pieces)
  list(GET pieces 0 before)
  list(GET pieces 1 after)
  math(EXPR bought "${after} - ${before}")
  expect_equal("run ${i}'s pieces of ALFA bought" "${bought}" "10")
  if(held)
    expect_equal("run ${i}'s position at its start (the last run's at its end)" "${before}" "${held}")
  endif()
  set(held ${after})
endforeach()
# Each refused login, as for list_securities.
list(LENGTH refusals refusal_count)
math(EXPR last_refusal "${refusal_count} - 1")
foreach(i RANGE ${last_refusal})
  math(EXPR at "${session_count} + ${i}")
  list(GET runs ${at} run_output)
  list(GET refusals ${i} example)
  get_filename_component(example ${example} NAME)
  expect_lines("the refused login of ${example}" "${run_output}" "${refused_line}" name)
  expect_equal("the refused login's program" "${name}" "${example}")
endforeach()

# --- The Python session of tests/python, with ctypes, against the installed
# library and test server (not under a sanitizer: the interpreter is not built with one).
if(python3 AND "${C_FLAGS}" STREQUAL "")
  run(output ${python3} ${SOURCE_DIR}/../python/session.py ${libdir}/libqxmlaccessor.so
      ${prefix}/${BINDIR}/qxmlaccessor-testserver ${prefix}/${DATADIR}/qxmlaccessor/market.xml ${WORK_DIR}/logs_python)
  if(NOT output MATCHES "^connected\nsecurity ALFA\n.*security DELT\ndisconnected\n$")
    message(FATAL_ERROR "the Python session's output:\n${output}")
  endif()
endif()
message(STATUS "Installed into ${prefix} by the examples' recipe; both clients and the examples ran")
