# The compiled part of meshsimplifier; meshsimplifier.simplify checks the arguments and calls it.
from typing import Any, Callable, Dict, Optional

import numpy as np

def simplify(
    vertices: np.ndarray,
    face_starts: np.ndarray,
    face_vertices: np.ndarray,
    face_attributes: Optional[np.ndarray],
    qslim_type: int,
    target_kind: str,
    ratio: float,
    percent: float,
    target: int,
    progress: Optional[Callable[[int, int], Any]],
    check_signals: bool,
) -> Dict[str, Any]: ...
