"""Mesh generators and invariant checks shared by the module's tests."""

import os
import shutil
from collections import Counter
from pathlib import Path

import numpy as np
import pytest

import meshsimplifier


def pytest_report_header(config):
    return f"meshsimplifier from {Path(meshsimplifier.__file__).parent}"


def icosphere(level):
    """A closed unit sphere: the icosahedron with each triangle split in four `level` times."""
    t = (1 + 5**0.5) / 2
    points = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t),
              (0, -1, -t), (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    vertices = [np.array(p, dtype=float) / np.linalg.norm(p) for p in points]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
             (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
             (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(level):
        middle = {}

        def between(a, b):
            key = (min(a, b), max(a, b))
            if key not in middle:
                m = vertices[a] + vertices[b]
                vertices.append(m / np.linalg.norm(m))
                middle[key] = len(vertices) - 1
            return middle[key]

        split = []
        for a, b, c in faces:
            ab, bc, ca = between(a, b), between(b, c), between(c, a)
            split += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = split
    return np.array(vertices), np.array(faces, dtype=np.int64)


def grid_points(n):
    """(n*n, 3) points of a gently curved open sheet over [0, 1]^2, row by row."""
    u, v = np.meshgrid(np.linspace(0.0, 1.0, n), np.linspace(0.0, 1.0, n))
    z = 0.1 * np.sin(3.0 * u) * np.cos(2.0 * v)
    return np.column_stack([u.ravel(), v.ravel(), z.ravel()])


def grid_quads(n):
    """The (n-1)^2 quads of grid_points(n), counter-clockwise."""
    i, j = np.meshgrid(np.arange(n - 1), np.arange(n - 1))
    a = (j * n + i).ravel()
    return np.column_stack([a, a + 1, a + n + 1, a + n])


def grid_triangles(n):
    quads = grid_quads(n)
    return np.vstack([quads[:, [0, 1, 2]], quads[:, [0, 2, 3]]])


def edge_uses(faces):
    """How many triangles use each undirected edge."""
    return Counter(tuple(sorted((int(f[k]), int(f[(k + 1) % 3])))) for f in faces for k in range(3))


def check_triangle_mesh(vertices, faces):
    """Invariants of every result: shapes, dtypes, indices in range, every vertex used, no
    repeated corner, no repeated triangle, no edge with more than two triangles."""
    assert vertices.dtype == np.float64 and vertices.ndim == 2 and vertices.shape[1] == 3
    assert faces.ndim == 2 and faces.shape[1] == 3 and faces.dtype.kind == "i"
    assert np.isfinite(vertices).all()
    assert faces.min() >= 0 and faces.max() < len(vertices)
    assert len(np.unique(faces)) == len(vertices), "a vertex no triangle uses"
    assert (faces[:, 0] != faces[:, 1]).all() and (faces[:, 1] != faces[:, 2]).all() \
        and (faces[:, 0] != faces[:, 2]).all(), "a triangle with a repeated corner"
    assert len({tuple(sorted(f)) for f in faces.tolist()}) == len(faces), "a repeated triangle"
    assert max(edge_uses(faces).values()) <= 2, "a non-manifold edge"


def check_closed(vertices, faces):
    """A closed, consistently oriented surface of genus 0."""
    check_triangle_mesh(vertices, faces)
    directed = Counter((int(f[k]), int(f[(k + 1) % 3])) for f in faces for k in range(3))
    assert max(directed.values()) == 1, "two triangles run an edge the same way"
    assert all((b, a) in directed for a, b in directed), "an open edge"
    edges = len(directed) // 2
    assert len(vertices) - edges + len(faces) == 2, "the Euler characteristic changed"


def border_vertices(faces):
    """Vertices on an edge that only one triangle uses."""
    return {v for edge, uses in edge_uses(faces).items() if uses == 1 for v in edge}


@pytest.fixture(scope="session")
def meshsimplify_exe():
    """The command-line program to compare with: $MESHSIMPLIFY_EXE, else the repository's
    build. Skipped only when neither is set up (an installed module alone has no program)."""
    given = os.environ.get("MESHSIMPLIFY_EXE")
    if given:
        assert os.access(given, os.X_OK), f"MESHSIMPLIFY_EXE={given} is not an executable"
        return given
    built = Path(__file__).resolve().parents[2] / "build" / "bin" / "meshsimplify"
    if built.exists():
        return str(built)
    found = shutil.which("meshsimplify")
    if not found:
        pytest.skip("no meshsimplify program: set MESHSIMPLIFY_EXE")
    return found
