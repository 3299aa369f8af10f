#!/usr/bin/env python3
"""Loopback HTTP(S) server for the download and updater tests.

Usage: https_test_server.py <root> <log> [<cert> <key>]
Listens on 127.0.0.1 with an ephemeral port, prints the port on its first output
line and serves until killed. With a certificate and key it speaks HTTPS.

Paths:
  /body/<n>          n deterministic bytes with a length
  /nolength/<n>      the same bytes without a length (connection closes at the end)
  /gzip/<n>          the same bytes gzip-encoded
  /stall             headers with a length, one byte, then 60 s of silence
  /truncated/<n>     announces n bytes, sends half and closes
  /redirect-http     302 to a plain-http address
  /norange/<file>    a file of <root>, ignoring Range requests
  /endless/<file>    descriptions (.xml, .sig) as they are; any other file as an endless
                     body without a length (cut off at 256 MiB)
  /claim/<file>      the same, any other file announcing twice its length, then closing
  /slow/<file>       the same, any other file sending half of itself, then 60 s of silence
  /status/<code>     that status with a small error page
  /<file>            a file of <root>, honouring "Range: bytes=N-"
Every request is logged as "<path> range=<Range header or ->" to <log>.
"""
import gzip
import http.server
import os
import socketserver
import ssl
import sys
import time


def pattern(n):
    block = bytes((i * 7 + 3) & 0xFF for i in range(251))
    return (block * (n // 251 + 1))[:n]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def reply(self, code, body, headers=(), length=True):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with open(self.server.log_path, "a") as log:
            log.write("%s range=%s\n" % (self.path, self.headers.get("Range", "-")))
        parts = self.path.strip("/").split("/")
        kind, arg = parts[0], parts[1] if len(parts) > 1 else ""
        if kind == "body":
            self.reply(200, pattern(int(arg)))
        elif kind == "nolength":
            self.reply(200, pattern(int(arg)), length=False)
        elif kind == "gzip":
            self.reply(200, gzip.compress(pattern(int(arg))), [("Content-Encoding", "gzip")])
        elif kind == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"x")
            self.wfile.flush()
            time.sleep(60)
        elif kind == "truncated":
            n = int(arg)
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            self.wfile.write(pattern(n // 2))
            self.close_connection = True
        elif kind == "redirect-http":
            self.reply(302, b"", [("Location", "http://127.0.0.1:9/x")])
        elif kind == "status":
            self.reply(int(arg), b"<html>error page</html>")
        elif kind in ("endless", "claim", "slow") and not arg.endswith((".xml", ".sig")):
            self.misbehave(kind, arg)
        else:
            ignore_range = kind == "norange"
            if kind in ("endless", "claim", "slow"):
                kind = arg
            name = arg if ignore_range else kind
            path = os.path.join(self.server.root, os.path.basename(name))
            if not os.path.isfile(path):
                self.reply(404, b"<html>not found</html>")
                return
            with open(path, "rb") as f:
                data = f.read()
            rng = self.headers.get("Range", "")
            if rng.startswith("bytes=") and rng.endswith("-") and not ignore_range:
                start = int(rng[6:-1])
                if start < len(data):
                    self.reply(206, data[start:], [
                        ("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))])
                    return
            self.reply(200, data)

    def misbehave(self, kind, name):
        path = os.path.join(self.server.root, os.path.basename(name))
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.close_connection = True
        try:
            if kind == "endless":
                self.send_header("Connection", "close")
                self.end_headers()
                chunk = pattern(1 << 16)
                for _ in range(4096):
                    self.wfile.write(chunk)
            elif kind == "claim":
                self.send_header("Content-Length", str(2 * len(data)))
                self.end_headers()
                self.wfile.write(data)
            else:
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data[:len(data) // 2])
                self.wfile.flush()
                time.sleep(60)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    root, log_path = sys.argv[1], sys.argv[2]
    server = Server(("127.0.0.1", 0), Handler)
    server.root, server.log_path = root, log_path
    if len(sys.argv) > 4:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
