#!/usr/bin/env python3
"""A TLS server for the tests: answers every request with a 2-byte body and
appends what it received to a file; with "silent" it answers nothing for 20 seconds.
Usage: tls_server.py CERT KEY PORTFILE REQUESTFILE [silent]"""
import socket
import ssl
import time
import sys

cert, key, port_file, request_file = sys.argv[1:5]
silent = sys.argv[5:6] == ["silent"]
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open(port_file + ".tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
import os
os.rename(port_file + ".tmp", port_file)
while True:
    raw, _ = listener.accept()
    try:
        conn = context.wrap_socket(raw, server_side=True)
    except (ssl.SSLError, OSError):
        raw.close()
        continue
    data = b""
    try:
        conn.settimeout(5)
        while b"\r\n\r\n" not in data:
            piece = conn.recv(4096)
            if not piece:
                break
            data += piece
        with open(request_file, "ab") as f:
            f.write(data)
        if silent:
            time.sleep(20)
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
    except (ssl.SSLError, OSError):
        pass
    finally:
        conn.close()
