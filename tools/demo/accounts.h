/* The demo's reading of the account messages: each client the connection may trade
 * for as a line, e.g. "account C001  spot  market 1  RUB  union U001", and each
 * union as "union U001" (with "removed" when it goes). */
#ifndef QXA_DEMO_ACCOUNTS_H
#define QXA_DEMO_ACCOUNTS_H

#include <stddef.h>

/* One line for a client or union message into `out`; 0 for another message. */
int DescribeAccount(const char* xml, char* out, size_t size);

#endif
