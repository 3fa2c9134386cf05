#!/usr/bin/env python3
"""The loopback store server of the store's tests, on the test peer's request
reader: it listens on several loopback ports at once and answers as the
store's servers do.

Ports (written to WORK/ports.json, whole, once all take connections): "plain"
and "tls" (the store protocol, both paths), "payment" and "payment_tls", "text"
and "text_tls" (descriptor, provisioning and images), "free" (the free port),
"upgrade" and "upgrade_tls" (the self-upgrade program's check). The TLS ports
use CERT and KEY.

The upgrade ports answer a POST to the store path with the catalogue's
"upgrade" (product id, version): no newer version unless one is offered; a
file WORK/upgrade_version, when present, names the version offered instead
(read at each check).

CATALOGUE is a JSON description of the store (catalogue.py): each POST to
one of the three store protocol paths is answered by its decoded kind and
fields from it; a POST elsewhere, or of a type no kind has, gets 404 (any
other answer is a scripted fault's, below). "folder" names the folder whose files answer the GETs (the path below the folder:
images, "INTF/buy.jsp", "INTF/provision.jsp"; the query is not part of it;
the catalogue's own folder when none); in a ".jsp" answer "${TEXT}" stands
for the text port's "localhost:PORT". A file of the same path below
WORK/files, when present, answers instead (read at each request).

A file WORK/changes.json, when present at the start, holds top-level parts
of the catalogue that replace its own (a member of another age, a refused
payment). A file WORK/status, when present, holds lines "KIND STATUS": a
POST of that kind is answered with that HTTP status and no body (read at
each request, after the log).

Every request is logged to WORK/requests.log before its answer goes out, one
JSON object a line (a connection closed or left idle for FIRST_BYTE_LIMIT
seconds without a byte brought none: it is closed, unlogged, and takes no
fault): port, tls, method, path, headers (in order), kind (decoded
from the body's type, -1 when none), fields (the decoded request, raw fields
in hex), body (hex). A file WORK/fault, when present, is taken (and removed)
by the next request, whose connection plays it as the test peer's script (the
pause, then the pieces) instead of its answer; WORK/fault.PORT likewise by the
next request to that port only. While a file WORK/hold names a port
(one name a line), that port's answers wait (logged, not sent) until the file
goes or stops naming it. A file WORK/pace holding a number of milliseconds
sends the text ports' GET answers in pieces of 1024 bytes with that pause
between them; an answer the client closes before it has all of it is noted
in WORK/closed.log (port and path, a line each).
Usage: store_server.py WORK CATALOGUE CERT KEY"""
import json
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "handset", "testkit"))
sys.path.insert(0, os.path.join(HERE, "..", "protocol"))
import catalogue  # noqa: E402
import loopback_server as peer  # noqa: E402

PORTS = [("plain", False), ("tls", True), ("payment", False), ("payment_tls", True), ("text", False),
         ("text_tls", True), ("free", False), ("upgrade", False), ("upgrade_tls", True)]
# The store protocol's paths: the store's, its alternate and the payment server's.
POST_PATHS = {"/shop_client/scproxy.zel", "/shop_smile/scproxy.zel", "/userpoc/purchase/mrxPayShop.zel"}
UPGRADE_PATH = "/shop_client/scproxy.zel"
# Held answers wait at most this long (seconds) whatever the hold says.
HOLD_LIMIT = 300
# A request's first byte may come this long (seconds) after its connection: the store waits two seconds after the
# first connection of its run before it sends, longer on a loaded machine.
FIRST_BYTE_LIMIT = 60
PIECE = 1024
log_lock = threading.Lock()
fault_lock = threading.Lock()


def answer(status, body):
    reason = {200: "OK", 404: "Not Found"}.get(status, "Error")
    return b"HTTP/1.0 %d %s\r\nContent-Length: %d\r\n\r\n" % (status, reason.encode(), len(body)) + body


def parse(request):
    end = request.find(b"\r\n\r\n")
    head = request[:end if end >= 0 else len(request)].decode("latin-1").split("\r\n")
    body = request[end + 4:] if end >= 0 else b""
    words = head[0].split(" ") if head else []
    method, target = (words[0], words[1]) if len(words) >= 2 else ("", "")
    headers = []
    for line in head[1:]:
        name, _, value = line.partition(":")
        headers.append([name, value[1:] if value.startswith(" ") else value])
    length = 0
    for name, value in headers:
        if name.lower() == "content-length" and value.isdigit():
            length = int(value)
    return method, target, headers, body[:length]


class Server:
    def __init__(self, work, catalogue, cert, key):
        self.work = work
        with open(catalogue, encoding="utf-8") as f:
            self.catalogue = json.load(f)
        try:
            with open(os.path.join(work, "changes.json"), encoding="utf-8") as f:
                self.catalogue.update(json.load(f))
        except OSError:
            pass
        self.folder = self.catalogue.get("folder", os.path.dirname(os.path.abspath(catalogue)))
        self.context = peer.tls_context(cert, key)
        self.store = None  # made once the text port is known
        self.store_lock = threading.Lock()
        self.text = b""

    def reply_to(self, method, target, body):
        """The decoded kind and fields of a POST (-1 and none for a GET) and the answer."""
        path = target.split("?")[0]
        if method == "POST":
            kind, fields = catalogue.decode(body)
            if path not in POST_PATHS:
                return kind, fields, answer(404, b"")
            with self.store_lock:  # wish lists and purchases change
                reply = self.store.reply(kind, fields)
            return kind, fields, answer(200, reply) if reply is not None else answer(404, b"")
        name = os.path.normpath(path.lstrip("/"))
        if name.startswith("..") or os.path.isabs(name):
            return -1, {}, answer(404, b"")
        full = os.path.join(self.work, "files", name)
        if not os.path.isfile(full):
            full = os.path.join(self.folder, name)
        if not os.path.isfile(full):
            return -1, {}, answer(404, b"")
        with open(full, "rb") as f:
            data = f.read()
        if name.endswith(".jsp"):
            data = data.replace(b"${TEXT}", self.text)
        return -1, {}, answer(200, data)

    def upgrade_reply(self, method, target, body):
        """The upgrade check's decoded fields and the answer."""
        fields = catalogue.upgrade_request(body)
        if method != "POST" or target.split("?")[0] != UPGRADE_PATH:
            return fields, answer(404, b"")
        offer = self.catalogue.get("upgrade", {})
        version = offer.get("version", "")
        try:
            with open(os.path.join(self.work, "upgrade_version"), encoding="latin-1") as f:
                version = f.read().strip()
        except OSError:
            pass
        return fields, answer(200, catalogue.upgrade_answer(offer.get("product", ""), version))

    def scripted_status(self, kind):
        """The HTTP status WORK/status gives the POSTs of this kind, or None."""
        try:
            with open(os.path.join(self.work, "status"), encoding="latin-1") as f:
                for line in f:
                    words = line.split()
                    if len(words) == 2 and words[0] == str(kind) and words[1].isdigit():
                        return int(words[1])
        except OSError:
            pass
        return None

    def held(self, name):
        try:
            with open(os.path.join(self.work, "hold"), encoding="latin-1") as f:
                return name in f.read().split()
        except OSError:
            return False

    def pace(self):
        try:
            with open(os.path.join(self.work, "pace"), encoding="latin-1") as f:
                return max(int(f.read().strip() or 0), 0) / 1000.0
        except (OSError, ValueError):
            return 0

    def send_paced(self, conn, name, target, response, pause):
        try:
            for at in range(0, len(response), PIECE):
                conn.sendall(response[at:at + PIECE])
                if at + PIECE < len(response):
                    time.sleep(pause)
        except OSError:
            with log_lock, open(os.path.join(self.work, "closed.log"), "a") as f:
                f.write("%s %s\n" % (name, target))
            raise

    def take_fault(self, name):
        with fault_lock:
            for fault in (os.path.join(self.work, "fault." + name), os.path.join(self.work, "fault")):
                if os.path.exists(fault):
                    script = peer.script(fault)
                    os.remove(fault)
                    return script
            return None

    def serve(self, conn, name, tls):
        try:
            if tls:
                conn = self.context.wrap_socket(conn, server_side=True)
            request = peer.read_request(conn, FIRST_BYTE_LIMIT)
            if not request:
                return
            method, target, headers, body = parse(request)
            if name.startswith("upgrade"):
                kind, (fields, response) = -1, self.upgrade_reply(method, target, body)
            else:
                kind, fields, response = self.reply_to(method, target, body)
            fields = {k: v.hex() if isinstance(v, bytes) else v for k, v in fields.items()}
            record = {"port": name, "tls": tls, "method": method, "path": target, "headers": headers, "kind": kind,
                      "fields": fields, "body": body.hex()}
            with log_lock, open(os.path.join(self.work, "requests.log"), "a") as f:
                f.write(json.dumps(record) + "\n")
            conn.settimeout(None)
            deadline = time.monotonic() + HOLD_LIMIT
            while self.held(name) and time.monotonic() < deadline:
                time.sleep(0.05)
            status = self.scripted_status(kind) if method == "POST" and kind >= 0 else None
            if status is not None:
                response = answer(status, b"")
            fault = self.take_fault(name)
            pause = self.pace() if name.startswith("text") and method == "GET" else 0
            if fault:
                peer.play(conn, *fault)
            elif pause:
                self.send_paced(conn, name, target, response, pause)
            else:
                conn.sendall(response)
        except OSError:  # a refused handshake, a time-out or a client gone away
            pass
        finally:
            conn.close()

    def run(self):
        listeners = {name: (peer.listen(), tls) for name, tls in PORTS}
        ports = {name: l.getsockname()[1] for name, (l, _) in listeners.items()}
        self.text = b"localhost:%d" % ports["text"]
        self.store = catalogue.Store(self.catalogue, "http://%s/" % self.text.decode())
        target = os.path.join(self.work, "ports.json")
        with open(target + ".tmp", "w") as f:
            json.dump(ports, f)
        os.rename(target + ".tmp", target)
        for name, (listener, tls) in listeners.items():
            threading.Thread(target=self.accept, args=(listener, name, tls), daemon=True).start()
        threading.Event().wait()

    def accept(self, listener, name, tls):
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=self.serve, args=(conn, name, tls), daemon=True).start()


if __name__ == "__main__":
    Server(*sys.argv[1:5]).run()
