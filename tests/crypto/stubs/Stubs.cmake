# The stand-in libraries the loader's tests load: one per case, each a shared
# object of its own in the build tree, named to test_crypto by its path.
set(QXA_CRYPTLIB_STUBS
  "stub_mespro_full|"
  "stub_mespro_no_verify_flags|STUB_OMIT_SetCertificateVerifyFlags"
  "stub_mespro_init_fails|STUB_INIT_ANSWER=5"
  "stub_sslpro_full|STUB_SSL,STUB_INIT_ANSWER=1"
  "stub_sslpro_no_error_string|STUB_SSL,STUB_INIT_ANSWER=1,STUB_OMIT_SPRO_GetErrorString"
  "stub_sslpro_init_fails|STUB_SSL")
foreach(entry ${QXA_CRYPTLIB_STUBS})
  string(REPLACE "|" ";" parts "${entry}")
  string(REPLACE "," ";" parts "${parts}")
  list(GET parts 0 stub)
  list(SUBLIST parts 1 -1 defines)
  add_library(${stub} MODULE ${CMAKE_CURRENT_LIST_DIR}/StubCryptLib.c)
  set_target_properties(${stub} PROPERTIES PREFIX "" C_VISIBILITY_PRESET default
                        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/cryptlib-stubs)
  if(defines)
    target_compile_definitions(${stub} PRIVATE ${defines})
  endif()
  add_dependencies(test_crypto ${stub})
endforeach()
target_compile_definitions(test_crypto PRIVATE QXA_CRYPTLIB_STUB_DIR="${PROJECT_BINARY_DIR}/cryptlib-stubs")
