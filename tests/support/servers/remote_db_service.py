#!/usr/bin/env python3
"""A remote database service on loopback for the tests of the remote access kind.

It takes the XML request that the client posts (root <xml>, elements Alias,
Username, Password, Action, Query; Windows-1252 bytes; the query URL form-encoded
after its "$" and Latin-1 letters became decimal character references), runs the
query on a SQLite file and answers as the service does:
  CONNECT  <Answer><Error>0</Error></Answer>, or Error 3 for a wrong sign-in
  ACTIVE   <Answer><Fields>..</Fields><Data>..</Data></Answer>
  EXECSQL  a plain text: "OK <rows changed>" or "ERROR <message>"
Every request is appended to a JSON-lines log so that tests can check what was sent.

With --set-cookie TEXT every answer carries that Set-Cookie header.
With --page FILE every request is answered with that file's bytes instead (an
error page, say), still with the --status code.

Usage: remote_db_service.py --db FILE --log FILE --port-file FILE
                            [--alias A --user U --password P] [--status N] [--page FILE]
                            [--set-cookie TEXT]
"""
import argparse
import codecs
import json
import re
import sqlite3
import urllib.parse
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape

TYPE_NAMES = [
    ("INT", "ftInteger"),
    ("DATETIME", "ftDateTime"),
    ("TIMESTAMP", "ftDateTime"),
    ("DATE", "tDate"),
    ("TIME", "ftTime"),
    ("REAL", "ftFloat"),
    ("DOUB", "ftFloat"),
    ("FLOA", "ftFloat"),
    ("NUMERIC", "ftFloat"),
    ("DECIMAL", "ftCurrency"),
]


# The five bytes that Windows-1252 leaves undefined stand for the C1 control of
# the same code, both ways, as they do on Windows; Python's codec refuses them.
C1_BYTES = (0x81, 0x8D, 0x8F, 0x90, 0x9D)


def _cp1252_c1(error):
    if isinstance(error, UnicodeDecodeError):
        byte = error.object[error.start]
        return (chr(byte) if byte in C1_BYTES else "\ufffd"), error.start + 1
    char = error.object[error.start]
    return (bytes([ord(char)]) if ord(char) in C1_BYTES else b"?"), error.start + 1


codecs.register_error("cp1252_c1", _cp1252_c1)


def decode_query(encoded):
    text = urllib.parse.unquote_plus(encoded, encoding="utf-8")
    return re.sub(r"&#(\d+);", lambda m: chr(int(m.group(1))), text)


def type_name(declared):
    declared = (declared or "").upper()
    for key, name in TYPE_NAMES:
        if key in declared:
            return name
    return "ftString"


def value_text(value, kind):
    if value is None:
        return None
    if kind in ("tDate", "ftDateTime", "ftTime"):
        digits = str(value).replace("-", "")[:8]
        return digits
    return str(value)


def declared_types(conn, sql, cursor):
    """Declared column types: from the table when the query reads one table."""
    m = re.search(r"\bfrom\s+([A-Za-z_][A-Za-z0-9_]*)", sql, re.IGNORECASE)
    types = {}
    if m:
        for row in conn.execute("PRAGMA table_info(%s)" % m.group(1)):
            types[row[1].lower()] = row[2]
    return [types.get(d[0].lower(), "") for d in cursor.description]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        cfg = self.server.cfg
        entry = {"path": self.path, "headers": list(self.headers.items()),
                 "body": body.decode("cp1252", errors="cp1252_c1"), "body_hex": body.hex()}
        try:
            root = ET.fromstring(body.decode("cp1252", errors="cp1252_c1"))
            fields = {child.tag: (child.text or "") for child in root}
            query = decode_query(fields.get("Query", ""))
            entry.update(fields)
            entry["decoded_query"] = query
            answer = self.answer(fields.get("Action", ""), fields, query, cfg)
        except ET.ParseError as e:
            answer = "<Answer><Error>99</Error><Message>%s</Message></Answer>" % escape(str(e))
        except Exception as e:  # every request gets an answer and a log line
            answer = "<Answer><Error>98</Error><Message>%s</Message></Answer>" % escape(str(e))
        with open(cfg.log, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")
        data = answer.encode("cp1252", errors="cp1252_c1")
        if cfg.page:
            with open(cfg.page, "rb") as page:
                data = page.read()
        self.send_response(cfg.status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        if cfg.set_cookie:
            self.send_header("Set-Cookie", cfg.set_cookie)
        self.end_headers()
        self.wfile.write(data)

    def answer(self, action, fields, query, cfg):
        if action == "CONNECT":
            ok = (cfg.alias is None or fields.get("Alias") == cfg.alias) and \
                 (cfg.user is None or fields.get("Username") == cfg.user) and \
                 (cfg.password is None or fields.get("Password") == cfg.password)
            return "<Answer><Error>%d</Error></Answer>" % (0 if ok else 3)
        conn = sqlite3.connect(cfg.db)
        try:
            if action == "ACTIVE":
                return self.rows(conn, query)
            if action == "EXECSQL":
                try:
                    cur = conn.execute(query)
                    conn.commit()
                    return "OK %d" % cur.rowcount
                except sqlite3.Error as e:
                    return "ERROR %s" % e
            return "<Answer><Error>1</Error></Answer>"
        finally:
            conn.close()

    def rows(self, conn, sql):
        try:
            cur = conn.execute(sql)
        except sqlite3.Error as e:
            return "<Answer><Error>2</Error><Message>%s</Message></Answer>" % escape(str(e))
        if cur.description is None:  # a statement without rows: no columns, no records
            conn.commit()
            return "<Answer><Fields></Fields><Data></Data></Answer>"
        kinds = [type_name(t) for t in declared_types(conn, sql, cur)]
        names = [d[0] for d in cur.description]
        out = ["<Answer><Fields>"]
        for name, kind in zip(names, kinds):
            out.append("<Field><FieldName>%s</FieldName><FieldType>%s</FieldType>"
                       "<FieldSize>%d</FieldSize></Field>" % (escape(name), kind, 100 if kind == "ftString" else 0))
        out.append("</Fields><Data>")
        for row in cur.fetchall():
            out.append("<Row>")
            for name, kind, value in zip(names, kinds, row):
                text = value_text(value, kind)
                if text is None:
                    continue
                out.append("<Value><FieldName>%s</FieldName><FieldValue>%s</FieldValue></Value>"
                           % (escape(name), escape(text)))
            out.append("</Row>")
        out.append("</Data></Answer>")
        return "".join(out)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--db", required=True)
    p.add_argument("--log", required=True)
    p.add_argument("--port-file", required=True)
    p.add_argument("--alias")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--status", type=int, default=200)
    p.add_argument("--page")
    p.add_argument("--set-cookie")
    cfg = p.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.cfg = cfg
    with open(cfg.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.replace(cfg.port_file + ".tmp", cfg.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
