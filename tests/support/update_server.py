#!/usr/bin/env python3
"""A one-shot web server on 127.0.0.1 for the HTTP client and update-check tests.

Prints the port it listens on as the first line of standard output, then
serves until it is terminated. Every request's line and headers are appended
to --log, so a test can see what was sent.
"""
import argparse
import http.server
import os
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from localhttp import log_request, make_server, send_reply  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--body-file", help="the reply body, as bytes")
    parser.add_argument("--location", help="a Location header for redirects")
    parser.add_argument("--silent", action="store_true",
                        help="read the request but never answer")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log")
    parser.add_argument("--reason-file", help="the status line's reason phrase, as bytes")
    parser.add_argument("--filler-bytes", type=int, default=0,
                        help="a header of this many bytes")
    args = parser.parse_args()
    reason = None
    if args.reason_file:
        with open(args.reason_file, "rb") as f:
            reason = f.read()

    body = b""
    if args.body_file:
        with open(args.body_file, "rb") as f:
            body = f.read()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if args.log:
                log_request(self, args.log)
            if args.silent:
                time.sleep(3600)
                return
            send_reply(self, args.status, body, args.location, reason, args.filler_bytes)

        def log_message(self, *unused):
            pass

    server = make_server(Handler, args.cert, args.key)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
