"""Ostrane for Python: the ruled tables of scanned 1-bit form pages.

    import ostrane
    page = ostrane.read_page("scan.tif")          # any page of any format the program reads
    result = ostrane.analyze(page)                # or a bool/grey/colour array, a Pillow image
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
                       analyze_file, cell_image, skew)
from .pages import (MAX_ANALYSED_SIDE, MAX_DPI, MAX_PAGE_SIDE, MIN_DPI, PackedPage, Page,
                    as_packed, as_page, binarise, count_pages, dpi_to_resolution, read_page,
                    read_pages, write_pbm)
from .records import Cell, Rect, Rule, Table, WholeCell

__version__ = "0.1.0"

__all__ = [
    "AnalysisResult", "Cell", "CellImage", "MAX_ANALYSED_SIDE", "MAX_DPI", "MAX_PAGE_SIDE",
    "MIN_DPI", "OstraneError", "OstraneWarning", "PackedPage", "Page", "Rect", "Rule", "Skew",
    "Table", "WholeCell", "analyze", "analyze_file", "as_packed", "as_page", "binarise",
    "cell_image", "count_pages", "dpi_to_resolution", "read_page", "read_pages", "skew",
    "write_pbm",
]
