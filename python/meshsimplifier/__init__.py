"""Simplify triangle and polygon meshes held in NumPy arrays.

    import meshsimplifier
    vertices, faces, ids, info = meshsimplifier.simplify(vertices, faces, ratio=0.1)

The mesh takes the same road as in the command-line program meshsimplify once that has read a
file: the same checks and cleaning, a host surface built the same way, the same call of the
library's exported entry point, the same conversion back. So the same mesh and options give the
same vertices and triangles in the same order. One step of the program is left out: it welds
corners at equal positions while reading a file; arrays are taken as indexed.
"""

import math
import numbers
import threading
from dataclasses import dataclass
from typing import Any, Callable, Iterable, NamedTuple, Optional, Union

import numpy as np
import numpy.typing as npt

from . import _meshsimplifier
from ._version import __version__

__all__ = ["simplify", "Simplified", "SimplifyResult", "__version__"]

_INT_MAX = 2**31 - 1
_BORDERS = {"free": 1, "keep": 2, "lock": 4}
_QUALITIES = {"standard": 0, "best": 1}
_EXACT_INT_LIMIT = 2**53  # integers a float64 holds exactly
_INT64_MAX = 2**63 - 1


@dataclass(frozen=True)
class SimplifyResult:
    """What a run did.

    status is the library's status word: 1 simplified; 2 simplified, but the input had defects
    (non-manifold or duplicate edges, duplicate triangles) whose vertices were kept fixed.
    stopped is true when the progress callback returned a false answer: the result is partial.
    Counts are after cleaning (input) and of the result (output); input_triangles counts the
    triangles after triangulation. Times are in seconds: simplify_seconds is the whole entry
    point call, of which prepare (update, triangulation, conversion), contract (the contraction
    loop) and build (the result surface).
    """

    status: int
    status_text: str
    stopped: bool
    input_vertices: int
    input_faces: int
    input_triangles: int
    dropped_faces: int
    unused_vertices: int
    target: int
    output_vertices: int
    output_triangles: int
    simplify_seconds: float
    prepare_seconds: float
    contract_seconds: float
    build_seconds: float


class Simplified(NamedTuple):
    """What simplify returns: the result mesh and what the run did."""

    vertices: np.ndarray  # float64, (n, 3)
    faces: np.ndarray  # (m, 3): int32 when the faces came as an int32 array, else int64
    face_attributes: Optional[np.ndarray]  # (m,) the id each triangle carries, when ids were given
    result: SimplifyResult


def simplify(vertices: npt.ArrayLike,
             faces: Union[npt.ArrayLike, Iterable[Iterable[int]]],
             *,
             ratio: Optional[float] = None,
             target: Optional[int] = None,
             percent: Optional[float] = None,
             border: str = "keep",
             quality: str = "standard",
             face_attributes: Optional[npt.ArrayLike] = None,
             progress: Optional[Callable[[int, int], Optional[bool]]] = None,
             blocks: Union[str, int] = "auto",
             executor: Optional[Any] = None) -> Simplified:
    """Simplifies a mesh and returns Simplified(vertices, faces, face_attributes, result).

    Arguments:
    vertices         (n, 3) numbers, finite.
    faces            (m, 3) vertex indices; or polygons: an (m, k) array whose rows end in -1
                     padding, or a sequence of index sequences. Polygons are triangulated by the
                     host surface. Repeated consecutive corners are removed and faces left with
                     fewer than three corners dropped (counted in result.dropped_faces); vertices
                     no face uses are left out of the result.
    ratio            fraction of the triangles to keep, 0 to 1 (the default, 0.5, when none of
                     ratio, target and percent is given); the target is floor(ratio * triangles).
    target           triangles to keep, 0 to 2**31 - 1.
    percent          0 to 100, the entry point's own percentage mode.
    border           "free" (border vertices move like any other), "keep" (they stay on their
                     border lines) or "lock" (they never move).
    quality          "standard" or "best": closer to the input at the same triangle count, a
                     little slower (see the README).
    face_attributes  one integer id per input face (32-bit range); each result triangle carries
                     the id of the face it came from. -1 means none.
    progress         called as progress(current_triangles, target_triangles) when the
                     contraction starts and then at most about ten times a second; an answer
                     that is false by Python's truth test (False, 0, numpy.False_; None is not
                     an answer and goes on) stops the run with the partial result
                     (result.stopped). An exception it raises, or that the truth test of its
                     answer raises, stops the run and is raised from simplify once the library
                     has returned. With blocks it is called from the second pass on.
    blocks           "auto" (blocks from 1,000,000 triangles up), "off" (one call of the
                     library), or about how many triangles per block: the mesh is cut into
                     blocks, each simplified with its cut frozen to a little above its share,
                     then the joined mesh once more with the border mode to the target.
    executor         with blocks: None runs the blocks on this process's threads; an object
                     with submit (a concurrent.futures executor, a dask.distributed Client)
                     runs each block as one of its tasks. The result is the same either way.

    Returns Simplified, a named tuple:
    vertices         float64 (n, 3), the result's vertices.
    faces            (m, 3) vertex indices into vertices; int32 when faces came as an int32
                     array, else int64.
    face_attributes  (m,) the id each triangle carries, in the dtype it came in; None when no
                     ids were given.
    result           SimplifyResult: status, counts and phase times.

    Wrong types raise TypeError, wrong shapes or values ValueError, before any work. The inputs
    are never modified. The GIL is released while the library works, so several threads can
    simplify at once. Ctrl-C stops the run and raises KeyboardInterrupt once the library has
    returned.
    """
    vertex_array = _vertices(vertices)
    starts, corners, face_count = _faces(faces, len(vertex_array))
    ids, ids_dtype = _attributes(face_attributes, face_count)
    kind, ratio, percent, target = _target(ratio, target, percent)
    if not isinstance(border, str):
        raise TypeError(f"border must be a string, got {type(border).__name__}")
    if border not in _BORDERS:
        raise ValueError(f"border must be 'free', 'keep' or 'lock', got {border!r}")
    if not isinstance(quality, str):
        raise TypeError(f"quality must be a string, got {type(quality).__name__}")
    if quality not in _QUALITIES:
        raise ValueError(f"quality must be 'standard' or 'best', got {quality!r}")
    if progress is not None and not callable(progress):
        raise TypeError(f"progress must be callable or None, got {type(progress).__name__}")
    block_setting = _blocks(blocks)
    if executor is not None and not callable(getattr(executor, "submit", None)):
        raise TypeError(f"executor must have a submit method, got {type(executor).__name__}")

    main_thread = threading.current_thread() is threading.main_thread()
    if executor is None:
        raw = _meshsimplifier.simplify(
            vertex_array, starts, corners, ids, _BORDERS[border], _QUALITIES[quality], kind,
            ratio, percent, target, progress, main_thread, block_setting)
    else:
        # A mesh that goes through one call comes as a job of no blocks.
        job = _meshsimplifier.plan_blocks(vertex_array, starts, corners, ids, _BORDERS[border],
                                          _QUALITIES[quality], kind, ratio, percent, target,
                                          block_setting)
        raw = job.finish(_run_blocks(job, executor), progress, main_thread)

    out_faces = raw["faces"]
    if isinstance(faces, np.ndarray) and faces.dtype == np.int32:
        out_faces = out_faces.astype(np.int32)
    out_ids = raw["face_attributes"]
    if out_ids is not None:
        out_ids = out_ids.astype(ids_dtype)
    status_text = raw["status_text"]
    if raw["stopped_by_callback"]:
        status_text += "; stopped early by the progress callback, so the result is partial"
    result = SimplifyResult(
        status=raw["status"], status_text=status_text, stopped=raw["stopped"],
        input_vertices=raw["input_vertices"], input_faces=raw["input_faces"],
        input_triangles=raw["input_triangles"], dropped_faces=raw["dropped_faces"],
        unused_vertices=raw["unused_vertices"], target=raw["target"],
        output_vertices=raw["output_vertices"], output_triangles=raw["output_triangles"],
        simplify_seconds=raw["simplify_seconds"], prepare_seconds=raw["prepare_seconds"],
        contract_seconds=raw["contract_seconds"], build_seconds=raw["build_seconds"])
    return Simplified(raw["vertices"], out_faces, out_ids, result)


def _blocks(blocks):
    """The blocks setting as the compiled part takes it: -1 auto, 0 off, else triangles."""
    if isinstance(blocks, str):
        if blocks not in ("auto", "off"):
            raise ValueError(f"blocks must be 'auto', 'off' or a number of triangles, "
                             f"got {blocks!r}")
        return -1 if blocks == "auto" else 0
    if isinstance(blocks, (bool, np.bool_)) or not isinstance(blocks, numbers.Integral):
        raise TypeError(f"blocks must be 'auto', 'off' or an integer, got {type(blocks).__name__}")
    if not 1 <= int(blocks) <= _INT_MAX:
        raise ValueError(f"blocks must lie between 1 and {_INT_MAX}, got {int(blocks)}")
    return int(blocks)


def _simplify_block(vertices, face_starts, face_vertices, face_attributes, shared_count, target,
                    qslim_type, quality):
    """One block of the first pass, as an executor's task (a module function, so that it
    pickles by name)."""
    return _meshsimplifier.simplify_block(vertices, face_starts, face_vertices, face_attributes,
                                          shared_count, target, qslim_type, quality)


def _run_blocks(job, executor):
    """Every block through the executor, results in block order; a failed block fails the run
    by name."""
    count = job.block_count
    futures = [executor.submit(_simplify_block, *job.block(k)) for k in range(count)]
    results = []
    for k, future in enumerate(futures):
        try:
            results.append(future.result())
        except Exception as error:
            for rest in futures[k + 1:]:
                rest.cancel()
            raise RuntimeError(f"block {k + 1} of {count}: {error}") from error
    return results


def _vertices(vertices):
    try:
        array = np.asarray(vertices)
    except ValueError as error:  # a ragged nested list
        raise ValueError(f"vertices must be an (n, 3) array of numbers: {error}") from None
    kind = array.dtype.kind
    if kind not in "fiu" or (kind == "f" and array.dtype.itemsize > 8):
        raise TypeError(f"vertices must hold float or integer numbers, got {array.dtype}")
    if array.ndim != 2 or array.shape[1] != 3:
        raise ValueError(f"vertices must have shape (n, 3), got {array.shape}")
    if array.shape[0] == 0:
        raise ValueError("vertices holds no vertices")
    if kind == "f":
        bad = ~np.isfinite(array).all(axis=1)
        if bad.any():
            i = int(np.flatnonzero(bad)[0])
            raise ValueError(
                f"vertex {i} has a coordinate that is not a finite number: {array[i].tolist()}")
    elif array.dtype.itemsize == 8 and array.size and np.abs(array).max() > _EXACT_INT_LIMIT:
        raise ValueError("vertices hold integers too large for a float64 to hold exactly")
    return np.array(array, dtype=np.float64, order="C", copy=True)


def _check_index_dtype(array, what):
    if array.dtype.kind not in "iu":
        raise TypeError(f"{what} must hold integer vertex indices, got {array.dtype}")


def _faces(faces, vertex_count):
    """(starts, corners, face count): face f runs over corners[starts[f]:starts[f + 1]]."""
    if isinstance(faces, (str, bytes)) or faces is None:
        raise TypeError(f"faces must be an array or a sequence of faces, got "
                        f"{type(faces).__name__}")
    if isinstance(faces, np.ndarray):
        # An object array holds polygons of different sizes, like a list of them.
        array = None if faces.dtype == object else faces
    else:
        try:
            faces = list(faces)  # also takes a generator, which np.asarray would not
        except TypeError:
            raise TypeError(f"faces must be an array or a sequence of faces, got "
                            f"{type(faces).__name__}") from None
        array = _rectangular(faces)
    if array is not None and array.size == 0:
        raise ValueError("faces holds no faces")
    if array is not None:
        _check_index_dtype(array, "faces")
        if array.ndim != 2 or array.shape[1] < 3:
            raise ValueError(f"faces must have shape (m, 3), or (m, k) with k >= 3 for polygons "
                             f"padded with -1, got {array.shape}")
        _check_index_range(array.ravel(), vertex_count, row_length=array.shape[1])
        rows = array.astype(np.int64)
        padding = rows == -1
        counts = (~padding).sum(axis=1)
        trailing = np.arange(rows.shape[1])[None, :] >= counts[:, None]
        misplaced = np.flatnonzero((padding != trailing).any(axis=1))
        if misplaced.size:
            f = int(misplaced[0])
            raise ValueError(f"face {f} has -1 before a corner ({rows[f].tolist()}); -1 may "
                             f"only pad the end of a row")
        corners = rows[~padding]
    else:
        lengths, parts = [], []
        for f, face in enumerate(faces):
            part = np.asarray(face)
            if part.ndim != 1:
                raise ValueError(f"face {f} must be a sequence of vertex indices")
            if part.size:
                _check_index_dtype(part, f"face {f}")
                _check_index_range(part, vertex_count, face=f)
            lengths.append(part.size)
            parts.append(part.astype(np.int64))
        counts = np.array(lengths, dtype=np.int64)
        corners = np.concatenate(parts) if parts else np.zeros(0, dtype=np.int64)
    if counts.size == 0:
        raise ValueError("faces holds no faces")
    short = np.flatnonzero(counts < 3)
    if short.size:
        f = int(short[0])
        raise ValueError(f"face {f} has {int(counts[f])} corners; a face needs at least 3")
    starts = np.zeros(counts.size + 1, dtype=np.int64)
    np.cumsum(counts, out=starts[1:])
    outside = np.flatnonzero((corners < 0) | (corners >= vertex_count))
    if outside.size:
        k = int(outside[0])
        f = int(np.searchsorted(starts, k, side="right") - 1)
        raise ValueError(f"face {f} refers to vertex {int(corners[k])}, but the vertex indices "
                         f"run from 0 to {vertex_count - 1}")
    return starts, np.ascontiguousarray(corners), counts.size


def _check_index_range(indices, vertex_count, face=None, row_length=None):
    """Refuses indices that int64 cannot hold (unsigned ones from 2**63), before a conversion
    would wrap them into other numbers (-1, the padding, among them). indices is one face
    (face given) or the rows of an (m, row_length) array, flattened."""
    if indices.dtype.kind != "u" or not indices.size or int(indices.max()) <= _INT64_MAX:
        return
    k = int(np.flatnonzero(indices > _INT64_MAX)[0])
    if face is None:
        face = k // row_length
    raise ValueError(f"face {face} refers to vertex {int(indices[k])}, but the vertex indices "
                     f"run from 0 to {vertex_count - 1}")


def _rectangular(faces):
    """faces as a 2-D array when it is a rectangular nested sequence, else None (polygons)."""
    try:
        array = np.asarray(faces)
    except ValueError:  # ragged: a list of polygons
        return None
    return None if array.dtype == object else array


def _attributes(face_attributes, face_count):
    if face_attributes is None:
        return None, None
    ids = np.asarray(face_attributes)
    if ids.dtype.kind not in "iu":
        raise TypeError(f"face_attributes must hold integer ids, got {ids.dtype}")
    if ids.shape != (face_count,):
        raise ValueError(f"face_attributes must hold one id per face, shape ({face_count},), "
                         f"got {ids.shape}")
    if ids.size and (ids.min() < -_INT_MAX - 1 or ids.max() > _INT_MAX):
        raise ValueError("face_attributes must fit 32-bit integers")
    return np.array(ids, dtype=np.int64, order="C", copy=True), ids.dtype


def _real(value, name, low, high):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a number, got {type(value).__name__}")
    value = float(value)
    if not (math.isfinite(value) and low <= value <= high):
        raise ValueError(f"{name} must lie between {low:g} and {high:g}, got {value!r}")
    return value


def _target(ratio, target, percent):
    """(kind, ratio, percent, target): exactly one kind; ratio 0.5 when none is given."""
    given = [name for name, value in (("ratio", ratio), ("target", target), ("percent", percent))
             if value is not None]
    if len(given) > 1:
        raise ValueError(f"give at most one of ratio, target and percent, got {', '.join(given)}")
    kind = given[0] if given else "ratio"
    ratio = 0.5 if ratio is None else _real(ratio, "ratio", 0.0, 1.0)
    percent = 50.0 if percent is None else _real(percent, "percent", 0.0, 100.0)
    if target is None:
        target = 0
    elif isinstance(target, (bool, np.bool_)) or not isinstance(target, numbers.Integral):
        raise TypeError(f"target must be an integer, got {type(target).__name__}")
    elif not 0 <= int(target) <= _INT_MAX:
        raise ValueError(f"target must lie between 0 and {_INT_MAX}, got {int(target)}")
    return kind, ratio, percent, int(target)
