"""A session from Python with ctypes, as docs/python.md shows it: starts the test
server on a free loopback port, connects, waits for the connection, lists the
securities, disconnects. Exits 0 when each step worked.

    python3 session.py LIBRARY TESTSERVER MARKET LOG_DIRECTORY
"""
import ctypes
import os
import queue
import re
import secrets
import subprocess
import sys

WAIT_SECONDS = 30
KEPT_CALLBACK = None


CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_void_p)
CALLBACK_EX = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p)


def load(path):
    lib = ctypes.CDLL(path)
    # Every export declared. Every char* the library hands out is kept as a
    # pointer, not as a Python string: FreeMemory must get back the very pointer
    # the library gave.
    text = ctypes.c_void_p
    for name, restype, argtypes in (
            ("Initialize", text, [ctypes.c_char_p, ctypes.c_uint]),
            ("InitializeEx", text, [ctypes.c_char_p]),
            ("SetCallback", ctypes.c_bool, [CALLBACK]),
            ("SetCallbackEx", ctypes.c_bool, [CALLBACK_EX, ctypes.c_void_p]),
            ("SendCommand", text, [ctypes.c_char_p]),
            ("FreeMemory", ctypes.c_bool, [ctypes.c_void_p]),
            ("UnInitialize", text, []),
            ("SetLogLevel", text, [ctypes.c_uint]),
            ("GetServiceInfo", ctypes.c_int, [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)])):
        getattr(lib, name).restype = restype
        getattr(lib, name).argtypes = argtypes
    return lib


def take(lib, pointer):
    """The text of an answer (UTF-8), the library's copy freed; None for NULL."""
    if not pointer:
        return None
    text = ctypes.string_at(pointer).decode("utf-8")
    lib.FreeMemory(pointer)
    return text


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    library, server, market, logs = sys.argv[1:]
    os.makedirs(logs, exist_ok=True)
    password = secrets.token_hex(8)
    # Its output stays off this script's own: a runner that waits for the
    # script's output to end must not wait for the server too.
    proc = subprocess.Popen([server, "--port", "0", "--market", market, "--user", "python:" + password],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
    try:
        return session(proc, library, logs, password)
    finally:
        proc.kill()
        proc.wait()


def session(proc, library, logs, password):
    line = proc.stdout.readline()
    found = re.match(r"testserver listening on 127\.0\.0\.1:(\d+)$", line.strip())
    if not found:
        print("the test server did not start: " + line, file=sys.stderr)
        return 1
    port = found.group(1)

    lib = load(library)
    messages = queue.Queue()

    # Runs on the library's callback thread: copy, free, hand over. The callback
    # must not raise and must return quickly.
    def on_message(pointer):
        messages.put(take(lib, pointer))

    global KEPT_CALLBACK
    # Kept alive as long as the library may call it: a module-level name outlives
    # this function, and UnInitialize below still delivers what is queued.
    KEPT_CALLBACK = CALLBACK(on_message)
    error = take(lib, lib.Initialize(logs.encode("utf-8"), 2))
    if error:
        print("Initialize: " + error, file=sys.stderr)
        return 1
    lib.SetCallback(KEPT_CALLBACK)
    try:
        return commands(lib, messages, port, password)
    finally:
        # Ends the library before the interpreter finalises, whatever happened.
        take(lib, lib.UnInitialize())


def commands(lib, messages, port, password):

    def send(command):
        answer = take(lib, lib.SendCommand(command.encode("utf-8")))
        if not answer or not answer.startswith('<result success="true"'):
            raise RuntimeError(command + ": " + str(answer))

    def wait_for(prefix, part=""):
        while True:
            message = messages.get(timeout=WAIT_SECONDS)
            if message.startswith(prefix) and part in message:
                return message

    send("<command id=\"connect\"><host>127.0.0.1</host><port>%s</port><login>python</login>"
         "<password>%s</password></command>" % (port, password))
    # Ready, or the login's failure with its text.
    status = wait_for("<server_status")
    while 'connected="true"' not in status:
        if 'connected="error"' in status or 'recover="true"' not in status:
            raise RuntimeError("connect: " + status)
        status = wait_for("<server_status")
    print("connected")
    send("<command id=\"get_securities\"/>")
    securities = wait_for("<securities>")
    for code in re.findall(r"<seccode>([^<]*)</seccode>", securities):
        print("security " + code)
    send("<command id=\"disconnect\"/>")
    print("disconnected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
