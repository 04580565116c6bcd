#!/usr/bin/env python3
"""Loopback stand-in for the maker's preset exchange and note pages, for the preset tests.

Prints "PORT" (or writes "PORT PID" to --ports-file) and serves on 127.0.0.1 until /quit or
--idle seconds without requests. The first path component picks the behaviour of the page:
ok, plainhex, refuse (upload not accepted), 5xx, empty, truncated, oversized, bomb, blackhole, and
the slow senders trickle (the reply one byte every 0.2 s), slowchunk (as 1-byte chunks) and stall
(the header, then nothing). Like a strict server, it answers a request whose lines do not end in
CR LF with 400. /reason/submitnoteprog.php refuses every note with 403 and a reason;
/updatecheck.php answers that version 9.99 is out, one byte every 0.2 s.
POST /set with id and xml sets the document the exchange hands out for that id; /upload?id=...
returns the last upload of that id as XML text, /form the last form as "name=value" lines.
/note/submitnoteprog.php checks the hash of a note with its own multiplier."""
import datetime
import hashlib
import os
import socket
import sys
import threading
import time
import urllib.parse
import zlib

MULTIPLIER = 7919
documents = {}
uploads = {}
last_form = [b""]
last = [time.time()]


def read_request(conn):
    # Either line end is read; a bare line feed is refused afterwards.
    data = b""
    while b"\n\n" not in data and b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            return None, None, b""
        data += chunk
    end = data.find(b"\n\n")
    crlf = data.find(b"\r\n\r\n")
    strict = end < 0 or (0 <= crlf < end)
    if strict:
        head, body = data[:crlf], data[crlf + 4:]
        strict = head.count(b"\n") == head.count(b"\r\n")
    else:
        head, body = data[:end], data[end + 2:]
    if not strict:
        return b"BARE-LF", b"/", b""
    head = head.replace(b"\r", b"")
    length = 0
    for line in head.split(b"\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    method, target = head.split(b"\n")[0].split(b" ")[:2]
    return method, target, body


def reply(conn, status, body, length=None):
    if isinstance(body, str):
        body = body.encode()
    head = b"HTTP/1.0 " + status + b"\r\nContent-Type: text/plain\r\n"
    head += b"Content-Length: %d\r\n\r\n" % (len(body) if length is None else length)
    conn.sendall(head + body)


def check_text():
    return str(((datetime.datetime.now(datetime.timezone.utc).year * MULTIPLIER + 2**31) % 2**32) - 2**31)


def slow(conn, chunked):
    text = zlib.compress(b"<presets/>", 9).hex().upper().encode() * 100
    if chunked:
        conn.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
    else:
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(text))
    for byte in text[:300]:
        time.sleep(0.2)
        conn.sendall(b"1\r\n%c\r\n" % byte if chunked else bytes([byte]))


def exchange(conn, mode, form):
    ident = form.get("id", [""])[0]
    cmd = form.get("cmd", [""])[0]
    if mode == "blackhole":
        conn.settimeout(30)
        try:
            conn.recv(1)
        except OSError:
            pass
        return
    if mode in ("trickle", "slowchunk"):
        return slow(conn, mode == "slowchunk")
    if mode == "stall":
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n")
        time.sleep(60)
        return
    if mode == "5xx":
        return reply(conn, b"503 Service Unavailable", "busy")
    if mode == "empty":
        return reply(conn, b"200 OK", b"")
    if cmd == "send":
        uploads[ident] = zlib.decompress(bytes.fromhex(form.get("data", [""])[0])).decode("utf-8")
        return reply(conn, b"200 OK", "NO\n" if mode == "refuse" else "OK\r\nthanks\n")
    document = documents.get(ident, "<presets/>").encode("utf-8")
    if mode == "plainhex":
        return reply(conn, b"200 OK", document.hex())
    if mode == "truncated":
        text = zlib.compress(document, 9).hex().upper().encode()
        return reply(conn, b"200 OK", text[: len(text) // 2], length=len(text))
    if mode == "oversized":
        return reply(conn, b"200 OK", b"00" * (3 << 20))
    if mode == "bomb":
        bomb = b"<presets>" + b" " * (100 << 20) + b"<preset name=\"b\"/></presets>"
        return reply(conn, b"200 OK", zlib.compress(bomb, 9).hex().upper())
    return reply(conn, b"200 OK", zlib.compress(document, 9).hex().upper())


def handle(conn, stop):
    try:
        method, target, body = read_request(conn)
        last[0] = time.time()
        if method is None:
            return
        if method == b"BARE-LF":
            return reply(conn, b"400 Bad Request", "request lines must end in CR LF")
        url = urllib.parse.urlsplit(target.decode())
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        form = urllib.parse.parse_qs(body.decode("ascii"), keep_blank_values=True, strict_parsing=False)
        parts = url.path.strip("/").split("/")
        if url.path == "/quit":
            reply(conn, b"200 OK", "bye")
            stop.set()
        elif url.path == "/set":
            documents[form["id"][0]] = form["xml"][0]
            reply(conn, b"200 OK", "")
        elif url.path == "/upload":
            reply(conn, b"200 OK", uploads.pop(query["id"][0], "none"))
        elif url.path == "/form":
            reply(conn, b"200 OK", last_form[0])
        elif len(parts) == 2 and parts[1] == "zponlinepresetexchange.php":
            last_form[0] = "".join("%s=%s\n" % (k, v[0]) for k, v in form.items() if k != "data").encode()
            exchange(conn, parts[0], form)
        elif url.path == "/updatecheck.php":
            # The update check's answer, one byte every 0.2 s.
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\n")
            for byte in b"OK\n9.99\n":
                time.sleep(0.2)
                conn.sendall(bytes([byte]))
        elif url.path == "/reason/submitnoteprog.php":
            reply(conn, b"403 Forbidden", "Notes from this address are \x01blocked.\r\n")
        elif url.path in ("/note/submitnoteprog.php", "/submitnoteprog.php"):
            last_form[0] = "".join("%s=%s\n" % (k, v[0]) for k, v in form.items()).encode("utf-8")
            expected = hashlib.md5((check_text() + form["subject"][0] + form.get("email", [""])[0])
                                   .encode("utf-8")).hexdigest()
            required = {"email", "text", "subject", "hash"}
            attachment = {"attachementname", "attachementhex"} if "attachementhex" in form else \
                {"attachementname", "attachement"}
            ok = form.get("hash", [""])[0].lower() == expected and \
                (set(form) == required or set(form) == required | attachment)
            reply(conn, b"200 OK", "" if ok else "Bad hash <b>\x07" + "x" * 5000)
        else:
            reply(conn, b"404 Not Found", "no")
    except Exception as error:  # the tests see a broken connection
        sys.stderr.write("server: %r\n" % (error,))
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    ports_file = None
    idle = 120
    args = sys.argv[1:]
    if "--ports-file" in args:
        ports_file = args[args.index("--ports-file") + 1]
        idle = 900
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    listener.settimeout(0.5)
    port = listener.getsockname()[1]
    if ports_file:
        with open(ports_file + ".tmp", "w") as out:
            out.write("%d %d\n" % (port, os.getpid()))
        os.replace(ports_file + ".tmp", ports_file)
    else:
        print(port, flush=True)
    stop = threading.Event()
    while not stop.is_set() and time.time() - last[0] < idle:
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=handle, args=(conn, stop), daemon=True).start()
    listener.close()


if __name__ == "__main__":
    main()
