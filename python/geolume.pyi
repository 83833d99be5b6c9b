"""Procedural eroded terrain (Orvashel Geolume): the plug-in in this process, with the program's
parameters, messages and results."""
from typing import Any, Callable, Optional, TypedDict

import numpy as np
import numpy.typing as npt

Grid = npt.NDArray[np.float32]

class Masks(TypedDict):
    wetness: Grid
    deposition: Grid
    flow: Grid
    cavity: Grid
    ridges: Grid
    talus: Grid

class Solve(TypedDict):
    resolution: int
    device: str
    onGpu: int
    solveMs: float
    solveKey: str
    size: float
    threads: int
    height: Grid
    waterSum: Grid
    heightChange: Grid
    riverMask: Grid
    dropFlow: Grid
    masks: Masks
    buffers: dict[str, int]

class MeshArrays(TypedDict):
    vertices: npt.NDArray[np.float32]
    faces: npt.NDArray[np.uint32]
    normals: npt.NDArray[np.float32]
    uv: npt.NDArray[np.float32]
    colors: npt.NDArray[np.float32]
    materials: npt.NDArray[np.uint16]

class Shade(TypedDict):
    r: float
    g: float
    b: float
    mono: float

Value = bool | int | float | str | tuple[float, float, float]
Progress = Callable[[str, int, int], Any]

def params(group: str = "terrain") -> list[dict[str, Any]]: ...
def load(path: str, name: str = "Terrain") -> Terrain: ...
def cancel() -> None: ...
def undo() -> None: ...
def redo() -> None: ...
def profiles() -> list[str]: ...

class Terrain:
    params: list[dict[str, Any]]
    def __init__(self, **params: Value) -> None: ...
    @property
    def name(self) -> str: ...
    def set(self, **params: Value) -> None: ...
    def values(self) -> dict[str, Any]: ...
    def solve(self, threads: Optional[int] = None, deterministic: bool = False,
              progress: Optional[Progress] = None, render_resolution: int = 0) -> Solve: ...
    def mesh(self) -> MeshArrays: ...
    def material(self, **params: Value) -> dict[str, Any]: ...
    def shade(self, u: float, v: float) -> Shade: ...
    def preview(self, size: int = 256, flat: bool = False) -> npt.NDArray[np.uint8]: ...
    def export(self, folder: str, profile: str = "", exr: bool = False, tiles: int = 0,
               unit_scale: float = 1.0, progress: Optional[Progress] = None) -> dict[str, Any]: ...
    def paint(self, layer: int, u: float, v: float, radius: float, strength: float) -> None: ...
    def sculpt(self, mode: str, u: float, v: float, radius: float, strength: float) -> bool: ...
    def save(self, path: str) -> None: ...
