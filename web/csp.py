#!/usr/bin/env python3
"""Prints the strict Content-Security-Policy the built page runs under: its
inline script and style allowed by their SHA-256 hashes, everything else from
the page's own origin only, WebAssembly compiled from the bytes the script
holds. A server sends it as the page's Content-Security-Policy header.

    python3 web/csp.py build/web/page/index.html
"""
import base64
import hashlib
import re
import sys


def policy(html):
    def hashes(tag):
        # Inline elements only: an element with a src names a file of the origin.
        bodies = re.findall(r'<%s(?![^>]*\ssrc=)[^>]*>(.*?)</%s>' % (tag, tag), html, re.S)
        return ' '.join("'sha256-%s'" % base64.b64encode(hashlib.sha256(b.encode('utf-8')).digest()).decode()
                        for b in bodies)
    return ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval' %s; style-src 'self' %s"
            % (hashes('script'), hashes('style')))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: csp.py PAGE.html')
    with open(sys.argv[1], encoding='utf-8') as f:
        print(policy(f.read()))
