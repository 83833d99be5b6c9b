#!/usr/bin/env python3
"""Reads the terrain's own chunks out of a geolume scene file, independently of the program.

The file is "GEOLUMES", a u32 version, a u64 payload length, the payload and the payload's 64-bit
FNV-1a hash. The payload is chunks (u16 id, u64 length, payload, little-endian): 0x0010 lists the
saved targets (0x0011 nodes, 0x0012 objects with super class and class id), 0x0020 holds one 0x0021
entry per target in the same order; an object's entry nests 0x0024, its own chunks. A terrain's
own chunks are 0x5100 (sculpt grid), 0x5102 (painted layers) and, in older scenes, 0x5101.

  scene_chunks.py list SCENE              JSON: the terrain's own chunks [{"id", "length"}]
  scene_chunks.py sculpt SCENE X Y        JSON: the sculpt offset of texel (X, Y), or null
  scene_chunks.py texel SCENE X Y         JSON: {"resolution", "bytes": [8 weights]}, or null
  scene_chunks.py payloads SCENE OUTDIR   writes OUTDIR/<id>.bin for each own chunk
  scene_chunks.py to-old-paint SCENE OUT  rewrites 0x5102 (R = 1024) as the older 0x5101
  scene_chunks.py damage-paint SCENE OUT  writes 0x5102 with a damaged header (7 bytes a texel)
  scene_chunks.py targets SCENE           JSON: every saved target in table order, nodes as
                                          {"node", "object", "mtl"}, others as {"class" [super,
                                          a, b], "name", "refs", "own" {"0xID": hex payload}}
"""
import json
import os
import struct
import sys

MAGIC = b"GEOLUMES"
TERRAIN_CLASS = (0x10, 0x7E41D2A9, 0x3C58B06F)
CONTAINERS = {0x0010, 0x0020, 0x0024}


def fnv1a(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def chunks(data):
    """The chunks of data as [id, payload bytes]."""
    out, at = [], 0
    while at < len(data):
        cid, length = struct.unpack_from("<HQ", data, at)
        at += 10
        out.append([cid, data[at:at + length]])
        at += length
    if at != len(data):
        raise ValueError("chunk runs past its parent")
    return out


def pack(items):
    return b"".join(struct.pack("<HQ", cid, len(p)) + p for cid, p in items)


def read_scene(path):
    """The version and top-level chunks. The checksum is left to the program, which refuses a
    file whose payload does not match it; a byte-wise hash here would cost seconds."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != MAGIC:
        raise ValueError("not a geolume scene")
    version, length = struct.unpack_from("<IQ", data, 8)
    if 20 + length + 8 != len(data):
        raise ValueError("payload length does not match the file")
    return version, chunks(data[20:20 + length])


def write_scene(path, version, top):
    payload = pack(top)
    with open(path, "wb") as f:
        f.write(MAGIC + struct.pack("<IQ", version, len(payload)) + payload)
        f.write(struct.pack("<Q", fnv1a(payload)))


def terrain_entry(top):
    """(links chunk, index of the terrain's link entry, its sub-chunks)."""
    targets = next(p for cid, p in top if cid == 0x0010)
    kinds = []
    for cid, p in chunks(targets):
        kinds.append(struct.unpack_from("<III", p, 0) if cid == 0x0012 else None)
    links = next(c for c in top if c[0] == 0x0020)
    entries = chunks(links[1])
    for i, kind in enumerate(kinds):
        if kind == TERRAIN_CLASS:
            return links, entries, i
    raise ValueError("the scene holds no terrain")


def write_own(path, version, top, own):
    """Writes the scene with the terrain's own chunks replaced by own."""
    links, entries, i = terrain_entry(top)
    sub = [[cid, pack(own) if cid == 0x0024 else p] for cid, p in chunks(entries[i][1])]
    entries[i][1] = pack(sub)
    links[1] = pack(entries)
    write_scene(path, version, top)


def own_chunks(top):
    _, entries, i = terrain_entry(top)
    own = next(p for cid, p in chunks(entries[i][1]) if cid == 0x0024)
    return chunks(own)


def targets(top):
    """The saved targets with their links, names and own chunks."""
    listed = chunks(next(p for cid, p in top if cid == 0x0010))
    links = chunks(next(p for cid, p in top if cid == 0x0020))
    out = []
    for (cid, entry), (_, link) in zip(listed, links):
        if cid == 0x0011:
            n = struct.unpack_from("<I", entry, 4)[0]
            name = entry[8:8 + n].decode("utf-8")
            obj, mtl = struct.unpack_from("<ii", link, 0)
            out.append({"node": name, "object": obj, "mtl": mtl})
            continue
        item = {"class": list(struct.unpack_from("<III", entry, 0)), "name": None, "refs": [],
                "own": {}}
        for sub, payload in chunks(link):
            if sub == 0x0023:
                count = struct.unpack_from("<I", payload, 0)[0]
                item["refs"] = list(struct.unpack_from("<%di" % count, payload, 4))
            elif sub == 0x0025:
                n = struct.unpack_from("<I", payload, 0)[0]
                item["name"] = payload[4:4 + n].decode("utf-8")
            elif sub == 0x0024:
                item["own"] = {"0x%04x" % c: p.hex() for c, p in chunks(payload)}
        out.append(item)
    return out


def main(argv):
    command, scene = argv[1], argv[2]
    version, top = read_scene(scene)
    if command == "targets":
        print(json.dumps(targets(top)))
        return 0
    own = own_chunks(top)
    by_id = {cid: p for cid, p in own}
    if command == "list":
        print(json.dumps([{"id": "0x%04x" % cid, "length": len(p)} for cid, p in own]))
    elif command == "sculpt":
        x, y = int(argv[3]), int(argv[4])
        grid = by_id.get(0x5100)
        value = struct.unpack_from("<f", grid, 4 * (x + 1024 * y))[0] if grid else None
        print(json.dumps(value))
    elif command == "texel":
        x, y = int(argv[3]), int(argv[4])
        paint = by_id.get(0x5102)
        if paint is None:
            print("null")
            return 0
        r, per = struct.unpack_from("<ii", paint, 0)
        at = 8 + (x + r * y) * per
        print(json.dumps({"resolution": r, "bytes": list(paint[at:at + per])}))
    elif command == "payloads":
        os.makedirs(argv[3], exist_ok=True)
        for cid, p in own:
            with open(os.path.join(argv[3], "%04x.bin" % cid), "wb") as f:
                f.write(p)
    elif command == "to-old-paint":
        paint = by_id[0x5102]
        r, per = struct.unpack_from("<ii", paint, 0)
        if r != 1024 or per != 8:
            raise ValueError("older paint holds 1024 x 1024 texels")
        texels = paint[8:]
        old = bytearray(1024 * 1024 * 4)
        for b in range(4):
            old[b::4] = texels[b::8]
        own = [[0x5101, bytes(old)] if cid == 0x5102 else [cid, p] for cid, p in own]
        write_own(argv[3], version, top, own)
    elif command == "damage-paint":
        paint = bytearray(by_id[0x5102])
        struct.pack_into("<i", paint, 4, 7)  # bytes per texel: the header no longer fits
        own = [[cid, bytes(paint) if cid == 0x5102 else p] for cid, p in own]
        write_own(argv[3], version, top, own)
    else:
        raise ValueError("unknown command " + command)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
