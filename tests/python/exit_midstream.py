"""A Python host that leaves while messages stream, without UnInitialize: it
connects to the test server, subscribes to a book, the quotations and all
trades, takes a few streamed messages and returns from its main function. The
interpreter finalises with the library's callback thread still calling in, then
the library is unloaded at the process's exit.

    python3 exit_midstream.py LIBRARY TESTSERVER MARKET WORK_DIRECTORY [RUNS]

runs RUNS hosts (20 unless given) one after another against one test server and
exits 0 when every one of them ended with status 0, said that messages
streamed, wrote no fatal or abort message, and ended within its deadline.
"""
import ctypes
import os
import queue
import re
import secrets
import shutil
import subprocess
import sys
import threading

WAIT_SECONDS = 30
HOST_DEADLINE_SECONDS = 60
STREAMED_BEFORE_EXIT = 20
# What a host that crashed or aborted, or an interpreter that gave up, writes.
FATAL_TEXTS = ("Fatal Python error", "terminate called", "Aborted", "Segmentation fault",
               "exception not rethrown", "core dumped", "Traceback")
KEPT_CALLBACK = None


def take(lib, pointer):
    if not pointer:
        return None
    text = ctypes.string_at(pointer).decode("utf-8")
    lib.FreeMemory(pointer)
    return text


def host(library, port, password, logs):
    """One host: subscribes, takes some streamed messages and leaves without
    UnInitialize, with the callback still registered."""
    lib = ctypes.CDLL(library)
    for name in ("Initialize", "SendCommand"):
        getattr(lib, name).restype = ctypes.c_void_p
    lib.Initialize.argtypes = [ctypes.c_char_p, ctypes.c_uint]
    lib.SendCommand.argtypes = [ctypes.c_char_p]
    lib.FreeMemory.argtypes = [ctypes.c_void_p]
    lib.FreeMemory.restype = ctypes.c_bool
    lib.SetCallback.restype = ctypes.c_bool
    messages = queue.Queue()
    callback_type = ctypes.CFUNCTYPE(None, ctypes.c_void_p)

    def on_message(pointer):
        messages.put(take(lib, pointer))

    global KEPT_CALLBACK
    KEPT_CALLBACK = callback_type(on_message)
    os.makedirs(logs, exist_ok=True)
    error = take(lib, lib.Initialize(logs.encode("utf-8"), 2))
    if error:
        print("Initialize: " + error, file=sys.stderr)
        return 1
    lib.SetCallback(KEPT_CALLBACK)

    def send(command):
        answer = take(lib, lib.SendCommand(command.encode("utf-8")))
        if not answer or not answer.startswith('<result success="true"'):
            raise RuntimeError(command + ": " + str(answer))

    def wait_for(test):
        while True:
            message = messages.get(timeout=WAIT_SECONDS)
            if test(message):
                return message

    send("<command id=\"connect\"><host>127.0.0.1</host><port>%s</port><login>python</login>"
         "<password>%s</password><rqdelay>10</rqdelay></command>" % (port, password))
    wait_for(lambda m: m.startswith("<server_status") and 'connected="true"' in m)
    send("<command id=\"subscribe\"><alltrades><secid>1</secid><secid>2</secid></alltrades>"
         "<quotations><secid>1</secid><secid>2</secid></quotations>"
         "<quotes><secid>1</secid><secid>2</secid></quotes></command>")
    for _ in range(STREAMED_BEFORE_EXIT):
        wait_for(lambda m: m.startswith(("<alltrades", "<quotes", "<quotations")))
    print("streaming", flush=True)
    # Out without UnInitialize, the connection up and the messages coming.
    return 0


def drain(stream):
    for _ in stream:
        pass


def main(arguments):
    if len(arguments) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    library, server, market, work = arguments[:4]
    runs = int(arguments[4]) if len(arguments) == 5 else 20
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    password = secrets.token_hex(8)
    proc = subprocess.Popen([server, "--port", "0", "--market", market, "--user", "python:" + password],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
    try:
        line = proc.stdout.readline()
        found = re.match(r"testserver listening on 127\.0\.0\.1:(\d+)$", line.strip())
        if not found:
            print("the test server did not start: " + line, file=sys.stderr)
            return 1
        # The server's later output must not fill its pipe and stop it.
        threading.Thread(target=drain, args=(proc.stdout,), daemon=True).start()
        port = found.group(1)
        failures = 0
        for run in range(runs):
            failures += 0 if one_run(run, library, port, password, work) else 1
        print("%d of %d hosts ended soundly" % (runs - failures, runs))
        return 0 if failures == 0 else 1
    finally:
        proc.kill()
        proc.wait()


def one_run(run, library, port, password, work):
    logs = os.path.join(work, "logs_%d" % run)
    command = [sys.executable, os.path.abspath(__file__), "--host", library, port, password, logs]
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=HOST_DEADLINE_SECONDS, cwd=work)
    except subprocess.TimeoutExpired as e:
        print("run %d: no end within %d s (a hang)\n%s%s" % (run, HOST_DEADLINE_SECONDS, e.stdout or "",
                                                           e.stderr or ""), file=sys.stderr)
        return False
    fatal = [text for text in FATAL_TEXTS if text in done.stderr or text in done.stdout]
    if done.returncode != 0 or "streaming" not in done.stdout or fatal:
        how = "signal %d" % -done.returncode if done.returncode < 0 else "status %d" % done.returncode
        print("run %d: ended with %s\nstdout:\n%s\nstderr:\n%s" % (run, how, done.stdout, done.stderr),
              file=sys.stderr)
        return False
    return True


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "--host":
        sys.exit(host(*sys.argv[2:]))
    sys.exit(main(sys.argv[1:]))
