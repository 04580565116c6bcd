#!/usr/bin/env python3
"""Update server for the update protocol tests, on 127.0.0.1 only. Prints its port (or, with
--ports-file PATH, writes "PORT PID" to PATH for the Wine suite's fixture) and serves until /quit
or an idle time-out.

Paths: /dir/?op=getindex (the index), /dir/?op=getupdate&updatename=NAME (the packages below),
/rN/... (N redirects, then the /dir reply), /missing/... (404), /notxml/... (no XML),
/huge/?op=getindex (2 MiB), /stall/... (never answered), /trickle/... (a byte every 0.1 s), /log (the request heads received since the
last /log).

/pkg/?op=getindex is a signed index of the archive fixtures' update packages (package-update.dat,
package-addon.dat, with their sizes and SHA-256); /slowpkg/ serves the same with every reply 0.6 s
late, /pkgtampered/ with the index changed after signing. POST /submitnoteprog.php records the
uninstall note's form; /notes gives the recorded fields as "name=value" lines, values decoded;
/notedelay?S makes the note page answer S seconds late.
/local/ serves ZP_UPDATE_INDEX_DIR/index.xml, signed, and the packages NAME.dat of that folder;
/localtampered/ the same index changed after signing; /localmode?tampered makes /local/ serve that
one too, until /localmode?signed.

The index is signed with an RSA key made at start by the openssl command (/publickey gives its
public key as base64 DER); /tampered/ serves an index changed after signing, /unsigned/ none,
/otherkey/ one signed by another key (/otherpublickey gives that key's public
key). The package digests come from hashlib."""
import base64
import hashlib
import os
import random
import subprocess
import tempfile
import urllib.parse
import socket
import sys
import threading
import time

last = [time.time()]
heads = []
lock = threading.Lock()

PACKAGES = {
    b"pack%20one": (b"PACK", None),
    b"new": (b"NEW!", None),
    b"short": (b"ab", 4),
    b"long": (b"abcdefgh", None),
    b"evil": (b"EVIL", None),
}


def sha(data):
    return hashlib.sha256(data).hexdigest()


INDEX = ("""<?xml version="1.0" encoding="utf-8"?>
<updates>
  <update time="2026-01-01 10:00:00" name="Old" filename="old.dat" size="4"/>
  <UPDATE time="2026-06-01 10:00:00" name="New" filename="new.dat" size="4" sha256="%s">Fixes</UPDATE>
  <other time="2026-07-01 10:00:00" name="Ignored" filename="x.dat" size="1"/>
  <update time="2026-02-02 02:02:02" package="1" name="Installed pack" filename="a.dat" size="4"/>
  <update time="2026-03-03 03:03:03" package="256" name="Pack one" filename="pack one.dat" size="4" sha256="%s"/>
</updates>
""" % (sha(b"NEW!"), sha(b"PACK"))).encode()

KEYS = tempfile.mkdtemp(prefix="zp-update-keys-")


def make_key(name):
    path = os.path.join(KEYS, name)
    subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", path],
                   check=True, capture_output=True)
    return path


def sign(key, data):
    return subprocess.run(["openssl", "dgst", "-sha256", "-sign", key], input=data, check=True,
                          capture_output=True).stdout


KEY = make_key("publisher.pem")
OTHER_KEY = make_key("other.pem")
PUBLIC = base64.b64encode(subprocess.run(["openssl", "pkey", "-in", KEY, "-pubout", "-outform", "DER"], check=True,
                                         capture_output=True).stdout)
OTHER_PUBLIC = base64.b64encode(subprocess.run(["openssl", "pkey", "-in", OTHER_KEY, "-pubout", "-outform", "DER"],
                                               check=True, capture_output=True).stdout)
SIGNATURE = sign(KEY, INDEX)
SIGNATURES = {b"/dir/": SIGNATURE, b"/tampered/": SIGNATURE, b"/otherkey/": sign(OTHER_KEY, INDEX),
              b"/huge/": SIGNATURE, b"/notxml/": sign(KEY, b"this is not a document")}


# The downloader's mirrors: /mirror/NAME/ with NAME fast, slow (answers after 0.8 s), zero (size 0),
# notxml, stall (never answers), flaky (each chunk's first 3 replies carry a wrong digest), evilname (names another file),
# gated (as fast, but after /mirror-arm?K the request for chunk K is held until /mirror-release),
# bigger (claims a size 1000 bytes beyond the file's), stallchunk (holds every chunk request
# without a byte), tricklechunk (sends a chunk's reply one byte every 0.1 s).
# /mirror-held waits until that request has come (its reply: "held", or "none" after 20 s).
# /mirror-log gives "kind start" lines of the chunk, hash and fix requests since the last call;
# /mirror-raw the whole file, /mirror-digests its MD5 and SHA-256.
MIRROR_FILE = random.Random(5).randbytes(5 * 524288 + 123)
mirror_log = []
flaky = {}
gate = {"start": -1, "held": threading.Event(), "open": threading.Event()}


def md5(data):
    return hashlib.md5(data).hexdigest()


def answer_mirror(conn, name, query):
    fields = {k: v[0] for k, v in urllib.parse.parse_qs(query.decode()).items()}
    # The second name reaches the mirror whole only when the client encodes the query's values.
    if fields.get("filename") not in ("setup-full.exe", "setup-full.dat", "setup full&op=x.exe"):
        reply(conn, b"404 Not Found", [], b"")
        return
    if name == "stall":
        time.sleep(10)
        return
    if name == "bigger" and "start" not in fields:
        # Another file than the definition's: it claims a different size.
        body = '<file size="%d" filename="setup-full.exe"/>' % (len(MIRROR_FILE) + 1000)
        reply(conn, b"200 OK", [], body.encode())
        return
    if "start" not in fields:
        if name == "slow":
            time.sleep(0.8)
        size = 0 if name == "zero" else len(MIRROR_FILE)
        stored = "../../evil.exe" if name == "evilname" else "setup-full.exe"
        body = b"not xml" if name == "notxml" else (
            '<file size="%d" filename="%s" md5="%s"/>' % (size, stored, md5(MIRROR_FILE).upper())).encode()
        reply(conn, b"200 OK", [], body)
        return
    start, size = int(fields["start"]), int(fields["size"])
    data = MIRROR_FILE[start:start + size]
    kind = "hash" if fields.get("cmd") == "gethash" else "fix" if "xxx" in fields else "chunk"
    with lock:
        mirror_log.append("%s %d" % (kind, start))
    if kind == "hash":
        reply(conn, b"200 OK", [], md5(data).encode() + b"\n")
        return
    if name == "stallchunk" and kind == "chunk":
        # Answers the information, then holds every chunk without a byte.
        time.sleep(10)
        return
    if name == "tricklechunk" and kind == "chunk":
        # A chunk's reply one byte every 0.1 s: every byte comes before any time-out ends.
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % (len(data) + 32))
        for byte in (data + md5(data).encode())[:200]:
            time.sleep(0.1)
            conn.sendall(bytes([byte]))
        return
    if name == "gated" and kind == "chunk" and start == gate["start"]:
        gate["start"] = -1
        gate["held"].set()
        gate["open"].wait(20)
    digest = md5(data)
    if name == "flaky":
        with lock:
            flaky[start] = flaky.get(start, 0) + 1
            if flaky[start] <= 3:
                digest = md5(data + b"x")
    reply(conn, b"200 OK", [], data + digest.encode())


def read_head(conn):
    data = b""
    # The client ends its lines with a line feed alone; a carriage return is kept as sent.
    while b"\n\n" not in data and b"\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    end = data.find(b"\n\n")
    skip = 2
    if end < 0:
        end = data.find(b"\n\r\n")
        skip = 3
    if end < 0:
        return data, b""
    return data[:end], data[end + skip:]


def reply(conn, status, headers, body, length=None):
    out = b"HTTP/1.0 " + status + b"\r\n"
    for h in headers:
        out += h + b"\r\n"
    out += b"Content-Length: %d\r\n" % (len(body) if length is None else length)
    conn.sendall(out + b"\r\n" + body)


def package_index():
    folder = os.environ.get("ZP_SETUP_ARCHIVES", ".")
    entries = []
    for name, time_text, kind, text in (("package-update", "2026-06-01 10:00:00", "0", "Changes the readme"),
                                        ("package-addon", "2026-03-03 03:03:03", "1", "Adds a file")):
        path = os.path.join(folder, name + ".dat")
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        entries.append('  <update time="%s" package="%s" name="%s" filename="%s.dat" size="%d" sha256="%s">%s</update>'
                       % (time_text, kind, name, name, len(data), sha(data), text))
    return ('<?xml version="1.0" encoding="utf-8"?>\n<updates>\n%s\n</updates>\n' % "\n".join(entries)).encode()


def answer_packages(conn, base, query):
    if base == b"/slowpkg/":
        time.sleep(0.6)
    index = package_index()
    if query == b"op=getindex":
        reply(conn, b"200 OK", [b"Content-Type: text/xml"],
              index.replace(b"Adds a file", b"Adds two files") if base == b"/pkgtampered/" else index)
    elif query == b"op=getindexsignature":
        reply(conn, b"200 OK", [], sign(KEY, index))
    else:
        answer(conn, b"/pkg/?" + query)


def record_note(conn, head, body):
    length = 0
    for line in head.split(b"\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":", 1)[1])
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    time.sleep(note_delay[0])
    with lock:
        notes.append(body)
    reply(conn, b"200 OK", [], b"")


notes = []
note_delay = [0.0]


local_tampered = [False]


def answer_local(conn, base, query):
    folder = os.environ.get("ZP_UPDATE_INDEX_DIR", ".")
    with open(os.path.join(folder, "index.xml"), "rb") as f:
        index = f.read()
    if query == b"op=getindex":
        tampered = base == b"/localtampered/" or local_tampered[0]
        reply(conn, b"200 OK", [b"Content-Type: text/xml"],
              index.replace(b"</updates>", b"<update/></updates>") if tampered else index)
    elif query == b"op=getindexsignature":
        reply(conn, b"200 OK", [], sign(KEY, index))
    elif query.startswith(b"op=getupdate&updatename="):
        name = os.path.basename(urllib.parse.unquote(query[len(b"op=getupdate&updatename="):].decode()))
        path = os.path.join(folder, name + ".dat")
        if os.path.isfile(path):
            with open(path, "rb") as f:
                reply(conn, b"200 OK", [], f.read())
        else:
            reply(conn, b"404 Not Found", [], b"")
    else:
        reply(conn, b"500 Unknown", [], b"")


def answer(conn, path):
    base, _, query = path.partition(b"?")
    if base in (b"/local/", b"/localtampered/"):
        answer_local(conn, base, query)
        return
    if base in (b"/slowpkg/", b"/pkgtampered/"):
        answer_packages(conn, base, query)
        return
    if base == b"/stall/":
        # Accepted, never answered: only the client's time-out ends the request.
        time.sleep(10)
        return
    if base == b"/trickle/":
        # A header, then a byte every 0.1 s for 20 s: no time-out ever ends the wait for one.
        conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n")
        for _ in range(200):
            time.sleep(0.1)
            conn.sendall(b"<")
        return
    if base == b"/pkg/" and query in (b"op=getindex", b"op=getindexsignature"):
        answer_packages(conn, base, query)
        return
    if base.startswith(b"/r") and base[2:-1].isdigit():
        n = int(base[2:-1])
        target = b"/dir/" if n <= 1 else b"/r%d/" % (n - 1)
        reply(conn, b"302 Found", [b"Location: " + target + b"?" + query], b"")
    elif query == b"op=getindexsignature" and base in SIGNATURES:
        reply(conn, b"200 OK", [], SIGNATURES[base])
    elif base == b"/pkg/" and query.startswith(b"op=getupdate&updatename="):
        # The archive fixtures' update packages.
        name = urllib.parse.unquote(query[len(b"op=getupdate&updatename="):].decode())
        path = os.path.join(os.environ.get("ZP_SETUP_ARCHIVES", "."), os.path.basename(name) + ".dat")
        if os.path.isfile(path):
            with open(path, "rb") as f:
                reply(conn, b"200 OK", [], f.read())
        else:
            reply(conn, b"404 Not Found", [], b"")
    elif base == b"/missing/":
        reply(conn, b"404 Not Found", [], b"not here")
    elif base == b"/notxml/":
        reply(conn, b"200 OK", [], b"this is not a document")
    elif base == b"/huge/":
        reply(conn, b"200 OK", [], b"<a>" + b" " * (2 << 20) + b"</a>")
    elif base in (b"/dir/", b"/otherkey/", b"/unsigned/") and query == b"op=getindex":
        reply(conn, b"200 OK", [b"Content-Type: text/xml"], INDEX)
    elif base == b"/tampered/" and query == b"op=getindex":
        reply(conn, b"200 OK", [b"Content-Type: text/xml"], INDEX.replace(b"Fixes", b"Fixed"))
    elif base == b"/dir/" and query.startswith(b"op=getupdate&updatename="):
        name = query[len(b"op=getupdate&updatename="):]
        if name in PACKAGES:
            body, length = PACKAGES[name]
            reply(conn, b"200 OK", [], body, length)
        else:
            reply(conn, b"404 Not Found", [], b"")
    else:
        reply(conn, b"500 Unknown", [], b"")


def handle(conn):
    try:
        head, rest = read_head(conn)
        last[0] = time.time()
        if not head:
            return
        path = head.split(b" ")[1] if b" " in head else b"/"
        if path.startswith(b"/mirror/"):
            base, _, query = path.partition(b"?")
            answer_mirror(conn, base.split(b"/")[2].decode(), query)
        elif path == b"/mirror-log":
            with lock:
                body = "\n".join(mirror_log).encode()
                mirror_log.clear()
            reply(conn, b"200 OK", [], body)
        elif path.startswith(b"/mirror-arm?"):
            gate["held"].clear()
            gate["open"].clear()
            gate["start"] = int(path.split(b"?", 1)[1]) * 65536
            reply(conn, b"200 OK", [], b"")
        elif path == b"/mirror-held":
            reply(conn, b"200 OK", [], b"held" if gate["held"].wait(20) else b"none")
        elif path == b"/mirror-release":
            gate["open"].set()
            reply(conn, b"200 OK", [], b"")
        elif path == b"/mirror-raw":
            reply(conn, b"200 OK", [], MIRROR_FILE)
        elif path == b"/mirror-digests":
            reply(conn, b"200 OK", [], (md5(MIRROR_FILE) + " " + sha(MIRROR_FILE)).encode())
        elif path == b"/publickey":
            reply(conn, b"200 OK", [], PUBLIC)
        elif path == b"/otherpublickey":
            reply(conn, b"200 OK", [], OTHER_PUBLIC)
        elif path in (b"/localmode?tampered", b"/localmode?signed"):
            local_tampered[0] = path.endswith(b"tampered")
            reply(conn, b"200 OK", [], b"")
        elif path == b"/log":
            with lock:
                body = b"\n--\n".join(heads)
                heads.clear()
            reply(conn, b"200 OK", [], body)
        elif path.startswith(b"/submitnoteprog.php"):
            record_note(conn, head, rest)
        elif path.startswith(b"/notedelay?"):
            note_delay[0] = float(path.split(b"?", 1)[1])
            reply(conn, b"200 OK", [], b"")
        elif path == b"/notes":
            with lock:
                lines = []
                for body in notes:
                    for k, v in urllib.parse.parse_qsl(body.decode(), keep_blank_values=True):
                        lines.append("%s=%s" % (k, v.replace("\n", "\\n")))
                notes.clear()
            reply(conn, b"200 OK", [], "\n".join(lines).encode())
        elif path == b"/quit":
            reply(conn, b"200 OK", [], b"bye")
            os._exit(0)
        else:
            with lock:
                heads.append(head)
            answer(conn, path)
    except OSError:
        pass
    finally:
        conn.close()


def main():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    port = s.getsockname()[1]
    idle = 120
    if len(sys.argv) > 2 and sys.argv[1] == "--ports-file":
        idle = 900
        partial = sys.argv[2] + ".part"
        with open(partial, "w") as f:
            f.write("%d %d\n" % (port, os.getpid()))
        os.replace(partial, sys.argv[2])
    else:
        print(port, flush=True)

    def serve():
        while True:
            conn, _ = s.accept()
            threading.Thread(target=handle, args=(conn,), daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()
    while time.time() - last[0] < idle:
        time.sleep(0.5)


if __name__ == "__main__":
    main()
