/* The demo's reading of the positions message: a client's money, e.g.
 * "money C002 RUR  in 250000.50  now 137749.50  held by orders 0.00", and its
 * holding of a derivatives security, e.g. "position C002 RTSF  in 3  now 4". */
#ifndef QXA_DEMO_POSITIONS_H
#define QXA_DEMO_POSITIONS_H

#include <stddef.h>

/* A positions message with a money line of `client`: its line a trader reads goes
 * into out (cut to the buffer) and 1 is returned; else 0. */
int DescribeMoney(const char* xml, const char* client, char* out, size_t size);
/* A positions message with a derivatives position of `client` in security `code`:
 * its line goes into out and 1 is returned; else 0. */
int DescribeFortsPosition(const char* xml, const char* client, const char* code, char* out, size_t size);

#endif
