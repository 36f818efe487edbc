"""Ostrane for Python: the ruled tables of scanned 1-bit form pages.

    import ostrane
    result = ostrane.analyze(page, dpi=300)     # page: 2-D bool/uint8 array or Pillow image
    for table in result.tables:
        for cell in table:
            print(cell.row, cell.column, cell.rect, cell.top_rule.name)
    content = result.page                        # the page without its ruling lines

`ostrane.dask` analyses collections of page files on a Dask cluster.
"""

try:
    from . import _ostrane
except ImportError as exc:  # the Python files alone, without the module the build makes
    raise ImportError(
        "ostrane: the compiled module ostrane._ostrane is missing next to %s; build the project "
        "with CMake (it stages the package in <build>/python) and put that directory on "
        "PYTHONPATH, or install the package with pip" % __path__[0]) from exc

from .analysis import (AnalysisResult, CellImage, OstraneError, OstraneWarning, Skew, analyze,
                       cell_image, skew)
from .pages import (MAX_PAGE_SIDE, PackedPage, as_page, dpi_to_resolution, read_page,
                    write_pbm)
from .records import Cell, Rect, Rule, Table

__version__ = "0.1.0"

__all__ = [
    "AnalysisResult", "Cell", "CellImage", "MAX_PAGE_SIDE", "OstraneError", "OstraneWarning",
    "PackedPage", "Rect", "Rule", "Skew", "Table", "analyze", "as_page", "cell_image",
    "dpi_to_resolution", "read_page", "skew", "write_pbm",
]
