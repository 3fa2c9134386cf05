#!/usr/bin/env python3
"""A slow media-object server for the downloader's end-to-end tests.
Connection n follows line n of PLAN (the last line for every later one),
read when its request has come: "UPTO BEFORE CHUNK HOLD" sends the answer's
header (206 with Content-Range for "Range: bytes=S-E", else 200 with the whole
length), waits BEFORE ms, sends the body from where the request starts up to
UPTO per cent of FILE in steps of one per cent with CHUNK ms after each, waits
HOLD ms and closes. Each request's Range (or "-") is appended to LOG; the port
is written to PORTFILE once it takes connections. With CERT and KEY it speaks
TLS with that certificate.
Usage: mo_server.py PORTFILE LOG FILE PLAN [CERT KEY]"""
import os
import re
import socket
import sys
import time

port_file, log_file, object_file, plan_file = sys.argv[1:5]
tls = sys.argv[5:7]
context = None
if tls:
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(tls[0], tls[1])
with open(object_file, "rb") as f:
    body = f.read()
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open(port_file + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
served = 0
while True:
    conn, _ = listener.accept()
    try:
        conn.settimeout(5)
        if context:
            conn = context.wrap_socket(conn, server_side=True)
        request = b""
        while b"\r\n\r\n" not in request:
            piece = conn.recv(4096)
            if not piece:
                break
            request += piece
        match = re.search(rb"\r\nRange: bytes=(\d+)-(\d+)\r\n", request)
        with open(log_file, "a") as f:
            f.write((match.group(0)[2:-2].decode() if match else "-") + "\n")
        with open(plan_file) as f:
            plan = [line.split() for line in f if line.strip()]
        upto, before, chunk, hold = (int(x) for x in plan[min(served, len(plan) - 1)])
        served += 1
        if match:
            start, end = int(match.group(1)), int(match.group(2))
            conn.sendall(b"HTTP/1.1 206 Partial Content\r\nContent-Length: %d\r\n"
                         b"Content-Range: bytes %d-%d/%d\r\n\r\n" % (end - start + 1, start, end, len(body)))
        else:
            start = 0
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body))
        time.sleep(before / 1000.0)
        step = max(len(body) // 100, 1)
        stop = len(body) * upto // 100
        at = start
        while at < stop:
            conn.sendall(body[at:min(at + step, stop)])
            at = min(at + step, stop)
            time.sleep(chunk / 1000.0)
        time.sleep(hold / 1000.0)
    except OSError:  # a refused handshake or a client gone away (ssl.SSLError is one)
        pass
    finally:
        conn.close()
