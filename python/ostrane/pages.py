"""Pages: what the package accepts as a page, and reading page files.

A page is any of:

- a 2-D bool numpy array, shape (height, width): True = ink (black);
- a 2-D uint8 array of grey (0 black ... 255 white), or a 3-D uint8 array (height, width,
  channels) of grey + alpha, RGB or RGBA: binarised as the program binarises a grey or colour
  file, dark = ink, at Otsu's threshold of the page unless a ``threshold`` is given (grey below
  it is ink); alpha is laid over white paper;
- a Pillow image: a mode "1" image as it is (its black pixels are ink), any other mode as its
  grey or colour pixels, as above;
- a `PackedPage`, rows already in the library's 1-bit layout, which is what `read_page` gives.

Sides above 40000 pixels are refused, as the program's readers refuse them; a page above
10000 pixels on a side (more than the library takes) is analysed halved, as the program does,
its coordinates given in the page's own pixels.
"""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Any, List, Optional, Tuple, Union

import numpy as np

from . import _ostrane

MAX_PAGE_SIDE = _ostrane.MAX_PAGE_SIDE
MAX_ANALYSED_SIDE = _ostrane.MAX_ANALYSED_SIDE
MIN_DPI = _ostrane.MIN_DPI
MAX_DPI = _ostrane.MAX_DPI

PathLike = Union[str, "os.PathLike[str]"]

METRES_PER_INCH = 0.0254


@dataclass(frozen=True)
class PackedPage:
    """A 1-bit page in the library's layout: ``bits`` is (height, (width + 7) // 8 or more)
    uint8, 1 = ink, the most significant bit the leftmost pixel; the spare bits at the end of
    each row are not part of the page.

    A page read from a file also says where it came from: ``ppm``, the resolution the file
    states in pixels per metre (None when it states none; ``dpi`` gives it in dots per inch),
    ``threshold``, the grey a grey or colour page was binarised at (None for a 1-bit page),
    and ``file``, ``page`` (from 1) and ``pages`` (the file's number of pages).

    ``numpy.asarray(page)`` and ``unpack()`` give the pixels as a bool array, True = ink.
    """

    bits: np.ndarray
    width: int
    ppm: Optional[float] = None
    threshold: Optional[int] = None
    file: Optional[str] = None
    page: int = 1
    pages: int = 1

    @property
    def height(self) -> int:
        return int(self.bits.shape[0])

    @property
    def shape(self) -> Tuple[int, int]:
        return (self.height, self.width)

    @property
    def dpi(self) -> Optional[int]:
        """The stated resolution in dots per inch, rounded; None when the file states none."""
        return None if not self.ppm else int(round(self.ppm * METRES_PER_INCH))

    def unpack(self) -> np.ndarray:
        """The page as a bool array, True = ink."""
        return np.unpackbits(self.bits, axis=1, count=self.width).view(bool)

    def __array__(self, dtype=None) -> np.ndarray:
        pixels = self.unpack()
        return pixels if dtype is None else pixels.astype(dtype)

    def to_pil(self):
        """The page as a Pillow image of mode "1": ink black on white paper, as saved files
        show it (``to_pil().save("page.png")``)."""
        from PIL import Image

        return Image.fromarray(~self.unpack())


# What users call a page from a file; the same class.
Page = PackedPage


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


def _check_threshold(threshold: Optional[int]) -> int:
    """0 for Otsu's threshold, else the threshold, checked."""
    if threshold is None:
        return 0
    if isinstance(threshold, bool) or not isinstance(threshold, (int, np.integer)):
        raise TypeError("threshold must be an int, not %s" % type(threshold).__name__)
    if not 1 <= threshold <= 255:
        raise ValueError("threshold must be 1 to 255 (grey below it is ink), got %d" % threshold)
    return int(threshold)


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
        page = PackedPage(np.ascontiguousarray(bits), int(page.width), page.ppm, page.threshold,
                          page.file, page.page, page.pages)
    return page


def _pillow_pixels(image) -> Tuple[np.ndarray, Optional[float]]:
    """A Pillow image as a bool array (mode "1") or uint8 grey/colour pixels, with the
    resolution it states in pixels per metre."""
    dpi = image.info.get("dpi")
    ppm = None
    if dpi:
        try:
            values = [float(v) for v in dpi if float(v) > 0]
            ppm = sum(values) / len(values) / METRES_PER_INCH if values else None
        except (TypeError, ValueError):
            ppm = None
    mode = image.mode
    if mode == "1":
        return ~np.asarray(image), ppm  # Pillow's True is a white pixel
    if mode not in ("L", "LA", "RGB", "RGBA"):
        if mode.startswith("I;16"):
            return (np.asarray(image).astype(np.uint16) >> 8).astype(np.uint8), ppm
        has_alpha = mode in ("PA", "La") or "transparency" in image.info or mode == "RGBa"
        image = image.convert("RGBA" if has_alpha else ("L" if mode in ("I", "F") else "RGB"))
    return np.asarray(image), ppm


def binarise(pixels: Any, threshold: Optional[int] = None) -> PackedPage:
    """A grey or colour page (a uint8 array of (height, width) grey or (height, width, 2 to 4)
    grey + alpha, RGB, RGBA; or a Pillow image) made 1-bit as the program makes a grey or
    colour file 1-bit: grey below the threshold is ink, Otsu's threshold of the page unless one
    is given. The page's ``threshold`` says which was used."""
    ppm = None
    if _is_pillow_image(pixels):
        pixels, ppm = _pillow_pixels(pixels)
        if pixels.dtype == np.bool_:
            return PackedPage(_ostrane.pack(pixels), pixels.shape[1], ppm)
    if not isinstance(pixels, np.ndarray) or pixels.dtype != np.uint8:
        raise TypeError("pixels to binarise must be a uint8 array or a Pillow image")
    if pixels.ndim not in (2, 3) or (pixels.ndim == 3 and not 1 <= pixels.shape[2] <= 4):
        raise ValueError(
            "grey or colour pixels must be (height, width) or (height, width, 1 to 4 channels), "
            "got shape %s" % (pixels.shape,))
    _check_sides(pixels.shape[1], pixels.shape[0])
    bits, width, used = _ostrane.binarise(np.ascontiguousarray(pixels),
                                          _check_threshold(threshold))
    return PackedPage(bits, width, ppm, used)


def as_packed(page: Any, threshold: Optional[int] = None) -> PackedPage:
    """Any accepted page as a checked `PackedPage`; raises TypeError or ValueError."""
    if isinstance(page, PackedPage):
        return _check_packed(page)
    if _is_pillow_image(page):
        return binarise(page, threshold)
    if not isinstance(page, np.ndarray):
        raise TypeError(
            "page must be a numpy array (bool: True = ink; uint8: grey or colour), a Pillow "
            "image or a PackedPage, not %s" % type(page).__name__)
    if page.dtype == np.bool_:
        if page.ndim != 2:
            raise ValueError(
                "a bool page must be 2-D (height, width), got %d dimensions %s"
                % (page.ndim, page.shape))
        _check_sides(page.shape[1], page.shape[0])
        return PackedPage(_ostrane.pack(page), page.shape[1])
    if page.dtype == np.uint8:
        if page.ndim not in (2, 3):
            raise ValueError(
                "a grey page must be 2-D (height, width) or 3-D (height, width, channels), got "
                "%d dimensions %s" % (page.ndim, page.shape))
        return binarise(page, threshold)
    raise TypeError(
        "page must be an array of bool (True = ink) or uint8 (grey or colour, dark = ink), "
        "not %s" % page.dtype)


def as_page(page: Any, threshold: Optional[int] = None) -> np.ndarray:
    """The page as a 2-D bool array, True = ink, binarised as the analysis would binarise it;
    raises TypeError or ValueError."""
    if isinstance(page, np.ndarray) and page.dtype == np.bool_ and page.ndim == 2:
        _check_sides(page.shape[1], page.shape[0])
        return page
    return as_packed(page, threshold).unpack()


def page_arguments(page: Any) -> Tuple[np.ndarray, Optional[int]]:
    """What the compiled module takes for a page: (packed rows, width)."""
    packed = as_packed(page)
    return packed.bits, int(packed.width)


def dpi_to_resolution(dpi: float) -> int:
    """Pixels per metre for a resolution in dots per inch, rounded as the program rounds it."""
    if isinstance(dpi, bool) or not isinstance(dpi, (int, float, np.integer, np.floating)):
        raise TypeError("dpi must be a number, not %s" % type(dpi).__name__)
    if not dpi > 0:
        raise ValueError("dpi must be positive, got %r" % (dpi,))
    value = float(dpi) / METRES_PER_INCH
    if value >= 2 ** 31:
        raise ValueError("dpi is too large: %r" % (dpi,))
    return int(value + 0.5)


def count_pages(path: PathLike) -> int:
    """The number of pages of an image file (several only for a multi-page TIFF)."""
    return _ostrane.count_pages(os.fspath(path))


def read_page(path: PathLike, page: int = 1, threshold: Optional[int] = None,
              packed: bool = True, dpi: Optional[int] = None) -> Union[PackedPage, np.ndarray]:
    """Page ``page`` (from 1, as the program numbers them) of an image file, read and binarised
    by the program's own readers: PBM, PGM, PPM, PNG, TIFF (every page of a multi-page file)
    JPEG and PDF, told by the file's content. Grey and colour pages are binarised at Otsu's
    threshold, or at ``threshold`` (grey below it is ink); a PDF page is rendered at ``dpi``
    (default 300), which it then states as its resolution.

    Gives a `PackedPage` that carries the file's resolution, so that ``analyze(read_page(f))``
    analyses the page as ``ostrane analyze f`` does; ``numpy.asarray(page)`` is the bool array.
    ``packed=False`` gives the bool array alone (the resolution is then lost). Raises
    ValueError for a file that cannot be read (the reason as the program gives it) and
    IndexError for a page the file does not have."""
    if isinstance(page, bool) or not isinstance(page, (int, np.integer)):
        raise TypeError("page must be an int (from 1), not %s" % type(page).__name__)
    name = os.fspath(path)
    count = _ostrane.count_pages(name)
    if not 1 <= page <= count:
        raise IndexError("%s has %d page(s), not %d" % (name, count, page))
    if dpi is not None and (isinstance(dpi, bool) or not isinstance(dpi, (int, np.integer))
                            or not MIN_DPI <= dpi <= MAX_DPI):
        raise ValueError("dpi must be an int from %d to %d, got %r" % (MIN_DPI, MAX_DPI, dpi))
    bits, width, ppm_x, ppm_y, used = _ostrane.read_file(name, int(page) - 1,
                                                         _check_threshold(threshold),
                                                         int(dpi or 0))
    stated = [v for v in (ppm_x, ppm_y) if v > 0]
    ppm = sum(stated) / len(stated) if stated else None
    result = PackedPage(bits, width, ppm, used or None, name, int(page), count)
    return result if packed else result.unpack()


def read_pages(path: PathLike, threshold: Optional[int] = None) -> List[PackedPage]:
    """Every page of an image file, in order (see `read_page`)."""
    return [read_page(path, n, threshold) for n in range(1, count_pages(path) + 1)]


def write_pbm(path: PathLike, page: Any) -> None:
    """Writes a page as a P4 PBM file."""
    packed = as_packed(page)
    rows = _ostrane.pack(packed.bits, packed.width)
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (packed.width, rows.shape[0]))
        f.write(rows.tobytes())
