"""Bad input raises TypeError or ValueError with a message that names the problem, before any
work: a progress callback that would record the run is never called."""

import numpy as np
import pytest

from meshsimplifier import simplify

# A tetrahedron: the smallest closed mesh.
VERTICES = np.array([[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]])
FACES = np.array([[0, 2, 1], [0, 1, 3], [1, 2, 3], [0, 3, 2]])


def with_vertex(value):
    vertices = VERTICES.copy()
    vertices[2, 1] = value
    return vertices


BAD = [
    # vertices
    ({"vertices": VERTICES[:, :2]}, ValueError, r"vertices must have shape \(n, 3\)"),
    ({"vertices": VERTICES.ravel()}, ValueError, r"vertices must have shape \(n, 3\)"),
    ({"vertices": VERTICES[None]}, ValueError, r"vertices must have shape \(n, 3\)"),
    ({"vertices": [[0, 0, 0], [1, 0]]}, ValueError, "vertices must be an"),
    ({"vertices": np.zeros((0, 3))}, ValueError, "vertices holds no vertices"),
    ({"vertices": VERTICES.astype(complex)}, TypeError, "vertices must hold float"),
    ({"vertices": VERTICES.astype(bool)}, TypeError, "vertices must hold float"),
    ({"vertices": VERTICES.astype(np.longdouble)}, TypeError, "vertices must hold float"),
    ({"vertices": VERTICES.astype(str)}, TypeError, "vertices must hold float"),
    ({"vertices": None}, TypeError, "vertices must hold float"),
    ({"vertices": with_vertex(np.nan)}, ValueError, "vertex 2 has a coordinate that is not a"),
    ({"vertices": with_vertex(np.inf)}, ValueError, "vertex 2 has a coordinate that is not a"),
    ({"vertices": with_vertex(-np.inf).astype(np.float32)}, ValueError, "vertex 2 "),
    ({"vertices": (VERTICES * 2**60).astype(np.int64)}, ValueError, "too large"),
    # faces
    ({"faces": FACES.astype(float)}, TypeError, "faces must hold integer vertex indices"),
    ({"faces": FACES.astype(bool)}, TypeError, "faces must hold integer vertex indices"),
    ({"faces": "0 1 2"}, TypeError, "faces must be an array"),
    ({"faces": 3}, TypeError, "faces must be an array"),
    ({"faces": None}, TypeError, "faces must be an array"),
    ({"faces": FACES[:, :2]}, ValueError, r"faces must have shape \(m, 3\)"),
    ({"faces": FACES.ravel()}, ValueError, r"faces must have shape \(m, 3\)"),
    ({"faces": np.zeros((0, 3), dtype=int)}, ValueError, "faces holds no faces"),
    ({"faces": []}, ValueError, "faces holds no faces"),
    ({"faces": [[0, 1, 2], [0, 1]]}, ValueError, "face 1 has 2 corners; a face needs at least 3"),
    ({"faces": [[0, 1, 2], [0, 1.5, 2, 3]]}, TypeError, "face 1 must hold integer"),
    ({"faces": [[0, 1, 2], [[0, 1, 2]]]}, ValueError, "face 1 must be a sequence"),
    ({"faces": [[0, 1, 2, 3], [1, -1, 2, -1]]}, ValueError, "face 1 has -1 before a corner"),
    ({"faces": [[0, 1, 2, -1], [1, 2, -1, -1]]}, ValueError, "face 1 has 2 corners"),
    ({"faces": [[0, 1, 2], [0, 1, 4]]}, ValueError,
     r"face 1 refers to vertex 4, but the vertex indices run from 0 to 3"),
    ({"faces": [[0, 1, 2], [0, -2, 3]]}, ValueError, "face 1 refers to vertex -2"),
    ({"faces": [[0, 1, 2], [3, 1, 2, 2**40]]}, ValueError, f"face 1 refers to vertex {2**40}"),
    ({"faces": np.array([[0, 1, 2], [0, 1, 2**32 + 3]], dtype=np.uint64)}, ValueError,
     "refers to vertex 4294967299"),
    # unsigned indices that int64 cannot hold are named as they are, not wrapped
    ({"faces": np.array([[0, 1, 2], [0, 1, 2**63]], dtype=np.uint64)}, ValueError,
     f"face 1 refers to vertex {2**63}, but the vertex indices run from 0 to 3"),
    ({"faces": np.array([[0, 1, 2], [0, 1, 2**64 - 1]], dtype=np.uint64)}, ValueError,
     f"face 1 refers to vertex {2**64 - 1}"),
    ({"faces": [[0, 1, 2], np.array([3, 1, 2, 2**64 - 1], dtype=np.uint64)]}, ValueError,
     f"face 1 refers to vertex {2**64 - 1}"),
    # only flat triangles: nothing would be left to return
    ({"vertices": [[0, 0, 0], [1, 0, 0], [2, 0, 0], [3, 0, 0]], "faces": [[0, 1, 2], [1, 2, 3]]},
     ValueError, "all 2 triangles are flat"),
    # faces whose corners all repeat leave nothing to simplify
    ({"faces": [[0, 0, 1], [2, 2, 2]]}, ValueError, "the mesh has no triangles or polygons"),
    # target options
    ({"ratio": 0.5, "target": 10}, ValueError, "give at most one of ratio, target and percent"),
    ({"ratio": 0.5, "percent": 10}, ValueError, "give at most one of ratio, target and percent"),
    ({"target": 1, "percent": 10}, ValueError, "give at most one"),
    ({"ratio": 1.5}, ValueError, "ratio must lie between 0 and 1"),
    ({"ratio": -0.1}, ValueError, "ratio must lie between 0 and 1"),
    ({"ratio": float("nan")}, ValueError, "ratio must lie between 0 and 1"),
    ({"ratio": "0.5"}, TypeError, "ratio must be a number"),
    ({"ratio": True}, TypeError, "ratio must be a number"),
    ({"percent": 100.5}, ValueError, "percent must lie between 0 and 100"),
    ({"percent": float("inf")}, ValueError, "percent must lie between 0 and 100"),
    ({"percent": [50]}, TypeError, "percent must be a number"),
    ({"target": -1}, ValueError, "target must lie between 0 and 2147483647"),
    ({"target": 2**31}, ValueError, "target must lie between 0 and 2147483647"),
    ({"target": 10.0}, TypeError, "target must be an integer"),
    ({"target": np.bool_(True)}, TypeError, "target must be an integer"),
    ({"border": "fixed"}, ValueError, "border must be 'free', 'keep' or 'lock'"),
    ({"border": 2}, TypeError, "border must be a string"),
    ({"quality": "fine"}, ValueError, "quality must be 'standard' or 'best'"),
    ({"quality": 1}, TypeError, "quality must be a string"),
    ({"progress": 5}, TypeError, "progress must be callable"),
    # attributes
    ({"face_attributes": [1, 2, 3]}, ValueError, r"one id per face, shape \(4,\)"),
    ({"face_attributes": np.ones((4, 1), dtype=int)}, ValueError, "one id per face"),
    ({"face_attributes": [1.0, 2.0, 3.0, 4.0]}, TypeError, "face_attributes must hold integer"),
    ({"face_attributes": [1, 2, 3, 2**31]}, ValueError, "face_attributes must fit 32-bit"),
    ({"face_attributes": "abcd"}, TypeError, "face_attributes must hold integer"),
]


@pytest.mark.parametrize("change, error, message", BAD, ids=[m for _, _, m in BAD])
def test_bad_input_is_refused_before_any_work(change, error, message):
    calls = []
    arguments = {"vertices": VERTICES, "faces": FACES, "progress": lambda *a: calls.append(a)}
    arguments.update(change)
    vertices = arguments.pop("vertices")
    faces = arguments.pop("faces")
    with pytest.raises(error, match=message):
        simplify(vertices, faces, **arguments)
    assert calls == []


def test_options_are_keyword_only():
    with pytest.raises(TypeError):
        simplify(VERTICES, FACES, 0.5)


def test_the_tetrahedron_itself_is_accepted():
    # The base of every case above is good input, so each failure is the change's doing.
    out = simplify(VERTICES, FACES, ratio=1.0, face_attributes=[1, 2, 3, 4],
                   progress=lambda *a: None)
    assert len(out.faces) == 4 and out.result.status == 1
