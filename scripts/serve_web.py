#!/usr/bin/env python3
"""Serves the browser edition's folder on 127.0.0.1, each file compressed
once at start and sent compressed to a browser that accepts gzip. With
--check, only says whether the port is free (exit status 0) or taken.

    scripts/serve_web.py PORT DIRECTORY
    scripts/serve_web.py --check PORT
"""
import errno
import gzip
import socket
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


PORT_TAKEN = ('port {port} on 127.0.0.1 is taken by another program: stop it, or pick '
              'another port with QB_WEB_PORT, for example QB_WEB_PORT={other} scripts/setup.sh web')


def port_taken(port):
    """Whether something already listens on `port` of 127.0.0.1."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.settimeout(1)
        return probe.connect_ex(('127.0.0.1', port)) == 0


def say_taken(port):
    print(PORT_TAKEN.format(port=port, other=port + 1), file=sys.stderr)
    return 2


def main():
    if sys.argv[1] == '--check':
        port = int(sys.argv[2])
        return say_taken(port) if port_taken(port) else 0
    port, directory = int(sys.argv[1]), sys.argv[2]
    Handler.compressed = compressed_files(directory)
    Handler.extensions_map = {**Handler.extensions_map, '.wasm': 'application/wasm',
                              '.js': 'text/javascript'}
    handler = lambda *args: Handler(*args, directory=directory)
    try:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            return say_taken(port)
        raise
    with server:
        print(f'the browser edition: http://127.0.0.1:{port}/ (Ctrl+C stops the server)',
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            print('the server has stopped')
    return 0


if __name__ == '__main__':
    try:
        sys.exit(main())
    except KeyboardInterrupt:   # Ctrl+C while the files are read
        sys.exit(130)
