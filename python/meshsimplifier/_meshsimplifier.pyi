# The compiled part of meshsimplifier; meshsimplifier.simplify checks the arguments and calls it.
from typing import Any, Callable, Dict, List, Optional, Tuple

import numpy as np

def simplify(
    vertices: np.ndarray,
    face_starts: np.ndarray,
    face_vertices: np.ndarray,
    face_attributes: Optional[np.ndarray],
    qslim_type: int,
    quality: int,
    target_kind: str,
    ratio: float,
    percent: float,
    target: int,
    progress: Optional[Callable[[int, int], Any]],
    check_signals: bool,
    blocks: int,
) -> Dict[str, Any]: ...

# A block as its arrays: (vertices, face starts, face vertices, ids or None, shared vertex count,
# first-pass target, QSLIM type, quality); a block's result the same up to the shared count,
# then (status, kept whole).
BlockArrays = Tuple[np.ndarray, np.ndarray, np.ndarray, Optional[np.ndarray], int, int, int, int]
BlockResult = Tuple[np.ndarray, np.ndarray, np.ndarray, Optional[np.ndarray], int, int, bool]

class BlockJob:
    @property
    def block_count(self) -> int: ...
    def block(self, index: int) -> BlockArrays: ...
    def finish(
        self,
        results: List[BlockResult],
        progress: Optional[Callable[[int, int], Any]],
        check_signals: bool,
    ) -> Dict[str, Any]: ...

def plan_blocks(
    vertices: np.ndarray,
    face_starts: np.ndarray,
    face_vertices: np.ndarray,
    face_attributes: Optional[np.ndarray],
    qslim_type: int,
    quality: int,
    target_kind: str,
    ratio: float,
    percent: float,
    target: int,
    blocks: int,
) -> BlockJob: ...

def simplify_block(
    vertices: np.ndarray,
    face_starts: np.ndarray,
    face_vertices: np.ndarray,
    face_attributes: Optional[np.ndarray],
    shared_count: int,
    target: int,
    qslim_type: int,
    quality: int,
) -> BlockResult: ...
