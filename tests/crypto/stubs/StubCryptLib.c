/* A stand-in for the outside crypto libraries in the loader's tests: every
 * procedure the loader looks up, each doing nothing. STUB_SSL selects the SSL
 * library's names; STUB_OMIT_<name> leaves one out; STUB_INIT_ANSWER is what
 * PKCS7Init and SPRO_Init answer. */
#ifndef STUB_INIT_ANSWER
#define STUB_INIT_ANSWER 0
#endif

/* Defines a function with external linkage that returns 0; in C its name is not mangled, so a
   lookup by the plain name can match it. Uses take no semicolon, as the expansion is already a
   whole definition. */
#define STUB(name) \
    int name(void) { return 0; }

#ifndef STUB_SSL
/* The two sets exclude each other, so standing in for both libraries takes two builds. */
STUB(FreeBuffer)
STUB(AddPSEPrivateKeyFromBufferEx)
STUB(AddCertificateFromBuffer)
STUB(DecryptBuffer)
STUB(ClearPrivateKeys)
STUB(GetCertificateInfoBufferEx)
STUB(FreeCertificateInfo)
STUB(GetSignCTX)
STUB(AddSigner)
STUB(CheckBufferSignEx)
STUB(GetSignatureCount)
STUB(GetSignatureStatus)
STUB(FreeSignCTX)
STUB(AddCAFromBuffer)
STUB(GetCipherCTX)
STUB(AddRecipient)
STUB(EncryptBuffer)
STUB(ClearCertificates)
STUB(ClearCAs)
STUB(FreeCipherCTX)
int PKCS7Init(void) { return STUB_INIT_ANSWER; }
/* Stays at 0 whatever the init answer: with STUB_INIT_ANSWER=5, PKCS7Init returns 5 and this still
   0. In this set only the two names under #ifndef below can be left out; a STUB_OMIT_ macro for
   another name changes nothing. */
STUB(PKCS7Final)
STUB(SignBufferEx)
#ifndef STUB_OMIT_GetMessageProLastError
STUB(GetMessageProLastError)
#endif
#ifndef STUB_OMIT_SetCertificateVerifyFlags
STUB(SetCertificateVerifyFlags)
#endif
#else
STUB(SPRO_FreeString)
STUB(SPRO_SslShutdown)
STUB(SPRO_SslHandshake)
STUB(SPRO_SslFree)
STUB(SPRO_SslRead)
STUB(SPRO_CertGetNotAfter)
STUB(SPRO_SslHaveReadData)
STUB(SPRO_SslWrite)
STUB(SPRO_SslNew)
STUB(SPRO_Close)
int SPRO_Init(void) { return STUB_INIT_ANSWER; }
/* In this set only SPRO_GetErrorString can be left out. Its guard tests whether the macro is
   defined, not its value, so setting it to 0 omits the function too. */
STUB(SPRO_CertGetNotBefore)
STUB(SPRO_CertGetSerialNumber)
STUB(SPRO_PrivateKeyFree)
STUB(SPRO_PSEFree)
STUB(SPRO_SslCtxAddCertPrivateKey)
STUB(SPRO_CertVerify)
STUB(SPRO_CertPrivateKeyPair)
STUB(SPRO_CRLFree)
STUB(SPRO_SslCtxAddCRL)
STUB(SPRO_CRLRead)
STUB(SPRO_CRLNew)
STUB(SPRO_CertFree)
STUB(SPRO_SslCtxAddTrustedCA)
STUB(SPRO_CertRead)
STUB(SPRO_CertSetPath)
STUB(SPRO_CertNew)
STUB(SPRO_PrivateKeyRead)
STUB(SPRO_PrivateKeySetPSE)
STUB(SPRO_PrivateKeySetPasswdCallback)
STUB(SPRO_PrivateKeySetPath)
STUB(SPRO_PrivateKeyNew)
STUB(SPRO_PSERead)
STUB(SPRO_PSESetPasswdCallback)
STUB(SPRO_PSESetPath)
STUB(SPRO_PSENew)
STUB(SPRO_SslCtxSetVerifyFlags)
STUB(SPRO_SslCtxFree)
STUB(SPRO_SslCtxNew)
STUB(SPRO_SslIsAlertFatal)
STUB(SPRO_SslCtxSetCipherSuites)
STUB(SPRO_CRLSetPath)
STUB(SPRO_SslGetPeerCertificate)
#ifndef STUB_OMIT_SPRO_GetErrorString
STUB(SPRO_GetErrorString)
#endif
#endif
