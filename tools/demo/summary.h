/* Small XML helpers of the demo: enough to read the library's messages, which are
 * single elements, and to write the values of a command safely. */
#ifndef QXA_DEMO_SUMMARY_H
#define QXA_DEMO_SUMMARY_H

#include <stddef.h>

/* The message's root element is called `name`. */
int IsElement(const char* xml, const char* name);
/* The root element's start tag has the attribute `name` with exactly `value`. */
int HasAttribute(const char* xml, const char* name, const char* value);
/* The decoded value of the root's attribute `name`, cut to the buffer; empty when absent. */
void AttributeText(const char* xml, const char* name, char* out, size_t size);
/* The decoded text of the first <tag>...</tag> between p and end, cut to the buffer;
 * empty when there is none. */
void ChildText(const char* p, const char* end, const char* tag, char* out, size_t size);
/* One readable line: the root's name and attributes, its text, or how many child
 * elements it holds with the first few of their ids or texts. Always terminated;
 * cut to the buffer. */
void SummarizeMessage(const char* xml, char* out, size_t size);
/* Each element `name` with a transaction id in turn, from *cursor on: its id, cut
 * to the buffer, and [*begin, *end) its inside; 0 when there is no more. */
int NextIdElement(const char** cursor, const char* name, char* id, size_t idSize, const char** begin, const char** end);
/* Each element `name` (start tag "<name>" or "<name ...>") in turn, from *cursor on:
 * [*begin, *end) the element from its start tag up to its close tag; 0 when there
 * is no more. */
int NextElement(const char** cursor, const char* name, const char** begin, const char** end);
/* An `orders` message holds element `name` with transaction id `id` in `status`. */
int ShowsStatus(const char* xml, const char* name, const char* id, const char* status);
/* "buy", "sell" or "-" for a side letter B, S or another. */
const char* SideWord(const char* side);
/* A heap copy of text with & < > " ' escaped (free it); NULL when memory runs out. */
char* EscapeXml(const char* text);
/* Overwrites a text that held a secret. */
void WipeText(char* text);

#endif
