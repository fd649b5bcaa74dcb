#!/usr/bin/env python3
"""Serves the browser edition's folder on 127.0.0.1, each file compressed
once at start and sent compressed to a browser that accepts gzip.

    scripts/serve_web.py PORT DIRECTORY
"""
import gzip
import http.server
import os
import sys


def compressed_files(directory):
    """The gzip form of every file in `directory`, by its URL path."""
    files = {}
    for name in os.listdir(directory):
        path = os.path.join(directory, name)
        if os.path.isfile(path):
            with open(path, 'rb') as f:
                files['/' + name] = gzip.compress(f.read(), compresslevel=9, mtime=0)
    return files


class Handler(http.server.SimpleHTTPRequestHandler):
    compressed = {}

    def do_GET(self):
        path = self.path.split('?', 1)[0]
        if path == '/':
            path = '/index.html'
        body = self.compressed.get(path)
        accepted = self.headers.get('Accept-Encoding', '')
        if body is None or 'gzip' not in accepted:
            return super().do_GET()
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Vary', 'Accept-Encoding')
        self.end_headers()
        self.wfile.write(body)


def main():
    port, directory = int(sys.argv[1]), sys.argv[2]
    Handler.compressed = compressed_files(directory)
    Handler.extensions_map = {**Handler.extensions_map, '.wasm': 'application/wasm',
                              '.js': 'text/javascript'}
    handler = lambda *args: Handler(*args, directory=directory)
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        server.serve_forever()


if __name__ == '__main__':
    main()
