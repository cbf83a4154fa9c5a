"""The module gives what the command-line program gives for the same mesh and options.

The input goes to the program as a binary PLY file with double coordinates. Its reader still
keeps coordinates as 32-bit floats, so the meshes here have coordinates that a float32 holds
exactly; its OFF writer prints 17 significant digits, so the result compares bit for bit."""

import subprocess

import numpy as np
import pytest

from conftest import grid_points, grid_quads, grid_triangles, icosphere
from meshsimplifier import simplify


def float32_exact(vertices):
    return vertices.astype(np.float32).astype(np.float64)


def write_ply(path, vertices, faces):
    """Binary PLY with double coordinates: no decimal conversion on the way in."""
    header = ("ply\nformat binary_little_endian 1.0\n"
              f"element vertex {len(vertices)}\n"
              "property double x\nproperty double y\nproperty double z\n"
              f"element face {len(faces)}\nproperty list uchar int vertex_indices\nend_header\n")
    body = [np.ascontiguousarray(vertices, dtype="<f8").tobytes()]
    for face in faces:
        body.append(np.uint8(len(face)).tobytes() + np.asarray(face, dtype="<i4").tobytes())
    path.write_bytes(header.encode() + b"".join(body))


def read_off(path):
    words = path.read_text().split()
    assert words[0] == "OFF"
    vertex_count, face_count = int(words[1]), int(words[2])
    at = 4
    vertices = np.array([float(w) for w in words[at:at + 3 * vertex_count]]).reshape(-1, 3)
    at += 3 * vertex_count
    faces = []
    for _ in range(face_count):
        size = int(words[at])
        faces.append([int(w) for w in words[at + 1:at + 1 + size]])
        at += 1 + size
    assert at == len(words)
    return vertices, np.array(faces, dtype=np.int64).reshape(-1, 3)


def run_program(exe, tmp_path, vertices, faces, arguments):
    source, result = tmp_path / "in.ply", tmp_path / "out.off"
    write_ply(source, vertices, faces)
    subprocess.run([exe, str(source), "-o", str(result), "--quiet", *arguments], check=True,
                   timeout=300)
    return read_off(result)


def sphere():
    vertices, faces = icosphere(3)
    return float32_exact(vertices), faces


def sheet():
    return float32_exact(grid_points(20)), grid_triangles(20)


def quad_sheet():
    return float32_exact(grid_points(15)), grid_quads(15)


CASES = [
    (sphere, {"ratio": 0.3}, ["--ratio", "0.3"]),
    (sphere, {"ratio": 0.05}, ["--ratio", "0.05"]),
    (sphere, {"target": 100, "border": "free"}, ["--target", "100", "--border", "free"]),
    (sphere, {"percent": 20}, ["--percent", "20"]),
    (sphere, {}, []),
    (sheet, {"ratio": 0.2, "border": "free"}, ["--ratio", "0.2", "--border", "free"]),
    (sheet, {"ratio": 0.2, "border": "keep"}, ["--ratio", "0.2", "--border", "keep"]),
    (sheet, {"ratio": 0.2, "border": "lock"}, ["--ratio", "0.2", "--border", "lock"]),
    (quad_sheet, {"ratio": 0.4}, ["--ratio", "0.4"]),
    (quad_sheet, {"ratio": 1.0}, ["--ratio", "1"]),
]


@pytest.mark.parametrize("make, options, arguments", CASES,
                         ids=[f"{m.__name__}{' '.join(a)}" for m, _, a in CASES])
def test_same_result_as_the_program(meshsimplify_exe, tmp_path, make, options, arguments):
    vertices, faces = make()
    expected_vertices, expected_faces = run_program(meshsimplify_exe, tmp_path, vertices, faces,
                                                    arguments)
    out = simplify(vertices, faces, **options)
    assert len(out.faces) < faces.shape[0] * (faces.shape[1] - 2) or options.get("ratio") == 1.0
    np.testing.assert_array_equal(out.vertices, expected_vertices)
    np.testing.assert_array_equal(out.faces, expected_faces)
