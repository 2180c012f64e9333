#!/usr/bin/env python3
"""Hostile load against a running harbovale-server: what one client can make it hold.

    hostile_load.py SERVER_BINARY [--quick]

Starts the server on a free loopback port with a fresh data folder and tries, one after the
other: a huge chunked body, a huge body with its length announced, one huge header line, a
great many headers, slow connections that trickle a byte every few seconds, and a crowd of
idle connections. For each it prints the answer, the server's memory growth (resident set,
peak and after) and how long a fresh client waits for /ip_release.json meanwhile.
"""
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time

MB = 1024 * 1024


def rss_kb(pid, key="VmRSS"):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def status_of(data):
    m = re.match(rb"HTTP/1\.[01] (\d{3})", data)
    return int(m.group(1)) if m else None


def fresh_client_wait(port, limit, source="127.0.0.1"):
    """How a new connection from source fares: "STATUS in SECONDS" ("none" when never answered)."""
    t0 = time.monotonic()
    try:
        s = socket.socket()
        s.settimeout(limit)
        s.bind((source, 0))
        s.connect(("127.0.0.1", port))
        s.sendall(b"GET /ip_release.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        data = s.recv(4096)
        s.close()
        return f"{status_of(data)} in {time.monotonic() - t0:.2f} s"
    except OSError:
        return f"none in {time.monotonic() - t0:.2f} s"


def send_and_read(port, chunks, timeout=60):
    """Sends the chunks (stopping when the server answers or closes); returns (status, sent)."""
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    s.setblocking(True)
    sent = 0
    answer = b""
    try:
        for c in chunks:
            s.sendall(c)
            sent += len(c)
            s.settimeout(0)
            try:
                got = s.recv(4096)
                if got:
                    answer += got
                    break
            except BlockingIOError:
                pass
            finally:
                s.settimeout(timeout)
    except OSError:
        pass
    try:
        s.settimeout(timeout)
        while b"\r\n" not in answer:
            got = s.recv(4096)
            if not got:
                break
            answer += got
    except OSError:
        pass
    s.close()
    return status_of(answer), sent


def command_head(extra=b""):
    return (b"POST /v1.2/app/pingCheck HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + extra)


def chunked_body(total):
    piece = b"a" * MB
    yield command_head(b"Transfer-Encoding: chunked\r\n\r\n")
    for _ in range(total // MB):
        yield b"%x\r\n" % len(piece) + piece + b"\r\n"
    yield b"0\r\n\r\n"


def announced_body(total):
    yield command_head(b"Content-Length: %d\r\n\r\n" % total)
    piece = b"a" * MB
    for _ in range(total // MB):
        yield piece


def long_header(total):
    yield command_head(b"X-Long: ")
    piece = b"a" * MB
    for _ in range(total // MB):
        yield piece
    yield b"\r\nContent-Length: 2\r\n\r\n{}"


def many_headers(count):
    yield command_head()
    block = b"".join(b"X-%d: 1\r\n" % i for i in range(10000))
    for _ in range(count // 10000):
        yield block
    yield b"Content-Length: 2\r\n\r\n{}"


class Server:
    def __init__(self, binary):
        self.dir = tempfile.TemporaryDirectory(prefix="hv-hostile-")
        self.proc = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--data", self.dir.name],
                                     stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        self.port = int(line.rsplit(":", 1)[1])

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        self.dir.cleanup()


def measure(binary, name, run):
    srv = Server(binary)
    pid = srv.proc.pid
    before = rss_kb(pid)
    t0 = time.monotonic()
    detail = run(srv.port)
    took = time.monotonic() - t0
    peak, after = rss_kb(pid, "VmHWM"), rss_kb(pid)
    alive = srv.proc.poll() is None
    srv.close()
    print(f"{name:<34} {detail}\n                                   peak +{(peak - before) / 1024:7.1f} MB  after +{(after - before) / 1024:7.1f} MB"
          f"  {took:6.1f} s{'' if alive else '  SERVER DIED'}", flush=True)


def one(gen):
    def run(port):
        status, sent = send_and_read(port, gen)
        return f"answer {status}, {sent / MB:.0f} MB sent first"
    return run


def parallel(n, make):
    def run(port):
        out = [None] * n

        def go(i):
            out[i] = send_and_read(port, make())
        ts = [threading.Thread(target=go, args=(i,)) for i in range(n)]
        for t in ts:
            t.start()
        for t in ts:
            t.join()
        codes = sorted({str(o[0]) for o in out})
        return f"{n} at once: answers {','.join(codes)}, {sum(o[1] for o in out) / MB:.0f} MB sent"
    return run


def crowd(n, trickle, hold, limit, spread=False, linger=8):
    """n connections that send a request line and then one header byte every `trickle` seconds
    (0: nothing more), all from 127.0.0.1 (one attacker) or, spread, from as many loopback
    addresses (many). A fresh client's wait is measured while they hang on, from the attacker's
    address and from another one; then how many of them the server still keeps open."""
    def run(port):
        socks = []
        refused = 0
        for i in range(n):
            try:
                s = socket.socket()
                s.settimeout(2)
                s.bind((f"127.0.{10 + i // 250}.{1 + i % 250}" if spread else "127.0.0.1", 0))
                s.connect(("127.0.0.1", port))
                s.sendall(b"POST /v1.2/app/pingCheck HTTP/1.1\r\n")
                socks.append(s)
            except OSError:
                refused += 1
        stop = threading.Event()

        def drip():
            while not stop.wait(trickle):
                for s in socks:
                    try:
                        s.send(b"X")
                    except OSError:
                        pass
        if trickle:
            threading.Thread(target=drip, daemon=True).start()
        time.sleep(hold)
        wait = fresh_client_wait(port, limit)
        wait2 = fresh_client_wait(port, limit, "127.0.0.2")
        time.sleep(linger)
        stop.set()
        open_left = answered = 0
        for s in socks:
            try:
                s.settimeout(0)
                data = s.recv(4096)
                if data:
                    answered += 1
            except BlockingIOError:
                open_left += 1
            except OSError:
                pass
            s.close()
        return (f"{n} conns: fresh client {wait}, other address {wait2};"
                f" after {hold + linger} s {open_left} open, {answered} answered, {refused} refused")
    return run


def main():
    binary = sys.argv[1]
    quick = "--quick" in sys.argv
    big = 64 * MB if quick else 200 * MB
    print(f"hostile load against {binary}")
    measure(binary, f"chunked body {big // MB} MB", one(chunked_body(big)))
    measure(binary, f"8 chunked bodies of {big // MB // 2} MB", parallel(8, lambda: chunked_body(big // 2)))
    measure(binary, f"announced body {big // 2 // MB} MB", one(announced_body(big // 2)))
    measure(binary, f"header line {big // 2 // MB} MB", one(long_header(big // 2)))
    measure(binary, "1,000,000 headers", one(many_headers(1000000)))
    measure(binary, "130 slow connections (byte/3 s)", crowd(130, 3, 4, 45))
    measure(binary, "130 slow, 130 addresses", crowd(130, 3, 4, 45, spread=True))
    measure(binary, "1,000 idle connections", crowd(1000, 0, 2, 45))
    measure(binary, "1,000 idle, 1,000 addresses", crowd(1000, 0, 2, 45, spread=True))
    measure(binary, "fresh client, no load", lambda p: f"{fresh_client_wait(p, 10)}")


if __name__ == "__main__":
    main()
