"""Pages: what the package accepts as a page, and reading page files.

A page is a 2-D numpy array of bool or uint8, shape (height, width), non-zero = black; a Pillow
image (dark pixels, below half intensity, are black); or a `PackedPage`, rows already in the
library's 1-bit layout (what `read_page(path, packed=True)` gives for a PBM file, without
unpacking it). Sides above 10000 pixels are refused, as the library refuses them.
"""

from __future__ import annotations

import os
import re
from dataclasses import dataclass
from typing import Any, Optional, Tuple, Union

import numpy as np

from . import _ostrane

MAX_PAGE_SIDE = _ostrane.MAX_PAGE_SIDE

PathLike = Union[str, "os.PathLike[str]"]


@dataclass(frozen=True)
class PackedPage:
    """A page in the library's layout: ``bits`` is (height, (width + 7) // 8 or more) uint8,
    1 = black, the most significant bit the leftmost pixel; the spare bits at the end of each
    row are not part of the page."""

    bits: np.ndarray
    width: int

    @property
    def height(self) -> int:
        return int(self.bits.shape[0])

    @property
    def shape(self) -> Tuple[int, int]:
        return (self.height, self.width)

    def unpack(self) -> np.ndarray:
        """The page as a bool array, True = black."""
        return np.unpackbits(self.bits, axis=1, count=self.width).view(bool)


def _is_pillow_image(obj: Any) -> bool:
    try:
        from PIL import Image
    except ImportError:
        return False
    return isinstance(obj, Image.Image)


def _check_sides(width: int, height: int) -> None:
    if height <= 0 or width <= 0:
        raise ValueError("page is empty: %d x %d pixels" % (width, height))
    if height > MAX_PAGE_SIDE or width > MAX_PAGE_SIDE:
        raise ValueError(
            "page is %d x %d pixels: sides above %d pixels are refused"
            % (width, height, MAX_PAGE_SIDE))


def _check_packed(page: PackedPage) -> PackedPage:
    bits = page.bits
    if not isinstance(bits, np.ndarray) or bits.dtype != np.uint8 or bits.ndim != 2:
        raise TypeError("a packed page's bits must be a 2-D uint8 array")
    if isinstance(page.width, bool) or not isinstance(page.width, (int, np.integer)):
        raise TypeError("a packed page's width must be an int")
    _check_sides(int(page.width), bits.shape[0])
    if bits.shape[1] < (page.width + 7) // 8:
        raise ValueError("packed rows of %d bytes are too short for %d pixels"
                         % (bits.shape[1], page.width))
    if bits.strides[1] != 1:
        page = PackedPage(np.ascontiguousarray(bits), int(page.width))
    return page


def page_arguments(page: Any) -> Tuple[np.ndarray, Optional[int]]:
    """What the compiled module takes for a page: (pixels, None) or (packed rows, width)."""
    if isinstance(page, PackedPage):
        page = _check_packed(page)
        return page.bits, int(page.width)
    return as_page(page), None


def as_page(page: Any) -> np.ndarray:
    """The page as a 2-D bool or uint8 array, checked; raises TypeError or ValueError."""
    if isinstance(page, PackedPage):
        return _check_packed(page).unpack()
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
    _check_sides(page.shape[1], page.shape[0])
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


def read_pbm(path: PathLike, packed: bool = False) -> Union[np.ndarray, PackedPage]:
    """A P4 (binary) or P1 (plain) PBM file as a bool array, True = black; or, with
    ``packed``, as a `PackedPage` (a P4 raster as it is in the file)."""
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, offset = _pbm_header(data)
    if magic == b"P4":
        per_row = (width + 7) // 8
        raster = np.frombuffer(data, dtype=np.uint8, count=-1, offset=min(offset, len(data)))
        if raster.size < per_row * height:
            raise ValueError("%s: PBM raster cut short" % os.fspath(path))
        page = PackedPage(raster[: per_row * height].reshape(height, per_row), width)
        return page if packed else page.unpack()
    digits = np.frombuffer(data, dtype=np.uint8, offset=min(offset - 1, len(data)))
    digits = digits[(digits == ord("0")) | (digits == ord("1"))]
    if digits.size < width * height:
        raise ValueError("%s: PBM raster cut short" % os.fspath(path))
    pixels = (digits[: width * height] == ord("1")).reshape(height, width)
    return PackedPage(_ostrane.pack(pixels), width) if packed else pixels


def read_page(path: PathLike, packed: bool = False) -> Union[np.ndarray, PackedPage]:
    """A page file as a bool array, True = black: PBM (P4, P1) directly, any other format that
    Pillow reads (PNG, TIFF, ...) through Pillow, dark pixels black (the first frame of a
    multi-page file). With ``packed``, a `PackedPage` instead, which the analysis takes without
    packing it again."""
    with open(path, "rb") as f:
        magic = f.read(2)
    if magic in (b"P1", b"P4"):
        return read_pbm(path, packed)
    try:
        from PIL import Image
    except ImportError:
        raise ValueError(
            "%s: not a PBM file, and reading other formats needs Pillow (python3-pil)"
            % os.fspath(path)) from None
    with Image.open(path) as image:
        pixels = np.asarray(image.convert("L")) < 128
    if packed:
        _check_sides(pixels.shape[1], pixels.shape[0])
        return PackedPage(_ostrane.pack(pixels), pixels.shape[1])
    return pixels


def write_pbm(path: PathLike, page: Any) -> None:
    """Writes a page as a P4 PBM file."""
    array, packed_width = page_arguments(page)
    rows = _ostrane.pack(array, packed_width)
    width = array.shape[1] if packed_width is None else packed_width
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (width, rows.shape[0]))
        f.write(rows.tobytes())
