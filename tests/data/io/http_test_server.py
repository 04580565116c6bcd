#!/usr/bin/env python3
"""Scripted HTTP server for the client tests, on 127.0.0.1 only. Prints "PORT1 PORT2" (two listening
ports; the second stands for another host) and serves until /quit or 120 s without requests.
/echo* answers with the exact bytes of the request as its body. Slow senders: /trickle sends a
6-byte body one byte every 0.2 s, /trickle-forever (plain) and /slow-chunks (1-byte chunks) one
byte every 0.3 s for a minute, /stall the header and then nothing for a minute.

With --ports-file PATH (the Wine suite's fixture, which starts the server before the tests) the
line "PORT1 PORT2 PID" goes to that file instead, written whole, and the server waits up to 900 s
for requests."""
import os
import socket
import sys
import threading
import time

last = [time.time()]


def read_request(conn):
    data = b""
    while b"\n\n" not in data and b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return data
        data += chunk
    end = data.find(b"\n\n")
    end = end + 2 if end >= 0 else data.find(b"\r\n\r\n") + 4
    head = data[:end]
    length = 0
    for line in head.split(b"\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":", 1)[1].strip())
    while len(data) < end + length:
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    return data


def reply(conn, status, headers, body, length=True):
    out = b"HTTP/1.0 " + status + b"\r\n"
    for h in headers:
        out += h + b"\r\n"
    if length:
        out += b"Content-Length: " + str(len(body)).encode() + b"\r\n"
    conn.sendall(out + b"\r\n" + body)


def handle(conn, ports):
    try:
        request = read_request(conn)
        last[0] = time.time()
        if not request:
            return
        path = request.split(b" ")[1] if b" " in request else b"/"
        other = b"http://127.0.0.1:%d" % ports[1]
        if path.startswith(b"/echo") or path.startswith(b"/dir/echo") or path.startswith(b"/other"):
            reply(conn, b"200 OK", [b"X-Port: %d" % conn.getsockname()[1]], request)
        elif path == b"/dir/sub/relative":
            reply(conn, b"302 Found", [b"Location: ../echo-relative?x=1"], b"moved")
        elif path == b"/dir/absolute":
            reply(conn, b"301 Moved", [b"Location: /echo-absolute"], b"")
        elif path == b"/to-other":
            reply(conn, b"302 Found", [b"Location: " + other + b"/other-host"], b"")
        elif path == b"/to-other-307":
            reply(conn, b"307 Temporary Redirect", [b"Location: " + other + b"/other-host"], b"")
        elif path == b"/to-https":
            reply(conn, b"302 Found", [b"Location: https://127.0.0.1/secure"], b"")
        elif path == b"/chunked":
            body = b"5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\nTrailer: x\r\n\r\n"
            conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + body)
        elif path == b"/length":
            conn.sendall(b"HTTP/1.0 200 OK\ncontent-LENGTH: 42\nX-Mixed:  spaced value \n\n" + b"x" * 42 + b"TRAILING")
        elif path == b"/close":
            conn.sendall(b"HTTP/1.0 200 OK\r\n\r\n" + b"y" * 10000)
        elif path == b"/short":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + b"z" * 10)
        elif path == b"/slow":
            time.sleep(3)
            reply(conn, b"200 OK", [], b"late")
        elif path == b"/drip":
            conn.sendall(b"HTTP/1.0 200 OK\r\n")
            for _ in range(40):
                conn.sendall(b"X")
                time.sleep(0.1)
            conn.sendall(b": y\r\n\r\n")
        elif path == b"/trickle":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\n")
            for byte in b"abcdef":
                time.sleep(0.2)
                conn.sendall(bytes([byte]))
        elif path == b"/trickle-forever":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n")
            for _ in range(200):
                time.sleep(0.3)
                conn.sendall(b"t")
        elif path == b"/slow-chunks":
            conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
            for _ in range(200):
                time.sleep(0.3)
                conn.sendall(b"1\r\nc\r\n")
        elif path == b"/stall":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n")
            time.sleep(60)
        elif path == b"/noheader":
            pass
        elif path == b"/badline":
            conn.sendall(b"HTTP/1.0 200 OK\r\nno colon here\r\n\r\n")
        elif path == b"/nostatus":
            conn.sendall(b"garbage\r\n\r\n")
        elif path == b"/hugeheader":
            conn.sendall(b"HTTP/1.0 200 OK\r\n" + b"X-A: b\r\n" * 500 + b"\r\n")
        elif path == b"/longline":
            conn.sendall(b"HTTP/1.0 200 OK\r\nX-A: " + b"b" * 20000 + b"\r\n\r\n")
        elif path == b"/big":
            reply(conn, b"200 OK", [], b"q" * 100000)
        elif path == b"/missing":
            reply(conn, b"404 Not Found", [], b"not here")
        elif path == b"/quit":
            reply(conn, b"200 OK", [], b"bye")
            sys.stdout.flush()
            os._exit(0)
        else:
            reply(conn, b"500 Unknown", [], b"")
    except OSError:
        pass
    finally:
        conn.close()


def serve(sock, ports):
    while True:
        conn, _ = sock.accept()
        threading.Thread(target=handle, args=(conn, ports), daemon=True).start()


def main():
    socks = []
    for _ in range(2):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", 0))
        s.listen(16)
        socks.append(s)
    ports = [s.getsockname()[1] for s in socks]
    for s in socks:
        threading.Thread(target=serve, args=(s, ports), daemon=True).start()
    idle = 120
    if len(sys.argv) > 2 and sys.argv[1] == "--ports-file":
        idle = 900
        partial = sys.argv[2] + ".part"
        with open(partial, "w") as f:
            f.write("%d %d %d\n" % (ports[0], ports[1], os.getpid()))
        os.replace(partial, sys.argv[2])
    else:
        print("%d %d" % tuple(ports), flush=True)
    while time.time() - last[0] < idle:
        time.sleep(0.5)


if __name__ == "__main__":
    main()
