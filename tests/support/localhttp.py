"""What the local test web servers share: the request log and a threading
server on 127.0.0.1, optionally behind TLS."""
import http.server
import socketserver
import ssl


def log_request(handler, path, lock=None):
    """Appends the request line and headers, then a blank line, to path."""
    lines = [handler.requestline] + [f"{n}: {v}" for n, v in handler.headers.items()]
    text = "\n".join(lines) + "\n\n"
    if lock is None:
        with open(path, "a", encoding="latin-1") as log:
            log.write(text)
    else:
        with lock, open(path, "a", encoding="latin-1") as log:
            log.write(text)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that gives up (time-out, refused certificate) is expected


def make_server(handler, cert=None, key=None):
    """A server on a free loopback port; https when cert and key are given."""
    server = Server(("127.0.0.1", 0), handler)
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


def send_reply(handler, status, body, location=None, reason=None, filler_bytes=0):
    """reason replaces the status line's reason phrase; filler_bytes adds a
    header that long, as a hostile server might."""
    if reason is None:
        handler.send_response(status)
    else:
        handler.log_request(status)
        handler.wfile.write(b"HTTP/1.1 %d " % status + reason + b"\r\n")
        handler.send_header("Server", "test")
    if filler_bytes:
        handler.send_header("X-Filler", "x" * filler_bytes)
    handler.send_header("Content-Type", "text/html")
    handler.send_header("Content-Length", str(len(body)))
    if location:
        handler.send_header("Location", location)
    handler.end_headers()
    handler.wfile.write(body)
