"""The analysis calls: tables and erased page, skew, cell images.

Every call runs the program's own page pipeline (binarising, resolution, deskewing, halving a
page above the library's size limit, the analysis) on a context of its own inside the library,
and releases the interpreter lock while it works on the pixels, so threads may analyse pages in
parallel. The library's messages
of a call are collected for that call alone: a call that fails with a message raises
`OstraneError` carrying the library's text; one that merely finds nothing returns an empty
result; one that succeeds with messages warns with `OstraneWarning`.
"""

from __future__ import annotations

import functools
import warnings
from dataclasses import dataclass, field
import json
import os
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _ostrane
from .pages import (MAX_DPI, MIN_DPI, PackedPage, PathLike, _check_threshold, as_packed,
                    dpi_to_resolution)
from .records import Cell, Rect, Table, WholeCell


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
    """A cut-out: ``image`` is a bool array, True = ink, of ``rect``, whose left and right
    edges the library widened to whole bytes. A cell without an inside (a cell whose inner
    rectangle is less than a pixel high or wide) gives an empty (0 x 0) image.

    ``to_pil()`` gives a Pillow image of mode "1", black writing on white, as a user saves it;
    ``numpy.asarray(cut)`` is the bool array."""

    image: np.ndarray = field(repr=False)
    rect: Rect

    @property
    def empty(self) -> bool:
        return self.image.size == 0

    def __array__(self, dtype=None) -> np.ndarray:
        return self.image if dtype is None else self.image.astype(dtype)

    def to_pil(self):
        from PIL import Image

        if self.empty:
            return Image.new("1", (0, 0), 1)
        return Image.fromarray(~self.image)


RectLike = Union[Rect, Cell, WholeCell, Tuple[int, int, int, int], Sequence[int]]


def _rect_tuple(rect: RectLike) -> Tuple[int, int, int, int]:
    if isinstance(rect, (Rect, Cell, WholeCell)):
        return (rect.left, rect.top, rect.right, rect.bottom)
    values = tuple(int(v) for v in rect)
    if len(values) != 4:
        raise ValueError("a rectangle is (left, top, right, bottom), got %r" % (rect,))
    if not all(-2 ** 31 <= v < 2 ** 31 for v in values):
        raise ValueError("a rectangle's coordinates are 32-bit ints, got %r" % (rect,))
    return values  # type: ignore[return-value]


def _cut(array: np.ndarray, width: Optional[int], rect: RectLike) -> CellImage:
    if isinstance(rect, (Cell, WholeCell)) and (rect.right < rect.left or rect.bottom < rect.top):
        # A cell squeezed between its rulings has nothing inside: an empty cut-out, so that a
        # loop over a table's cells runs through.
        return CellImage(np.zeros((0, 0), bool), rect.rect)
    image, widened, messages = _ostrane.cut_cell(array, _rect_tuple(rect), width)
    if image is None:
        raise OstraneError(messages or ["the cell could not be cut out"])
    return CellImage(image, Rect(*widened))


class AnalysisResult:
    """What `analyze` found on a page.

    ``tables``: the tables in reading order (top, then left); empty when the page holds none.
    ``page``: the page as a bool array, True = ink, with the found ruling lines erased (the
    page unchanged when nothing was found), turned level first when ``deskew`` asked for it.
    ``messages``: the library's reports during the call (none on a clean run).
    ``dpi``: the resolution the page was analysed at, and ``resolution`` with it where it came
    from (``"file"``, ``"option"``: the ``dpi`` argument, ``"default"``: 300 dpi), as in the
    program's JSON; ``reduced``: None, or the factor and size of the halved page the library
    analysed (coordinates stay in the page's own pixels); ``deskew``: None, or the measured
    skew and whether the page was turned; ``threshold``: the grey a grey or colour page was
    binarised at, else None. ``record``: for a page read by `analyze_file`, the page's object
    of the program's JSON output, as ``ostrane analyze --json`` writes it.
    """

    def __init__(self, tables: List[Table], packed: np.ndarray, width: int, height: int,
                 dpi: float, messages: List[str], info: Optional[Dict[str, Any]] = None,
                 threshold: Optional[int] = None, record: Optional[Dict[str, Any]] = None):
        self.tables = tables
        self.width = width
        self.height = height
        self.dpi = dpi
        self.messages = messages
        self.threshold = threshold
        self.record = record
        self._packed = packed
        info = info or {}
        self.resolution = {"dpi": info.get("dpi", dpi),
                           "pixels_per_metre": info.get("pixels_per_metre",
                                                        dpi_to_resolution(dpi)),
                           "from": info.get("from", "option")}
        factor = info.get("factor", 1)
        analysed = info.get("analysed", (width, height))
        self.reduced = None if factor == 1 else {
            "factor": factor, "width": analysed[0], "height": analysed[1],
            "dpi": int(round(self.resolution["pixels_per_metre"] / factor * 0.0254))}
        deskew = info.get("deskew")
        self.deskew = None if deskew is None else {
            "skew": deskew[2] if deskew[0] else None, "scale": deskew[3] if deskew[0] else None,
            "degrees": deskew[4] if deskew[0] else None, "measured": bool(deskew[0]),
            "rotated": bool(deskew[1])}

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
            "resolution": dict(self.resolution),
            "tables": [t.to_dict() for t in self.tables],
            "messages": list(self.messages),
        }


def _dpi_option(dpi: Optional[float]) -> int:
    """0 for "the page's own resolution, else 300 dpi", else the resolution, checked."""
    if dpi is None:
        return 0
    dpi_to_resolution(dpi)  # the type and sign checks
    if not MIN_DPI <= dpi <= MAX_DPI:
        raise ValueError("dpi must be %d to %d (the resolutions the library analyses at), got %r"
                         % (MIN_DPI, MAX_DPI, dpi))
    return int(round(dpi))


def _result(tables, erased, width: int, info: Dict[str, Any], messages: List[str],
            threshold: Optional[int], record: Optional[Dict[str, Any]] = None) -> AnalysisResult:
    if not tables and messages:
        raise OstraneError(messages)
    if messages:
        warnings.warn("; ".join(messages), OstraneWarning, stacklevel=3)
    return AnalysisResult([Table.from_data(t) for t in tables], erased, width, erased.shape[0],
                          info["dpi"], messages, info, threshold, record)


def analyze(page: Any, dpi: Optional[float] = None, single_block: bool = False,
            shading_filter: bool = True, threshold: Optional[int] = None,
            deskew: bool = False, text: bool = False, language: str = "eng") -> AnalysisResult:
    """Finds the tables of a page and erases their ruling lines from a copy of it, as the
    program's ``analyze`` does.

    ``page``: a page as `read_page` gives it (which carries the file's resolution), a 2-D bool
    array (True = ink), a uint8 grey or colour array or a Pillow image (binarised as the
    program binarises a grey or colour file: dark = ink, Otsu's threshold unless ``threshold``
    is given); the caller's page is never changed. ``dpi``: the page's resolution, 75 to 1200;
    None takes the one the page states (a page read from a file), else 300 dpi.
    ``single_block``: analyse every ruling of the page as one block and report it as one table
    (the C interface's GetFormStructure); otherwise every table of the page apart, stray rules
    left on the page (GetFormTables). ``shading_filter``: dot textures (grey shading) and the
    writing inside them are not taken for rulings; False gives the analysis without that filter
    (the single block never filters). ``deskew``: turn a page skewed above 0.05 degrees level
    first (the result's page is then the turned page, its erased rulings removed).
    ``text``: recognise the text of every cell (``cell.text``, ``table.to_pandas()``), in
    ``language`` ("eng", "eng+deu": the recogniser's data packages); missing language data
    raises ValueError naming the package.
    """
    dpi_option = _dpi_option(dpi)
    packed = as_packed(page, threshold)
    tables, erased, prepared, info, messages = _ostrane.analyze(
        packed.bits, int(packed.width), float(packed.ppm or 0), dpi_option,
        int(packed.threshold or 0), threshold is not None, bool(single_block),
        bool(shading_filter), bool(deskew), bool(text), str(language))
    return _result(tables, erased, int(packed.width), info, messages, packed.threshold)


def analyze_file(path: PathLike, page: Optional[int] = None, dpi: Optional[float] = None,
                 single_block: bool = False, shading_filter: bool = True,
                 threshold: Optional[int] = None, deskew: bool = False, text: bool = False,
                 language: str = "eng") -> List[AnalysisResult]:
    """Every page of an image file (or page ``page``, from 1, alone) through the program's
    pipeline, exactly as ``ostrane analyze`` runs it: one `AnalysisResult` a page, whose
    ``record`` is the page's object of the program's JSON. A file or page that cannot be read
    raises ValueError with the program's reason; an absent page IndexError. ``text`` and
    ``language`` as for `analyze` (the records are then schema 2, as ``--text`` writes them);
    a PDF page is rendered at ``dpi``, else 300 dpi."""
    name = os.fspath(path)
    runs = _ostrane.analyze_file(name, -1 if page is None else _page_index(page),
                                 _dpi_option(dpi), _check_threshold(threshold),
                                 bool(single_block), bool(shading_filter), bool(deskew),
                                 bool(text), str(language))
    results = []
    for text, tables, erased, prepared, width, notes in runs:
        record = json.loads(text)
        if "error" in record and erased is None:
            raise ValueError("%s: %s" % (name, record["error"]))
        info = dict(record["resolution"])
        reduced = record.get("reduced")
        info["factor"] = reduced["factor"] if reduced else 1
        info["analysed"] = (reduced["width"], reduced["height"]) if reduced else \
            (record["width"], record["height"])
        d = record.get("deskew")
        info["deskew"] = None if d is None else (d["measured"], d["rotated"], d.get("skew") or 0,
                                                 d.get("scale") or 0, d.get("degrees") or 0.0)
        binarised = record.get("binarised")
        results.append(_result(tables, erased, width, info, list(notes),
                               binarised["threshold"] if binarised else None, record))
    return results


def _page_index(page: int) -> int:
    if isinstance(page, bool) or not isinstance(page, (int, np.integer)) or page < 1:
        raise ValueError("page must be an int from 1, got %r" % (page,))
    return int(page) - 1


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


def skew(page: Any, dpi: Optional[float] = None, threshold: Optional[int] = None
         ) -> Optional[Skew]:
    """Estimates the page's skew from its longest rulings, as the program's ``skew`` does;
    None when the page holds nothing long enough to measure. The page is only read; pages and
    ``dpi`` as for `analyze`."""
    dpi_option = _dpi_option(dpi)
    packed = as_packed(page, threshold)
    found, scale, value, messages = _ostrane.skew(packed.bits, int(packed.width),
                                                  float(packed.ppm or 0), dpi_option)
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
    packed = as_packed(page)
    return _cut(packed.bits, int(packed.width), rect)
