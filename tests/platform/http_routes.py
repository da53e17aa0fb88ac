#!/usr/bin/env python3
"""Web servers on 127.0.0.1 for the HTTP client contract that every client's
test program runs (http_contract_test.cpp); under Wine they are started
around the program, which cannot start a Linux one itself.

Serves plain http and, with --cert/--key, https on a second port; what a reply
looks like is read from the request's path:
  /status/<code>           that status, body "error page"
  /hostile-reason/<code>   the same with HOSTILE_REASON, a 90 KB reason
                           phrase that holds control characters
  /filler/<n>              200 with an update offer and a header of n bytes
  /body/<n>                200 with n bytes of "x"
  /updates.php             200 with an update offer
  /redirect/<code>?to=<u>  that status with Location <u> (percent-decoded)
  /loop                    302 to itself
  /silent                  reads the request and never answers
Writes "<http port> <https port>" to --ports when listening, and every
request's line and headers to --log.
"""
import argparse
import http.server
import os
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from localhttp import log_request, make_server, send_reply  # noqa: E402

OFFER = b"UPDATE|2.2|https://example.org/x|y|New things\r\n"
HOSTILE_REASON = b"Not\x01\x1b[31mFound " + b"x" * 90000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ports", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            log_request(self, args.log, lock)
            url = urllib.parse.urlsplit(self.path)
            parts = url.path.strip("/").split("/")
            status, body, location, reason, filler = 200, b"", None, None, 0
            if parts[0] == "silent":
                time.sleep(3600)
                return
            if parts[0] == "status":
                status, body = int(parts[1]), b"error page"
            elif parts[0] == "hostile-reason":
                status, body, reason = int(parts[1]), b"error page", HOSTILE_REASON
            elif parts[0] == "filler":
                body, filler = OFFER, int(parts[1])
            elif parts[0] == "body":
                body = b"x" * int(parts[1])
            elif parts[0] == "updates.php":
                body = OFFER
            elif parts[0] == "loop":
                status, location = 302, "/loop"
            elif parts[0] == "redirect":
                status = int(parts[1])
                location = urllib.parse.parse_qs(url.query)["to"][0]
            else:
                status, body = 404, b"no such route"
            send_reply(self, status, body, location, reason, filler)

        def log_message(self, *unused):
            pass

    plain = make_server(Handler)
    servers = [plain]
    tls_port = 0
    if args.cert:
        secure = make_server(Handler, args.cert, args.key)
        servers.append(secure)
        tls_port = secure.server_address[1]
    for server in servers[1:]:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(args.ports + ".part", "w") as f:
        f.write(f"{plain.server_address[1]} {tls_port}\n")
    os.replace(args.ports + ".part", args.ports)
    plain.serve_forever()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
