"""Pages: what the package accepts as a page, and reading page files.

A page is a 2-D numpy array of bool or uint8, shape (height, width), non-zero = black, or a
Pillow image (dark pixels, below half intensity, are black). Sides above 10000 pixels are
refused, as the library refuses them.
"""

from __future__ import annotations

import os
import re
from typing import Any, Tuple, Union

import numpy as np

from . import _ostrane

MAX_PAGE_SIDE = _ostrane.MAX_PAGE_SIDE

PathLike = Union[str, "os.PathLike[str]"]


def _is_pillow_image(obj: Any) -> bool:
    try:
        from PIL import Image
    except ImportError:
        return False
    return isinstance(obj, Image.Image)


def as_page(page: Any) -> np.ndarray:
    """The page as a 2-D bool or uint8 array, checked; raises TypeError or ValueError."""
    if _is_pillow_image(page):
        page = np.asarray(page.convert("L")) < 128
    if not isinstance(page, np.ndarray):
        raise TypeError(
            "page must be a 2-D numpy array of bool or uint8 (non-zero = black) or a Pillow "
            "image, not %s" % type(page).__name__)
    if page.dtype != np.bool_ and page.dtype != np.uint8:
        raise TypeError(
            "page must be an array of bool or uint8 (non-zero = black), not %s" % page.dtype)
    if page.ndim != 2:
        raise ValueError(
            "page must be 2-D (height, width), got %d dimensions %s" % (page.ndim, page.shape))
    height, width = page.shape
    if height == 0 or width == 0:
        raise ValueError("page is empty: %d x %d pixels" % (width, height))
    if height > MAX_PAGE_SIDE or width > MAX_PAGE_SIDE:
        raise ValueError(
            "page is %d x %d pixels: sides above %d pixels are refused"
            % (width, height, MAX_PAGE_SIDE))
    return page


def dpi_to_resolution(dpi: float) -> int:
    """Pixels per metre for a resolution in dots per inch, rounded as the program rounds it."""
    if isinstance(dpi, bool) or not isinstance(dpi, (int, float, np.integer, np.floating)):
        raise TypeError("dpi must be a number, not %s" % type(dpi).__name__)
    if not dpi > 0:
        raise ValueError("dpi must be positive, got %r" % (dpi,))
    value = float(dpi) / 0.0254
    if value >= 2 ** 31:
        raise ValueError("dpi is too large: %r" % (dpi,))
    return int(value + 0.5)


_PBM_TOKEN = re.compile(rb"(?:\s|#[^\n]*\n?)*([^\s#]+)")


def _pbm_header(data: bytes) -> Tuple[bytes, int, int, int]:
    """(magic, width, height, offset of the raster) of a PBM file."""
    tokens = []
    pos = 0
    for _ in range(3):
        m = _PBM_TOKEN.match(data, pos)
        if not m:
            raise ValueError("not a PBM file: header cut short")
        tokens.append(m.group(1))
        pos = m.end()
    magic, w, h = tokens
    if magic not in (b"P1", b"P4"):
        raise ValueError("not a PBM file: magic %r" % magic)
    try:
        width, height = int(w), int(h)
    except ValueError:
        raise ValueError("not a PBM file: bad size %r x %r" % (w, h)) from None
    if width <= 0 or height <= 0:
        raise ValueError("PBM page has no pixels: %d x %d" % (width, height))
    return magic, width, height, pos + 1  # one whitespace byte ends the header


def read_pbm(path: PathLike) -> np.ndarray:
    """A P4 (binary) or P1 (plain) PBM file as a bool array, True = black."""
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, offset = _pbm_header(data)
    if magic == b"P4":
        per_row = (width + 7) // 8
        raster = np.frombuffer(data, dtype=np.uint8, count=-1, offset=min(offset, len(data)))
        if raster.size < per_row * height:
            raise ValueError("%s: PBM raster cut short" % os.fspath(path))
        rows = raster[: per_row * height].reshape(height, per_row)
        return np.unpackbits(rows, axis=1, count=width).astype(bool)
    digits = np.frombuffer(data, dtype=np.uint8, offset=min(offset - 1, len(data)))
    digits = digits[(digits == ord("0")) | (digits == ord("1"))]
    if digits.size < width * height:
        raise ValueError("%s: PBM raster cut short" % os.fspath(path))
    return (digits[: width * height] == ord("1")).reshape(height, width)


def read_page(path: PathLike) -> np.ndarray:
    """A page file as a bool array, True = black: PBM (P4, P1) directly, any other format that
    Pillow reads (PNG, TIFF, ...) through Pillow, dark pixels black (the first frame of a
    multi-page file)."""
    with open(path, "rb") as f:
        magic = f.read(2)
    if magic in (b"P1", b"P4"):
        return read_pbm(path)
    try:
        from PIL import Image
    except ImportError:
        raise ValueError(
            "%s: not a PBM file, and reading other formats needs Pillow (python3-pil)"
            % os.fspath(path)) from None
    with Image.open(path) as image:
        return np.asarray(image.convert("L")) < 128


def write_pbm(path: PathLike, page: Any) -> None:
    """Writes a page as a P4 PBM file."""
    page = as_page(page)
    height, width = page.shape
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (width, height))
        f.write(_ostrane.pack(page).tobytes())
