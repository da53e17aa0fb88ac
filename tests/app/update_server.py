#!/usr/bin/env python3
"""A one-shot web server on 127.0.0.1 for the HTTP client and update-check tests.

Prints the port it listens on as the first line of standard output, then
serves until it is terminated. Every request's line and headers are appended
to --log, so a test can see what was sent.
"""
import argparse
import http.server
import socketserver
import ssl
import sys
import time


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
    args = parser.parse_args()

    body = b""
    if args.body_file:
        with open(args.body_file, "rb") as f:
            body = f.read()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if args.log:
                with open(args.log, "a", encoding="latin-1") as log:
                    log.write(self.requestline + "\n")
                    for name, value in self.headers.items():
                        log.write(f"{name}: {value}\n")
                    log.write("\n")
            if args.silent:
                time.sleep(3600)
                return
            self.send_response(args.status)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            if args.location:
                self.send_header("Location", args.location)
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *unused):
            pass

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True

        def handle_error(self, request, client_address):
            pass  # a client that gives up (time-out, refused certificate) is expected

    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
