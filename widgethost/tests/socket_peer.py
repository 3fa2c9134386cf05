#!/usr/bin/env python3
"""The loopback TCP and UDP peer of the socket tests.
Listens on 127.0.0.1 for TCP connections and datagrams on one port number, and
has a second UDP port to send from. PORTFILE gets "PORT SECOND" once both take
traffic. SCRIPT holds actions, one a line, read afresh for each TCP connection
(lines beginning "tcp ") and for each datagram to the main port (lines
beginning "udp "):
  tcp send TEXT       send the bytes of TEXT ("\\0" stands for a zero byte)
  tcp repeat N TEXT   send TEXT N times in one write
  tcp wait MS         pause
  tcp read N [C MS]   read N bytes (C at a time, MS between reads), recorded
  tcp echo N          read N bytes, recorded, and send them back
  tcp drain           read until the client closes, recorded, then "eof"
                      ("timeout" when it does not within 15 s)
  tcp close           close the connection (the end of the actions does too)
  udp send TEXT       answer the datagram's sender from the main port
  udp send2 TEXT      answer it from the second port
  udp wait MS         pause
RECORD gets a line per event: "tcp connect", "tcp read:BYTES", "tcp eof",
"udp:BYTES" for each datagram to the main port.
Usage: socket_peer.py PORTFILE RECORD SCRIPT"""
import os
import socket
import sys
import threading
import time

port_file, record_file, script_file = sys.argv[1:4]
record_lock = threading.Lock()
LIMIT = 15


def record(line):
    with record_lock, open(record_file, "ab") as f:
        f.write(line + b"\n")


def actions(kind):
    with open(script_file, "rb") as f:
        lines = f.read().split(b"\n")
    prefix = kind + b" "
    return [line[len(prefix):] for line in lines if line.startswith(prefix)]


def read_exactly(conn, count, chunk, pause):
    """The bytes read and whether the client closed the connection (its end or a reset)."""
    data = b""
    conn.settimeout(LIMIT)
    try:
        while len(data) < count:
            piece = conn.recv(min(chunk, count - len(data)))
            if not piece:
                return data, True
            data += piece
            if pause:
                time.sleep(pause)
    except socket.timeout:
        return data, False
    except OSError:  # reset: the client closed with bytes of ours unread
        return data, True
    return data, False


def serve_tcp(conn):
    record(b"tcp connect")
    try:
        for action in actions(b"tcp"):
            verb, _, rest = action.partition(b" ")
            if verb == b"send":
                conn.sendall(rest.replace(b"\\0", b"\0"))
            elif verb == b"repeat":
                times, _, text = rest.partition(b" ")
                conn.sendall(text * int(times))
            elif verb == b"wait":
                time.sleep(int(rest) / 1000.0)
            elif verb == b"read":
                args = [int(a) for a in rest.split()]
                count = args[0]
                chunk = args[1] if len(args) > 1 else count
                pause = args[2] / 1000.0 if len(args) > 2 else 0
                record(b"tcp read:" + read_exactly(conn, count, chunk, pause)[0])
            elif verb == b"echo":
                data = read_exactly(conn, int(rest), int(rest), 0)[0]
                record(b"tcp read:" + data)
                conn.sendall(data)
            elif verb == b"drain":
                data, closed = read_exactly(conn, 1 << 24, 65536, 0)
                record(b"tcp read:" + data)
                record(b"tcp eof" if closed else b"tcp timeout")
            elif verb == b"close":
                break
    except OSError:
        pass
    finally:
        conn.close()


def serve_udp(main, second):
    while True:
        data, sender = main.recvfrom(65536)
        record(b"udp:" + data)
        for action in actions(b"udp"):
            verb, _, rest = action.partition(b" ")
            if verb == b"send":
                main.sendto(rest, sender)
            elif verb == b"send2":
                second.sendto(rest, sender)
            elif verb == b"wait":
                time.sleep(int(rest) / 1000.0)


listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(4)
port = listener.getsockname()[1]
main = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
main.bind(("127.0.0.1", port))
second = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
second.bind(("127.0.0.1", 0))
threading.Thread(target=serve_udp, args=(main, second), daemon=True).start()
with open(port_file + ".tmp", "w") as f:
    f.write("%d %d" % (port, second.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)

while True:
    conn, _ = listener.accept()
    serve_tcp(conn)
