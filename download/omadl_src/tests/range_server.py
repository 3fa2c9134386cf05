#!/usr/bin/env python3
"""A media-object server that drops the first answer and honours Range after.
The first GET of FILE gets the whole object's header and 40 % of its bytes,
then the connection closes; a request with "Range: bytes=N-M" gets 206 with
Content-Range and those bytes. Each request's Range (or "-") is appended to
LOG, one a line; the port is written to PORTFILE once it takes connections.
Usage: range_server.py PORTFILE LOG FILE"""
import os
import re
import socket
import sys

port_file, log_file, object_file = sys.argv[1:4]
with open(object_file, "rb") as f:
    body = f.read()
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open(port_file + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
first = True
while True:
    conn, _ = listener.accept()
    try:
        conn.settimeout(5)
        request = b""
        while b"\r\n\r\n" not in request:
            piece = conn.recv(4096)
            if not piece:
                break
            request += piece
        match = re.search(rb"\r\nRange: bytes=(\d+)-(\d+)\r\n", request)
        with open(log_file, "a") as f:
            f.write((match.group(0)[2:-2].decode() if match else "-") + "\n")
        if match:
            start, end = int(match.group(1)), int(match.group(2))
            part = body[start:end + 1]
            conn.sendall(b"HTTP/1.1 206 Partial Content\r\nContent-Length: %d\r\n"
                         b"Content-Range: bytes %d-%d/%d\r\n\r\n" % (len(part), start, end, len(body)) + part)
        elif first:
            first = False
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body[:len(body) * 4 // 10])
        else:
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
    except OSError:
        pass
    finally:
        conn.close()
