"""The module gives what the command-line program gives for the same mesh and options.

The input goes to the program as a binary PLY file with double coordinates, which it reads
exactly; its OFF writer prints the shortest text that reads back exactly, so the result compares
bit for bit."""

import decimal
import math
import subprocess

import numpy as np
import pytest

from conftest import grid_points, grid_quads, grid_triangles, icosphere
from meshsimplifier import simplify


def float32_exact(vertices):
    return vertices.astype(np.float32).astype(np.float64)


def write_ply(path, vertices, faces, colours=None):
    """Binary PLY with double coordinates (no decimal conversion on the way in) and, when given,
    a colour per face (rows of red, green, blue), which the program carries as the face's
    attributes."""
    header = ("ply\nformat binary_little_endian 1.0\n"
              f"element vertex {len(vertices)}\n"
              "property double x\nproperty double y\nproperty double z\n"
              f"element face {len(faces)}\nproperty list uchar int vertex_indices\n")
    if colours is not None:
        header += "property uchar red\nproperty uchar green\nproperty uchar blue\n"
    body = [np.ascontiguousarray(vertices, dtype="<f8").tobytes()]
    for k, face in enumerate(faces):
        body.append(np.uint8(len(face)).tobytes() + np.asarray(face, dtype="<i4").tobytes())
        if colours is not None:
            body.append(np.asarray(colours[k], dtype=np.uint8).tobytes())
    path.write_bytes((header + "end_header\n").encode() + b"".join(body))


def read_off(path):
    """Vertices and triangles of an OFF file; a face line may carry a colour after its corners."""
    lines = [line.split() for line in path.read_text().splitlines()]
    assert lines[0] == ["OFF"]
    vertex_count, face_count = int(lines[1][0]), int(lines[1][1])
    vertices = np.array([[float(w) for w in line] for line in lines[2:2 + vertex_count]])
    faces = []
    for line in lines[2 + vertex_count:2 + vertex_count + face_count]:
        size = int(line[0])
        faces.append([int(w) for w in line[1:1 + size]])
    assert len(lines) == 2 + vertex_count + face_count
    return vertices.reshape(-1, 3), np.array(faces, dtype=np.int64).reshape(-1, 3)


def shortest_text(value):
    """A double as the program writes it: the shortest digits that read back exactly (those of
    Python's repr), in fixed or scientific notation, whichever is shorter (fixed on a tie), as
    C++'s std::to_chars does."""
    if value == 0.0:
        return "-0" if math.copysign(1.0, value) < 0 else "0"
    sign, digit_tuple, exponent = decimal.Decimal(repr(value)).as_tuple()
    digits = "".join(map(str, digit_tuple))
    stripped = digits.rstrip("0")
    exponent += len(digits) - len(stripped)
    digits = stripped
    point = exponent + len(digits) - 1  # value = d.ddd x 10^point
    scientific = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + \
        "e" + ("-" if point < 0 else "+") + "%02d" % abs(point)
    if point >= len(digits) - 1:
        fixed = digits + "0" * (point - (len(digits) - 1))
    elif point >= 0:
        fixed = digits[:point + 1] + "." + digits[point + 1:]
    else:
        fixed = "0." + "0" * (-point - 1) + digits
    text = fixed if len(fixed) <= len(scientific) else scientific
    return ("-" if sign else "") + text


def off_text(vertices, faces):
    """An OFF file as the program writes one: each coordinate in its shortest exact text."""
    lines = ["OFF", f"{len(vertices)} {len(faces)} 0"]
    lines += [" ".join(shortest_text(float(c)) for c in p) for p in vertices]
    lines += [" ".join(str(int(i)) for i in [len(f), *f]) for f in faces]
    return "\n".join(lines) + "\n"


def run_program(exe, tmp_path, vertices, faces, arguments, colours=None):
    """The program's result (vertices, faces), and the text of its OFF file."""
    source, result = tmp_path / "in.ply", tmp_path / "out.off"
    write_ply(source, vertices, faces, colours)
    subprocess.run([exe, str(source), "-o", str(result), "--quiet", *arguments], check=True,
                   timeout=300)
    return (*read_off(result), result.read_text())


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
    expected_vertices, expected_faces, text = run_program(meshsimplify_exe, tmp_path, vertices,
                                                          faces, arguments)
    out = simplify(vertices, faces, **options)
    assert len(out.faces) < faces.shape[0] * (faces.shape[1] - 2) or options.get("ratio") == 1.0
    np.testing.assert_array_equal(out.vertices, expected_vertices)
    np.testing.assert_array_equal(out.faces, expected_faces)
    assert off_text(out.vertices, out.faces) == text  # the same bytes as the program's file


def read_ply_face_colours(path):
    """The (m, 4) face colours of the program's binary PLY output (triangles only)."""
    data = path.read_bytes()
    end = data.index(b"end_header\n") + len(b"end_header\n")
    header = data[:end].decode().split("\n")
    assert "format binary_little_endian 1.0" in header
    assert "property list uchar int vertex_indices" in header and "property uchar alpha" in header
    counts = {line.split()[1]: int(line.split()[2]) for line in header
              if line.startswith("element ")}
    # Three coordinates per vertex, float or double as the program chose for the result.
    coordinate = 8 if "property double x" in header else 4
    vertex_bytes = 3 * coordinate * counts["vertex"]
    face = np.dtype([("size", "u1"), ("corners", "<i4", 3), ("rgba", "u1", 4)])
    faces = np.frombuffer(data, dtype=face, count=counts["face"], offset=end + vertex_bytes)
    assert (faces["size"] == 3).all() and end + vertex_bytes + faces.nbytes == len(data)
    return faces["rgba"]


@pytest.mark.parametrize("ratio", [0.3, 0.05])
def test_same_result_as_the_program_with_attributes(meshsimplify_exe, tmp_path, ratio):
    """Face colours in the program and ids in the module both travel as facet attributes: the
    same mesh gives the same triangles, each with the attribute of the same source face."""
    vertices, faces = sphere()
    centroids = vertices[faces].mean(axis=1)
    ids = (centroids[:, 0] > 0).astype(np.int64) + 2 * (centroids[:, 2] > 0.3)
    palette = np.array([[255, 0, 0, 255], [0, 255, 0, 255], [0, 0, 255, 255],
                        [255, 255, 0, 255]])
    expected_vertices, expected_faces, _ = run_program(
        meshsimplify_exe, tmp_path, vertices, faces, ["--ratio", str(ratio)], palette[ids, :3])
    subprocess.run([meshsimplify_exe, str(tmp_path / "in.ply"), "-o", str(tmp_path / "out.ply"),
                    "--quiet", "--ratio", str(ratio)], check=True, timeout=300)
    colours = read_ply_face_colours(tmp_path / "out.ply")
    out = simplify(vertices, faces, ratio=ratio, face_attributes=ids)
    np.testing.assert_array_equal(out.vertices, expected_vertices)
    np.testing.assert_array_equal(out.faces, expected_faces)
    assert len(set(out.face_attributes.tolist())) == 4
    np.testing.assert_array_equal(palette[out.face_attributes], colours)
