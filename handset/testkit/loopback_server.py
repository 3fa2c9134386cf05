#!/usr/bin/env python3
"""The loopback HTTP peer of the tests, plain or over TLS.
For each connection: appends the request's bytes (its header block and the
body its Content-Length names; without one, a POST's body is whatever comes
until the client falls quiet for a moment) to REQUESTS, then plays the script
as it is when the request has come: each piece sent, then the pause; then
closes the connection. SCRIPT holds the pause in milliseconds on its first
line, then the pieces, each as its length in decimal, a newline and its bytes.
The listening port is written to PORTFILE once the server takes connections.
One connection at a time, or each on a thread of its own with --concurrent
(each request is still appended whole). Importable: the store's server builds
on its request reader and player.
Usage: loopback_server.py [--concurrent] PORTFILE REQUESTS SCRIPT [CERT KEY]"""
import os
import socket
import sys
import threading
import time

record_lock = threading.Lock()
QUIET = 0.3


def script(script_file):
    with open(script_file, "rb") as f:
        data = f.read()
    at = data.index(b"\n")
    pause, pieces, at = int(data[:at]) / 1000.0, [], at + 1
    while at < len(data):
        line = data.index(b"\n", at)
        size = int(data[at:line])
        pieces.append(data[line + 1:line + 1 + size])
        at = line + 1 + size
    return pause, pieces


def read_request(conn, first_byte_limit=5):
    """The request's bytes (empty when none came): its first byte within first_byte_limit seconds, the rest
    within 5 seconds of it."""
    data = b""
    deadline = time.monotonic() + first_byte_limit
    while time.monotonic() < deadline:
        wait = deadline - time.monotonic()
        end = data.find(b"\r\n\r\n")
        if end >= 0:
            # The header's name in any case (the store writes "Content-length").
            length, at = 0, data.lower().find(b"content-length: ", 0, end)
            if at >= 0:
                length = int(data[at + 16:data.index(b"\r\n", at)])
            elif data.startswith(b"POST "):
                length = None
            if length is not None and len(data) >= end + 4 + length:
                break
            if length is None:
                wait = min(wait, QUIET)
        conn.settimeout(max(wait, 0.01))
        try:
            piece = conn.recv(4096)
        except socket.timeout:
            break
        if not piece:
            break
        if not data:
            deadline = time.monotonic() + 5
        data += piece
    return data


def serve(conn, context, request_file, script_file):
    try:
        if context:
            conn = context.wrap_socket(conn, server_side=True)
        request = read_request(conn)
        # Written before the answer goes out: once the client has it, the test sees the request.
        with record_lock, open(request_file, "ab") as f:
            f.write(request)
        conn.settimeout(None)
        pause, pieces = script(script_file)
        play(conn, pause, pieces)
    except OSError:  # a refused handshake, a time-out or a client gone away (ssl.SSLError is one)
        pass
    finally:
        conn.close()


def play(conn, pause, pieces):
    """Each piece sent, then the pause."""
    for piece in pieces:
        if piece:
            conn.sendall(piece)
        time.sleep(pause)


def tls_context(cert, key):
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def listen(port_file=None):
    """A loopback listener; its port written to port_file (whole) when one is named."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    if port_file:
        with open(port_file + ".tmp", "w") as f:
            f.write(str(listener.getsockname()[1]))
        os.rename(port_file + ".tmp", port_file)
    return listener


def main(args):
    concurrent = "--concurrent" in args
    if concurrent:
        args.remove("--concurrent")
    port_file, request_file, script_file = args[0:3]
    tls = args[3:5]
    context = tls_context(*tls) if tls else None
    listener = listen(port_file)
    while True:
        conn, _ = listener.accept()
        if concurrent:
            threading.Thread(target=serve, args=(conn, context, request_file, script_file), daemon=True).start()
        else:
            serve(conn, context, request_file, script_file)


if __name__ == "__main__":
    main(sys.argv[1:])
