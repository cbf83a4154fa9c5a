#!/usr/bin/env python3
"""Writes a closed, bumpy torus as a binary little-endian PLY, for timing meshsimplify on large
inputs (the built-in demo mesh has 200,000 triangles).

    scripts/bumpy-torus.py OUT.ply [TRIANGLES]    # default 1,000,000 triangles

The torus has major x minor = n x n/2 quads (two triangles each); its tube radius carries
small waves in both directions, so the simplifier has real detail to remove. Deterministic.
"""
import math
import struct
import sys
from array import array


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    triangles = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    minor = max(3, int(round(math.sqrt(triangles / 4))))
    major = max(3, triangles // (2 * minor))
    big, small = 10.0, 3.0
    positions = array("f")
    for i in range(major):
        u = 2 * math.pi * i / major
        cu, su = math.cos(u), math.sin(u)
        for j in range(minor):
            v = 2 * math.pi * j / minor
            r = small * (1 + 0.05 * math.sin(7 * u) * math.cos(5 * v) + 0.02 * math.sin(31 * u + 3 * v))
            ring = big + r * math.cos(v)
            positions.extend((ring * cu, ring * su, r * math.sin(v)))
    faces = bytearray()
    face = struct.Struct("<B3i")
    for i in range(major):
        i2 = (i + 1) % major
        for j in range(minor):
            j2 = (j + 1) % minor
            a, b, c, d = i * minor + j, i2 * minor + j, i2 * minor + j2, i * minor + j2
            faces += face.pack(3, a, b, c)
            faces += face.pack(3, a, c, d)
    if sys.byteorder != "little":
        positions.byteswap()
    with open(path, "wb") as out:
        out.write(("ply\nformat binary_little_endian 1.0\n"
                   f"element vertex {major * minor}\nproperty float x\nproperty float y\nproperty float z\n"
                   f"element face {2 * major * minor}\nproperty list uchar int vertex_indices\n"
                   "end_header\n").encode())
        out.write(positions.tobytes())
        out.write(faces)
    print(f"{path}: {major * minor} vertices, {2 * major * minor} triangles")


if __name__ == "__main__":
    main()
