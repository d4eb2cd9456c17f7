#!/usr/bin/env python3
"""Serves the built page on 127.0.0.1, as python3 -m http.server does, but
gzip-compressed for a browser that takes it: the page's code and data are
five times smaller so, and a phone on a slow network starts as many times
sooner. Pictures go as they are (they are compressed already).

Usage: web_server.py FOLDER PORT
"""
import email.utils
import functools
import gzip
import http.server
import os
import sys

# Already compressed, or too small to gain.
KEPT_AS_IS = ('.png', '.ico')
# Compressed answers kept for the next asker, by path, size and time.
cache = {}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.js': 'text/javascript',
        '.wasm': 'application/wasm',
        '.webmanifest': 'application/manifest+json',
        '.data': 'application/octet-stream',
        '.atlas': 'application/octet-stream',
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        wants_gzip = 'gzip' in self.headers.get('Accept-Encoding', '')
        if not wants_gzip or not os.path.isfile(path) or path.endswith(KEPT_AS_IS):
            return super().send_head()
        stat = os.stat(path)
        # Unchanged since the asker's copy: not sent again (the service
        # worker asks so for the files the page has just loaded).
        since = self.headers.get('If-Modified-Since')
        if since:
            try:
                unchanged = int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, IndexError, OverflowError):
                unchanged = False
            if unchanged:
                self.send_response(304)
                self.send_header('Vary', 'Accept-Encoding')
                self.end_headers()
                return None
        key = (path, stat.st_size, stat.st_mtime_ns)
        body = cache.get(key)
        if body is None:
            with open(path, 'rb') as f:
                body = gzip.compress(f.read(), compresslevel=6)
            cache[key] = body
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Last-Modified', self.date_time_string(int(stat.st_mtime)))
        self.end_headers()
        return _Body(body)


class _Body:
    """The compressed answer, read as send_head's callers read a file."""

    def __init__(self, data):
        self.data = data

    def read(self, *args):
        data, self.data = self.data, b''
        return data

    def close(self):
        pass


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: web_server.py FOLDER PORT')
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(('127.0.0.1', port), handler) as server:
        server.serve_forever()


if __name__ == '__main__':
    main()
