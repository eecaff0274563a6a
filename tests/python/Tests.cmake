# The Python hosts, registered by the top-level CMakeLists.txt with the other tests.
# A sanitizer build's library cannot be loaded by an interpreter built without one.
find_program(QXA_PYTHON3 python3)
if(TARGET qxmlaccessor AND TARGET testserver AND NOT QXA_SANITIZE)
  if(QXA_PYTHON3)
    # Twenty hosts that leave mid-stream without UnInitialize: none may crash,
    # abort or hang (each has a deadline of its own in the script).
    add_test(NAME python_exit_midstream
             COMMAND ${QXA_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/python/exit_midstream.py $<TARGET_FILE:qxmlaccessor>
                     $<TARGET_FILE:testserver> ${PROJECT_SOURCE_DIR}/testserver/market.xml
                     ${PROJECT_BINARY_DIR}/python_exit_test 20)
    set_tests_properties(python_exit_midstream PROPERTIES TIMEOUT 900)
  else()
    message(WARNING "python3 not found: the Python host tests are not registered")
  endif()
endif()
