#pragma once
// The client account a command acts for, from the texts of its "client" and
// "union" elements: the named client; the one member of the named union that
// may trade the command's security; or the named client when it belongs to the
// named union. Each refusal is an exception whose text is the command's
// message (Windows-1251); the order commands catch their common base.
#include <cstdint>
#include <stdexcept>

#include "model/SecurityData.h"

namespace qxa {

class CTSCache;

namespace cache {

class ClientResolveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ClientNotFound : public ClientResolveError {
public:
    using ClientResolveError::ClientResolveError;
};

class UnionNotFound : public ClientResolveError {
public:
    using ClientResolveError::ClientResolveError;
};

}  // namespace cache

// The id of the client account. A null or empty code names nothing. A code is
// matched whole: one longer than a client's (a union's) code may be names none,
// never the account of its first characters. `security` is the command's and
// counts only when the union alone is named. The client and union tables are
// read at one moment, under the cache's read lock.
uint32_t ResolveClientUnion(const CTSCache& cache, const char* clientCode, const char* unionCode,
                            const CSecurityData& security);

}  // namespace qxa
