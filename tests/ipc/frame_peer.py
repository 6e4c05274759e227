#!/usr/bin/env python3
"""An independent peer of the console socket: writes frames as the wire format
describes them (a little-endian signed 32-bit length, then the text) and
reports what comes back, so the C++ side is checked against a second reading
of the format, not against itself.

usage: frame_peer.py SOCKET_PATH PLAN_JSON
PLAN_JSON: {"chunks": [{"text": str, "length": int|null}], "split": bool,
            "uid": int|null, "close_after_send": bool, "wait_ms": int}
Texts are taken byte for byte (latin-1). Prints one JSON object:
{"connected": bool, "replies": [{"source", "key", "body"}], "closed": bool}
"""
import json
import os
import socket
import struct
import sys
import time


def read_exactly(sock, size, deadline):
    data = b""
    while len(data) < size:
        sock.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            piece = sock.recv(size - len(data))
        except socket.timeout:
            return data, False
        except OSError:
            # A reset: the server closed with our bytes unread.
            return data, True
        if not piece:
            return data, True
        data += piece
    return data, False


def main():
    path = sys.argv[1]
    plan = json.loads(sys.argv[2])
    if plan.get("uid") is not None:
        uid = plan["uid"]
        os.setresgid(uid, uid, uid)
        os.setresuid(uid, uid, uid)
    result = {"connected": False, "replies": [], "closed": False}
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        sock.connect(path)
    except OSError:
        print(json.dumps(result))
        return
    result["connected"] = True
    for chunk in plan["chunks"]:
        text = chunk["text"].encode("latin-1")
        length = chunk.get("length")
        frame = struct.pack("<i", len(text) if length is None else length) + text
        try:
            if plan.get("split"):
                for i in range(len(frame)):
                    sock.sendall(frame[i:i + 1])
                    time.sleep(0.001)
            else:
                sock.sendall(frame)
        except OSError:
            result["closed"] = True
    if plan.get("close_after_send"):
        sock.close()
        print(json.dumps(result))
        return
    wait = plan.get("wait_ms", 500) / 1000.0
    while not result["closed"]:
        deadline = time.monotonic() + wait
        head, closed = read_exactly(sock, 4, deadline)
        if closed:
            result["closed"] = True
            break
        if len(head) < 4:
            break
        (length,) = struct.unpack("<i", head)
        body, closed = read_exactly(sock, length, time.monotonic() + 5)
        text = body.decode("latin-1")
        first, _, rest = text.partition("\n")
        key, _, value = rest.partition(":")
        result["replies"].append({"source": first[len("source:"):], "key": key, "body": value})
        if closed:
            result["closed"] = True
    print(json.dumps(result))


if __name__ == "__main__":
    main()
