#!/usr/bin/env python3
"""An HTTP/1.1 server on loopback that records every request and answers what
the request's query string asks for, so that a test can see exactly what its
client sent.

Every request is appended to a JSON-lines log before the answer goes out:
  method, path, version (as on the request line), headers (name and value pairs in the order received),
  body (the bytes as hex), cookies (name and value pairs of the Cookie header),
  peer (the client's port, which tells connections apart).

The answer is chosen by query parameters (all optional, any order):
  status=N          status code (default 200)
  body=TEXT         body, UTF-8 bytes of TEXT
  bodyhex=HEX       body, these bytes
  setcookie=N=V     a Set-Cookie header (repeatable)
  drop=1            close the connection without any answer
  short=N           declare N bytes more than the body holds, send the body, close
  basic=USER:PASS   answer 401 unless the request carries these Basic credentials

Usage: recording_http_server.py --log FILE
The port is printed on the first line of standard output.
"""
import argparse
import base64
import json
import sys
import threading
import urllib.parse
from http.cookies import SimpleCookie
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Recorder(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log_path = None
    log_lock = threading.Lock()

    def log_message(self, format, *args):
        pass  # the JSON log is the record; keep the test output clean

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length else b""

    def record(self, body):
        cookies = []
        for header in self.headers.get_all("Cookie") or []:
            parsed = SimpleCookie()
            parsed.load(header)
            cookies.extend([name, morsel.value] for name, morsel in parsed.items())
        entry = {
            "method": self.command,
            "path": self.path,
            "version": self.request_version,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body": body.hex(),
            "cookies": cookies,
            "peer": self.client_address[1],
        }
        with self.log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def authorized(self, expected):
        given = self.headers.get("Authorization", "")
        wanted = "Basic " + base64.b64encode(expected.encode("utf-8")).decode("ascii")
        return given == wanted

    def answer(self):
        body = self.read_body()
        self.record(body)
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        if query.get("drop"):
            self.close_connection = True
            return
        status = int(query.get("status", ["200"])[0])
        payload = query.get("body", [""])[0].encode("utf-8")
        if "bodyhex" in query:
            payload = bytes.fromhex(query["bodyhex"][0])
        headers = [("Set-Cookie", c) for c in query.get("setcookie", [])]
        if "basic" in query and not self.authorized(query["basic"][0]):
            status, payload = 401, b"who are you"
            headers.append(("WWW-Authenticate", 'Basic realm="test"'))
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/plain")
        missing = int(query.get("short", ["0"])[0])
        self.send_header("Content-Length", str(len(payload) + missing))
        self.end_headers()
        self.wfile.write(payload)
        if missing:
            self.wfile.flush()
            self.close_connection = True

    do_GET = answer
    do_POST = answer
    do_PUT = answer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    args = parser.parse_args()
    Recorder.log_path = args.log
    server = ThreadingHTTPServer(("127.0.0.1", 0), Recorder)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)


if __name__ == "__main__":
    main()
