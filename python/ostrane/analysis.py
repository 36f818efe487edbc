"""The analysis calls: tables and erased page, skew, cell images.

Every call works on a context of its own inside the library and releases the interpreter lock
while it works on the pixels, so threads may analyse pages in parallel. The library's messages
of a call are collected for that call alone: a call that fails with a message raises
`OstraneError` carrying the library's text; one that merely finds nothing returns an empty
result; one that succeeds with messages warns with `OstraneWarning`.
"""

from __future__ import annotations

import functools
import warnings
from dataclasses import dataclass, field
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _ostrane
from .pages import PackedPage, dpi_to_resolution, page_arguments
from .records import Cell, Rect, Table


class OstraneError(RuntimeError):
    """A library call failed; ``messages`` holds the library's texts, ``str()`` joins them."""

    def __init__(self, messages: Sequence[str]):
        self.messages = list(messages)
        super().__init__("; ".join(self.messages))


class OstraneWarning(UserWarning):
    """A call succeeded but the library reported something on the way (a ruling it could not
    erase for want of memory, say); the texts are also in the result's ``messages``."""


def _unpack(packed: np.ndarray, width: int) -> np.ndarray:
    return np.unpackbits(packed, axis=1, count=width).view(bool)


@dataclass(frozen=True)
class CellImage:
    """A cut-out: ``image`` is a bool array, True = black, of ``rect``, whose left and right
    edges the library widened to whole bytes."""

    image: np.ndarray = field(repr=False)
    rect: Rect


RectLike = Union[Rect, Cell, Tuple[int, int, int, int], Sequence[int]]


def _rect_tuple(rect: RectLike) -> Tuple[int, int, int, int]:
    if isinstance(rect, (Rect, Cell)):
        return (rect.left, rect.top, rect.right, rect.bottom)
    values = tuple(int(v) for v in rect)
    if len(values) != 4:
        raise ValueError("a rectangle is (left, top, right, bottom), got %r" % (rect,))
    if not all(-2 ** 31 <= v < 2 ** 31 for v in values):
        raise ValueError("a rectangle's coordinates are 32-bit ints, got %r" % (rect,))
    return values  # type: ignore[return-value]


def _cut(array: np.ndarray, width: Optional[int], rect: RectLike) -> CellImage:
    image, widened, messages = _ostrane.cut_cell(array, _rect_tuple(rect), width)
    if image is None:
        raise OstraneError(messages or ["the cell could not be cut out"])
    return CellImage(image, Rect(*widened))


class AnalysisResult:
    """What `analyze` found on a page.

    ``tables``: the tables in reading order (top, then left); empty when the page holds none.
    ``page``: the page as a bool array, True = black, with the found ruling lines erased (the
    page unchanged when nothing was found). ``messages``: the library's reports during the call
    (none on a clean run).
    """

    def __init__(self, tables: List[Table], packed: np.ndarray, width: int, height: int,
                 dpi: float, messages: List[str]):
        self.tables = tables
        self.width = width
        self.height = height
        self.dpi = dpi
        self.messages = messages
        self._packed = packed

    def __repr__(self) -> str:
        return "AnalysisResult(%d x %d, tables=%r)" % (
            self.width, self.height, [(t.rows, t.columns) for t in self.tables])

    @property
    def found(self) -> bool:
        return bool(self.tables)

    @property
    def table(self) -> Optional[Table]:
        """The first table, or None."""
        return self.tables[0] if self.tables else None

    @functools.cached_property
    def page(self) -> np.ndarray:
        return _unpack(self._packed, self.width)

    @property
    def packed_page(self) -> PackedPage:
        """The erased page in the library's layout, as the analysis left it."""
        return PackedPage(self._packed, self.width)

    def cell_image(self, rect: RectLike) -> CellImage:
        """Cuts a cell (or any rectangle) out of the erased page."""
        return _cut(self._packed, self.width, rect)

    def to_dict(self) -> Dict[str, Any]:
        """JSON-ready, with the names of the program's JSON output: size, resolution, tables,
        and the library's messages (the page itself is left out)."""
        return {
            "width": self.width,
            "height": self.height,
            "resolution": {"dpi": self.dpi, "pixels_per_metre": dpi_to_resolution(self.dpi)},
            "tables": [t.to_dict() for t in self.tables],
            "messages": list(self.messages),
        }


def analyze(page: Any, dpi: float = 300, single_block: bool = False,
            shading_filter: bool = True) -> AnalysisResult:
    """Finds the tables of a page and erases their ruling lines from a copy of it.

    ``page``: a 2-D bool or uint8 array (non-zero = black), a Pillow image or a `PackedPage`;
    the caller's page is never changed. ``dpi``: the page's resolution. ``single_block``: analyse every
    ruling of the page as one block and report it as one table (the C interface's
    GetFormStructure); otherwise every table of the page apart, stray rules left on the page
    (GetFormTables). ``shading_filter``: dot textures (grey shading) and the writing inside them
    are not taken for rulings; False gives the analysis without that filter (the single block
    never filters).
    """
    array, packed_width = page_arguments(page)
    resolution = dpi_to_resolution(dpi)
    found, tables, packed, messages = _ostrane.analyze(array, resolution, bool(single_block),
                                                       bool(shading_filter), packed_width)
    if not found and messages:
        raise OstraneError(messages)
    if messages:
        warnings.warn("; ".join(messages), OstraneWarning, stacklevel=2)
    height = packed.shape[0]
    width = array.shape[1] if packed_width is None else packed_width
    return AnalysisResult([Table.from_data(t) for t in tables], packed, width, height, dpi,
                          messages)


@dataclass(frozen=True)
class Skew:
    """The page's skew as ``skew / scale`` (scale is 2000): rows a ruling descends per column,
    positive when its right end lies lower."""

    skew: int
    scale: int

    @property
    def slope(self) -> float:
        return self.skew / self.scale

    @property
    def degrees(self) -> float:
        return float(np.degrees(np.arctan2(self.skew, self.scale)))

    def to_dict(self) -> Dict[str, Any]:
        return {"skew": self.skew, "scale": self.scale, "degrees": self.degrees}


def skew(page: Any, dpi: float = 300) -> Optional[Skew]:
    """Estimates the page's skew from its longest rulings; None when the page holds nothing
    long enough to measure. The page is only read."""
    array, packed_width = page_arguments(page)
    found, scale, value, messages = _ostrane.skew(array, dpi_to_resolution(dpi), packed_width)
    if not found:
        if messages:
            raise OstraneError(messages)
        return None
    return Skew(value, scale)


def cell_image(page: Any, rect: RectLike) -> CellImage:
    """Cuts ``rect`` (a `Rect`, a `Cell` or (left, top, right, bottom), inclusive) out of a page
    as the library's cell cutter does: whole bytes wide, the columns outside the rectangle
    white. Pass the erased page of an analysis (``result.page``, or use
    ``result.cell_image``) to get a cell without its rulings. A rectangle outside the page
    raises `OstraneError`."""
    array, packed_width = page_arguments(page)
    return _cut(array, packed_width, rect)
