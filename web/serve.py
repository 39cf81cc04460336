#!/usr/bin/env python3
"""Serves the built page on this machine, cross-origin isolated (the
headers that let the engine's worker start threads), and prints its
address.  Usage: serve.py SITE_DIR PORT [--not-isolated]
--not-isolated leaves the headers out, as a plain web server serves the
page: the engine then runs in one thread.  Port 0 takes a free port."""

import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm"}

    isolated = True

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    site, port = sys.argv[1], int(sys.argv[2])
    PageHandler.isolated = "--not-isolated" not in sys.argv[3:]
    handler = functools.partial(PageHandler, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Quelmar's page: http://localhost:{server.server_address[1]}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
