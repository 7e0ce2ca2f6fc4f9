"""Extracts one stream of a compound file with xlrd's compound-document reader.

Usage: read_compound.py PATH STREAM_NAME OUT_PATH

Warnings of the reader are printed, one per line; the stream's bytes go to OUT_PATH.
"""

import io
import sys

import xlrd.compdoc


def main():
    path, name, out = sys.argv[1], sys.argv[2], sys.argv[3]
    log = io.StringIO()
    with open(path, "rb") as f:
        doc = xlrd.compdoc.CompDoc(f.read(), logfile=log)
    data = doc.get_named_stream(name)
    if data is None:
        sys.exit("no stream named " + name)
    with open(out, "wb") as f:
        f.write(data)
    for line in log.getvalue().splitlines():
        if line.strip():
            print(line)


if __name__ == "__main__":
    main()
