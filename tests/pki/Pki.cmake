# Keys and certificates for the crypto tests, made fresh with OpenSSL in the
# build tree (tests/pki/make-test-pki.sh), and the outside crypto libraries the
# tests load from the build tree.
find_program(QXA_OPENSSL_PROGRAM openssl REQUIRED)
set(QXA_TEST_PKI_DIR ${PROJECT_BINARY_DIR}/test-pki)
add_custom_command(OUTPUT ${QXA_TEST_PKI_DIR}/stamp
  COMMAND ${PROJECT_SOURCE_DIR}/tests/pki/make-test-pki.sh ${QXA_TEST_PKI_DIR}
  DEPENDS ${PROJECT_SOURCE_DIR}/tests/pki/make-test-pki.sh
  COMMENT "Making the test keys and certificates")
add_custom_target(qxa_test_pki DEPENDS ${QXA_TEST_PKI_DIR}/stamp)
foreach(t test_crypto test_testserver test_e2e)
  if(TARGET ${t} AND TARGET mespro)
    add_dependencies(${t} qxa_test_pki mespro)
    target_compile_definitions(${t} PRIVATE QXA_TEST_PKI_DIR="${QXA_TEST_PKI_DIR}"
                               QXA_MESPRO_LIBRARY_PATH="$<TARGET_FILE:mespro>")
    target_include_directories(${t} PRIVATE ${PROJECT_SOURCE_DIR}/mespro/include)
  endif()
  if(TARGET ${t} AND TARGET sslpro)
    add_dependencies(${t} sslpro)
    target_compile_definitions(${t} PRIVATE QXA_SSLPRO_LIBRARY_PATH="$<TARGET_FILE:sslpro>")
    target_include_directories(${t} PRIVATE ${PROJECT_SOURCE_DIR}/sslpro/include)
  endif()
endforeach()
