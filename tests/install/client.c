/* A small C client of the installed library: initialises it into the log directory
 * given, asks for the connector version, prints the callback's message and shuts the
 * library down. Every line it prints is checked by InstallTest.cmake. */
#include <qxmlaccessor.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct Received {
    char* message;
    int count;
};

static void OnMessage(const char* message, void* user_data) {
    struct Received* received = (struct Received*)user_data;
    if (received->count++ == 0) {
        const size_t size = strlen(message) + 1;
        received->message = malloc(size);
        if (received->message) memcpy(received->message, message, size);
    }
    /* The message is ours: it goes back to the library that made it. */
    FreeMemory((char*)message);
}

/* Prints a text the library handed out and releases it. */
static void PrintAnswer(const char* what, char* answer) {
    printf("%s: %s\n", what, answer ? answer : "NULL");
    FreeMemory(answer);
}

int main(int argc, char** argv) {
    struct Received received = {NULL, 0};
    char* error;
    if (argc != 2) {
        fprintf(stderr, "usage: %s LOG_DIRECTORY\n", argv[0]);
        return 2;
    }
    printf("header: %s %s\n", QXMLACCESSOR_VERSION, QXMLACCESSOR_FULL_VERSION);

    error = Initialize(argv[1], 3);
    if (error) {
        PrintAnswer("Initialize", error);
        return 1;
    }
    SetCallbackEx(&OnMessage, &received);
    PrintAnswer("SendCommand", SendCommand("<command id=\"get_connector_version\"/>"));
    /* UnInitialize delivers every message still waiting before it returns, and ends
       the callback thread: what it wrote is ours to read from here on. */
    PrintAnswer("UnInitialize", UnInitialize());
    printf("callback: %d %s\n", received.count, received.message ? received.message : "NULL");
    free(received.message);
    return 0;
}
