#!/usr/bin/env python3
"""A first trading session with libqxmlaccessor from Python (ctypes), the session
of trading_session.c: the accounts the login may trade for, two books and a trade
of the market, an order that rests, is moved and cancelled, an order at the best
offer shown that fills at once and its own trade, the position before and after,
the portfolio, a stop order placed and cancelled, disconnect.

    QXA_PASSWORD=secret LD_LIBRARY_PATH=/opt/qxa/lib \\
        python3 trading_session.py HOST PORT LOGIN LOG_DIRECTORY

The library is loaded by its name (libqxmlaccessor.so.2, found through
LD_LIBRARY_PATH), or from the file QXA_LIBRARY names. Every check is relative to
what the session saw, so it runs again against the same server. Every wait has a
time-out; the exit status is 0 when each step worked, 1 otherwise (the step and
the reason on standard error) and 2 for a wrong command line.
"""
import atexit
import ctypes
import os
import queue
import sys
import threading
import time
import xml.etree.ElementTree as ElementTree

WAIT_SECONDS = 30
NAME = os.path.basename(sys.argv[0])

# --- The library: every export declared. A char* the library hands out is kept
# as a pointer (c_void_p, not c_char_p): FreeMemory must get that very pointer.
lib = ctypes.CDLL(os.environ.get("QXA_LIBRARY", "libqxmlaccessor.so.2"))
TEXT = ctypes.c_void_p
CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_void_p)
CALLBACK_EX = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p)
for name, restype, argtypes in (
        ("Initialize", TEXT, [ctypes.c_char_p, ctypes.c_uint]),
        ("InitializeEx", TEXT, [ctypes.c_char_p]),
        ("SetCallback", ctypes.c_bool, [CALLBACK]),
        ("SetCallbackEx", ctypes.c_bool, [CALLBACK_EX, ctypes.c_void_p]),
        ("SendCommand", TEXT, [ctypes.c_char_p]),
        ("FreeMemory", ctypes.c_bool, [ctypes.c_void_p]),
        ("UnInitialize", TEXT, []),
        ("SetLogLevel", TEXT, [ctypes.c_uint]),
        ("GetServiceInfo", ctypes.c_int, [ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)])):
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = argtypes


def take(pointer):
    """The text the library handed out (UTF-8), its copy freed; None for NULL."""
    if not pointer:
        return None
    text = ctypes.string_at(pointer).decode("utf-8")
    lib.FreeMemory(pointer)
    return text


# --- The callback runs on the library's own thread: it copies, frees and hands
# the text over, and never raises. Kept at module level: the library calls it
# until UnInitialize has returned.
class Inbox:
    """Every message received, in order; the main thread waits on it."""

    def __init__(self):
        self.messages = []
        self.changed = threading.Condition()

    def add(self, text):
        with self.changed:
            self.messages.append(text)
            self.changed.notify_all()

    def count(self):
        with self.changed:
            return len(self.messages)

    def wait_for(self, start, match):
        """The first message from index `start` on that `match` takes, or None
        after the time-out."""
        deadline = time.monotonic() + WAIT_SECONDS
        at = start
        with self.changed:
            while True:
                while at < len(self.messages):
                    if match(self.messages[at]):
                        return self.messages[at]
                    at += 1
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.changed.wait(left)


inbox = Inbox()


def on_message(pointer):
    try:
        inbox.add(take(pointer))
    except Exception:  # the library's thread must not see an exception
        pass


KEPT_CALLBACK = CALLBACK(on_message)


class Failed(Exception):
    pass


def send(step, command):
    """The result of a command that succeeded; else the step fails with it."""
    answer = take(lib.SendCommand(command.encode("utf-8")))
    if not answer or not answer.startswith('<result success="true"'):
        raise Failed("%s failed: %s" % (step, answer or "no answer"))
    return ElementTree.fromstring(answer)


def wait(step, start, match, why):
    message = inbox.wait_for(start, match)
    if message is None:
        raise Failed("%s failed: %s" % (step, why))
    return message


def is_xml(tag):
    return lambda m: m.startswith("<" + tag + ">") or m.startswith("<" + tag + " ")


def lots(count, lot_size):
    """Lots as a trader reads them: with the pieces when a lot holds more than one."""
    if lot_size > 1:
        return "%d lot%s (%d pieces)" % (count, "" if count == 1 else "s", count * lot_size)
    return "%d" % count


def holding(message, client, code):
    """The pieces of `code` a positions message shows `client` holding, or None."""
    if not message.startswith("<positions>"):
        return None
    for line in ElementTree.fromstring(message).iter("sec_position"):
        if line.findtext("client") == client and line.findtext("seccode") == code:
            return int(line.findtext("saldo"))
    return None


def best(message, code):
    """The best bid and offer of `code` in a quotes message: (price, lots) each, or None."""
    bid = offer = None
    if not message.startswith("<quotes>"):
        return None, None
    for quote in ElementTree.fromstring(message).iter("quote"):
        if quote.findtext("seccode") != code:
            continue
        price = quote.findtext("price")
        buy, sell = int(quote.findtext("buy") or 0), int(quote.findtext("sell") or 0)
        if buy > 0 and (bid is None or float(price) > float(bid[0])):
            bid = (price, buy)
        if sell > 0 and (offer is None or float(price) < float(offer[0])):
            offer = (price, sell)
    return bid, offer


def order_status(step, start, element, ident, status, line):
    """Waits for the orders message that shows the order (or stop order) with `status`."""
    key = '<%s transactionid="%s">' % (element, ident)
    wait(step, start, lambda m: key in m and "<status>%s</status>" % status in m, "<status>%s</status>" % status)
    print("%s: %s" % (line, status))


def connect(host, port, login, password):
    send("connect", "<command id=\"connect\"><host>%s</host><port>%s</port><login>%s</login>"
                    "<password>%s</password></command>" % (host, port, login, password))

    # The login runs on the library's thread. Its outcome is a server_status: ready,
    # or the login's failure with its text. What came before it is kept in the inbox.
    def end(m):
        return m.startswith("<server_status") and (
            'connected="true"' in m or 'connected="error"' in m or
            ('connected="false"' in m and 'recover="true"' not in m))

    status = wait("connect", 0, end, "no answer from the server")
    if 'connected="true"' not in status:
        raise Failed("connect failed: %s" % (ElementTree.fromstring(status).text or "the connection ended"))
    print("connected to %s:%s as %s" % (host, port, login))


def session(host, port, login, password):
    connect(host, port, login, password)

    # The accounts and the first positions came with the first snapshot; no command asks for them again.
    with inbox.changed:
        received = list(inbox.messages)
    for m in received:
        if m.startswith('<client id="'):
            client = ElementTree.fromstring(m)
            line = "client %s: %s" % (client.get("id"), client.findtext("type") or "")
            if client.findtext("union"):
                line += ", union " + client.findtext("union")
            if client.findtext("forts_acc"):
                line += ", derivatives account " + client.findtext("forts_acc")
            print(line)
    before = holding(wait("positions", 0, lambda m: holding(m, "C001", "ALFA") is not None,
                          "no position of C001 in ALFA"), "C001", "ALFA")
    securities = wait("securities", 0, lambda m: is_xml("securities")(m) and "<seccode>ALFA</seccode>" in m,
                      "no ALFA among the securities")
    lot = 1
    for security in ElementTree.fromstring(securities).iter("security"):
        if security.findtext("seccode") == "ALFA":
            lot = int(security.findtext("lotsize") or 1)
    print("C001 holds %d ALFA" % before)

    # The books and the trades of ALFA on TQBR, and the book of the future RTSF.
    start = inbox.count()
    send("subscribe", "<command id=\"subscribe\"><alltrades><security><board>TQBR</board><seccode>ALFA</seccode>"
                      "</security></alltrades><quotes><security><board>TQBR</board><seccode>ALFA</seccode></security>"
                      "<security><board>SPBFUT</board><seccode>RTSF</seccode></security></quotes></command>")
    shown = {}
    for code in ("ALFA", "RTSF"):
        message = wait("subscribe", start, lambda m, c=code: all(best(m, c)), "no book of " + code)
        shown[code] = best(message, code)
    (bid, offer) = shown["ALFA"]
    print("book ALFA TQBR: bid %s x %s, offer %s x %s" % (bid[0], lots(bid[1], lot), offer[0], lots(offer[1], lot)))
    (rtsf_bid, rtsf_offer) = shown["RTSF"]
    print("book RTSF SPBFUT: bid %s x %d, offer %s x %d" % (rtsf_bid[0], rtsf_bid[1], rtsf_offer[0], rtsf_offer[1]))
    trades = wait("subscribe", start, lambda m: is_xml("alltrades")(m) and "<seccode>ALFA</seccode>" in m, "no trades")
    last = list(ElementTree.fromstring(trades).iter("trade"))[-1]  # the tape comes oldest first
    print("trade %s ALFA TQBR: %s %s at %s" % (last.findtext("tradeno"), "sell" if last.findtext("buysell") == "S"
                                               else "buy", lots(int(last.findtext("quantity")), lot),
                                               last.findtext("price")))

    # An order that rests (below the best bid), a move and a cancel: orders of
    # markets 4 and 5 move, so the future RTSF of client C002 (its lot is 1).
    rest, move_to = int(rtsf_bid[0]) - 100, int(rtsf_bid[0]) - 90
    start = inbox.count()
    first = send("neworder", "<command id=\"neworder\"><security><board>SPBFUT</board><seccode>RTSF</seccode>"
                             "</security><client>C002</client><price>%d</price><quantity>1</quantity>"
                             "<buysell>B</buysell></command>" % rest).get("transactionid")
    order_status("neworder", start, "order", first, "active", "order %s: buy 1 RTSF SPBFUT at %d for C002" %
                 (first, rest))
    # The move is a transaction of its own: its id is the order's from now on.
    start = inbox.count()
    moved = send("moveorder", "<command id=\"moveorder\"><transactionid>%s</transactionid><price>%d</price>"
                              "<moveflag>0</moveflag></command>" % (first, move_to)).get("transactionid")
    order_status("moveorder", start, "order", moved, "active", "order %s: buy 1 RTSF SPBFUT at %d for C002 "
                 "(order %s moved)" % (moved, move_to, first))
    start = inbox.count()
    send("cancelorder", "<command id=\"cancelorder\"><transactionid>%s</transactionid></command>" % moved)
    order_status("cancelorder", start, "order", moved, "cancelled", "order %s" % moved)

    # An order at the best offer shown crosses: one lot of ALFA, its fill, its own trade.
    start = inbox.count()
    crossing = send("neworder", "<command id=\"neworder\"><security><board>TQBR</board><seccode>ALFA</seccode>"
                                "</security><client>C001</client><price>%s</price><quantity>1</quantity>"
                                "<buysell>B</buysell></command>" % offer[0]).get("transactionid")
    order_status("neworder", start, "order", crossing, "matched", "order %s: buy %s ALFA TQBR at %s for C001 "
                 "(the best offer)" % (crossing, lots(1, lot), offer[0]))
    own = ElementTree.fromstring(wait("own trade", start, lambda m: is_xml("trades")(m) and
                                      "<client>C001</client>" in m, "none")).find("trade")
    print("own trade %s: C001 bought %s ALFA at %s" % (own.findtext("tradeno"), lots(int(own.findtext("quantity")), lot),
                                                       own.findtext("price")))
    if own.findtext("price") != offer[0]:
        raise Failed("own trade failed: not at the best offer shown")
    # The position moves by the pieces bought.
    pieces = int(own.findtext("items"))
    wait("positions", start, lambda m: holding(m, "C001", "ALFA") == before + pieces, "C001's ALFA did not move")
    print("C001 holds %d ALFA (%d more)" % (before + pieces, pieces))

    # The portfolio is valued at the prices a quotations subscription brings:
    # without one, get_mc_portfolio values the securities at 0.
    start = inbox.count()
    send("subscribe", "<command id=\"subscribe\"><quotations><security><board>TQBR</board>"
                      "<seccode>ALFA</seccode></security></quotations></command>")
    wait("subscribe", start, lambda m: is_xml("quotations")(m) and "ALFA" in m, "no quotations")
    start = inbox.count()
    send("get_mc_portfolio", "<command id=\"get_mc_portfolio\" client=\"C001\"/>")
    portfolio = ElementTree.fromstring(wait("get_mc_portfolio", start, is_xml("mc_portfolio"), "no portfolio"))
    # A client of a union is valued with its whole union.
    if portfolio.get("union"):
        print("portfolio of union %s (C001's): equity %s" % (portfolio.get("union"), portfolio.findtext("equity")))
    else:
        print("portfolio of C001: equity %s" % portfolio.findtext("equity"))

    # A stop order, placed and cancelled; each step waits for its orders message.
    start = inbox.count()
    stop = send("newstoporder", "<command id=\"newstoporder\"><security><board>TQBR</board><seccode>ALFA</seccode>"
                                "</security><client>C001</client><buysell>S</buysell><stoploss>"
                                "<activationprice>140.00</activationprice><orderprice>139.90</orderprice>"
                                "<quantity>1</quantity></stoploss></command>").get("transactionid")
    order_status("newstoporder", start, "stoporder", stop, "watching", "stop order %s: sell %s ALFA TQBR at 139.9 "
                 "once the price falls to 140.0, for C001" % (stop, lots(1, lot)))
    start = inbox.count()
    send("cancelstoporder", "<command id=\"cancelstoporder\"><transactionid>%s</transactionid></command>" % stop)
    order_status("cancelstoporder", start, "stoporder", stop, "cancelled", "stop order %s" % stop)

    # disconnect returns once the connection has ended.
    send("disconnect", "<command id=\"disconnect\"/>")
    print("disconnected")


def main():
    password = os.environ.get("QXA_PASSWORD")
    if len(sys.argv) != 5 or not password:
        print("usage: QXA_PASSWORD=... %s HOST PORT LOGIN LOG_DIRECTORY" % NAME, file=sys.stderr)
        return 2
    host, port, login, logs = sys.argv[1:]
    # The connect command is built by hand: no markup in what goes into it.
    for value in (host, port, login, password):
        if any(c in value for c in "<>&") or len(value) > 200:
            print("%s: bad argument" % NAME, file=sys.stderr)
            return 2
    error = take(lib.Initialize(logs.encode("utf-8"), 2))
    if error:
        print("%s: Initialize failed: %s" % (NAME, error), file=sys.stderr)
        return 1
    # The library is ended before the interpreter finalises, however the script ends.
    atexit.register(lambda: take(lib.UnInitialize()))
    lib.SetCallback(KEPT_CALLBACK)
    try:
        session(host, port, login, password)
    except Failed as failure:
        print("%s: %s" % (NAME, failure), file=sys.stderr)
        return 1
    finally:
        sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
