"""The records of an analysis: rectangles, cells, tables, border kinds.

Each `Cell` is one row's piece of a table cell, as the library lists them: a cell that spans
several rows appears once in each of its rows, its top piece first. The eighteen fields of the
library's cell record come under readable names, in the record's order; line indices count a
table's horizontal lines from the top and its vertical lines from the left; rectangles are
inclusive page pixels.

``to_dict()`` gives the tables in the JSON form of the program's ``--json`` output (schema 1,
or schema 2 with the cells' text when it was recognised), so that records of the two can be
mixed.
"""

from __future__ import annotations

import dataclasses
import enum
from dataclasses import dataclass
from typing import Any, Dict, Iterator, List, Optional, Sequence, Tuple


class Rule(enum.IntEnum):
    """The kind of ruling that draws a cell border."""

    NONE = 0  # no stroke on the page: a border the analysis added, or one between pieces
    SINGLE = 1
    DOUBLE = 2
    THICK_THIN = 6
    THIN_THICK = 7
    TRIPLE = 8
    DOTTED = 9

    @property
    def label(self) -> str:
        """The name the JSON records use: "none", "single", "thick-thin", ..."""
        return self.name.lower().replace("_", "-")


@dataclass(frozen=True)
class Rect:
    """An inclusive pixel rectangle."""

    left: int
    top: int
    right: int
    bottom: int

    @property
    def width(self) -> int:
        return self.right - self.left + 1

    @property
    def height(self) -> int:
        return self.bottom - self.top + 1

    def as_tuple(self) -> Tuple[int, int, int, int]:
        return (self.left, self.top, self.right, self.bottom)

    def to_dict(self) -> Dict[str, int]:
        return dataclasses.asdict(self)


RECORD_FIELDS = (
    "left_line", "top_line", "right_line", "bottom_line",
    "left", "top", "right", "bottom",
    "left_rule", "top_rule", "right_rule", "bottom_rule",
    "left_width", "top_width", "right_width", "bottom_width",
    "diagonal", "first_piece",
)


@dataclass(frozen=True)
class Cell:
    """One row's piece of a cell: the library's cell record, field for field, and the extent
    of the whole cell.

    ``*_line``: the indices of the bounding lines (``bottom_line`` is ``top_line`` + 1 on every
    piece); ``left`` .. ``bottom``: the inner rectangle, inside the rulings; ``*_rule``: the
    kind of each border; ``*_width``: its width in twips as measured (in pixels for a border the
    analysis added or trimmed); ``diagonal``: a stroke from the top-left to the bottom-right
    corner (only the table's top-left cell is tested); ``first_piece``: False for the pieces
    below the top one of a cell that spans several rows. ``rowspan``: the grid rows the whole
    cell covers, the same on each of its pieces. ``text``, ``confidence``: the whole cell's
    text (its lines joined by "\n") and the recogniser's mean confidence, 0 to 100 (None for a
    cell without ink, whose text is ""), the same on each of its pieces; both None when the text
    was not asked for.
    """

    left_line: int
    top_line: int
    right_line: int
    bottom_line: int
    left: int
    top: int
    right: int
    bottom: int
    left_rule: Rule
    top_rule: Rule
    right_rule: Rule
    bottom_rule: Rule
    left_width: int
    top_width: int
    right_width: int
    bottom_width: int
    diagonal: bool
    first_piece: bool
    rowspan: int = 1
    text: Optional[str] = None
    confidence: Optional[int] = None

    @classmethod
    def from_record(cls, values: Sequence[int], rowspan: int = 1,
                    text: Optional[Tuple[str, Optional[int]]] = None) -> "Cell":
        """A piece from the record's eighteen ints, in the record's order, with its whole
        cell's (text, confidence) when the text was recognised."""
        v = list(values)
        if len(v) != len(RECORD_FIELDS):
            raise ValueError("a cell record has 18 fields, got %d" % len(v))
        rules = [Rule(k) for k in v[8:12]]
        words, confidence = text if text is not None else (None, None)
        return cls(*v[0:8], *rules, *v[12:16], bool(v[16]), bool(v[17]), rowspan, words,
                   confidence)

    def as_record(self) -> Tuple[int, ...]:
        """The eighteen ints of the library's record, in its order."""
        return tuple(int(getattr(self, name)) for name in RECORD_FIELDS)

    @property
    def row(self) -> int:
        """The grid row this piece lies in."""
        return self.top_line

    @property
    def column(self) -> int:
        """The first grid column the cell covers."""
        return self.left_line

    @property
    def colspan(self) -> int:
        return self.right_line - self.left_line

    @property
    def rect(self) -> Rect:
        """The piece's inner rectangle."""
        return Rect(self.left, self.top, self.right, self.bottom)

    def to_dict(self) -> Dict[str, Any]:
        """The piece as the program's JSON writes it."""
        def side(rule: Rule, width: int) -> Dict[str, Any]:
            return {"kind": rule.label, "width": width}

        return {
            "row": self.row,
            "column": self.column,
            "rowspan": self.rowspan,
            "colspan": self.colspan,
            "lines": {"left": self.left_line, "top": self.top_line, "right": self.right_line,
                      "bottom": self.bottom_line},
            "inner": self.rect.to_dict(),
            "borders": {"left": side(self.left_rule, self.left_width),
                        "top": side(self.top_rule, self.top_width),
                        "right": side(self.right_rule, self.right_width),
                        "bottom": side(self.bottom_rule, self.bottom_width)},
            "diagonal": self.diagonal,
            "first_piece": self.first_piece,
        } if self.text is None else {
            **Cell.to_dict(dataclasses.replace(self, text=None)),
            # As schema 2 of the program's JSON: the text on a cell's first piece alone.
            "text": self.text if self.first_piece else None,
            "confidence": self.confidence if self.first_piece else None,
        }


@dataclass(frozen=True)
class WholeCell:
    """A whole cell, with its spans: one entry however many rows it covers (the library lists
    such a cell once per row, as `Cell` pieces).

    ``row``, ``column``: its top grid row and left grid column; ``rowspan``, ``colspan``: the
    grid rows and columns it covers; ``left`` .. ``bottom``: its inner rectangle, from the top
    piece's top to the last piece's bottom; ``*_rule`` and ``*_width``: its borders (the top
    from the top piece, the bottom from the last); ``diagonal``: the corner-to-corner stroke.
    """

    row: int
    column: int
    rowspan: int
    colspan: int
    left: int
    top: int
    right: int
    bottom: int
    left_rule: Rule
    top_rule: Rule
    right_rule: Rule
    bottom_rule: Rule
    left_width: int
    top_width: int
    right_width: int
    bottom_width: int
    diagonal: bool

    @classmethod
    def from_data(cls, data) -> "WholeCell":
        """From the compiled module's (row, column, rowspan, colspan, inner, rules, widths,
        diagonal)."""
        row, column, rowspan, colspan, inner, rules, widths, diagonal = data
        return cls(row, column, rowspan, colspan, *inner, *(Rule(k) for k in rules), *widths,
                   bool(diagonal))

    @property
    def rect(self) -> Rect:
        """The whole cell's inner rectangle."""
        return Rect(self.left, self.top, self.right, self.bottom)


@dataclass(frozen=True)
class Table:
    """One table: its grid size, its bounding box, its cell pieces row by row, left to right
    (``cells[r]`` is grid row r, as the library lists them), and its whole cells
    (``whole_cells``, in reading order of their top-left corners, each once with its spans)."""

    rows: int
    columns: int
    box: Rect
    cells: Tuple[Tuple[Cell, ...], ...]
    whole_cells: Tuple[WholeCell, ...] = ()
    texts: Tuple[Tuple[str, Optional[int]], ...] = ()  # per whole cell, when recognised

    @classmethod
    def from_data(cls, data) -> "Table":
        """From the compiled module's (rows, columns, box, [[cell record, ...], ...], [whole
        cell, ...], [[whole cell of each piece, ...], ...])."""
        rows, columns, box, records, whole, owners, *rest = data
        texts = tuple(tuple(t) for t in rest[0]) if rest else ()
        whole_cells = tuple(WholeCell.from_data(w) for w in whole)
        cells = tuple(tuple(Cell.from_record(c, whole_cells[k].rowspan,
                                             texts[k] if texts else None)
                            for c, k in zip(row, owners_of_row))
                      for row, owners_of_row in zip(records, owners))
        return cls(rows, columns, Rect(*box), cells, whole_cells, texts)

    @property
    def has_text(self) -> bool:
        """True when the cells' text was recognised (``analyze(..., text=True)``)."""
        return bool(self.texts)

    def text_grid(self) -> List[List[str]]:
        """The text as rows of columns, as the program's CSV export writes it: a spanning
        cell's text in its top-left slot, the slots it covers and those no cell covers empty."""
        if not self.texts:
            raise ValueError("the table has no text: analyse with text=True")
        rows = max(self.rows, len(self.cells))
        grid = [[""] * max(self.columns, 0) for _ in range(rows)]
        for cell, (words, _) in zip(self.whole_cells, self.texts):
            column = max(cell.column, 0)
            if cell.row < rows and column < self.columns:
                grid[cell.row][column] = words
        return grid

    def to_pandas(self):
        """The text as a pandas DataFrame of the grid's rows and columns (see `text_grid`);
        needs pandas."""
        try:
            import pandas
        except ImportError as e:  # pragma: no cover - pandas is an optional dependency
            raise ImportError("Table.to_pandas needs pandas (Debian: python3-pandas)") from e
        return pandas.DataFrame(self.text_grid())

    def __iter__(self) -> Iterator[Cell]:
        """Every piece, row by row."""
        for row in self.cells:
            yield from row

    def cell_at(self, row: int, column: int) -> Cell:
        """The piece of grid row ``row`` that covers grid column ``column``."""
        for cell in self.cells[row]:
            if cell.left_line <= column < cell.right_line:
                return cell
        raise KeyError((row, column))

    def to_dict(self) -> Dict[str, Any]:
        """The table as the program's JSON writes it."""
        return {
            "box": self.box.to_dict(),
            "rows": self.rows,
            "columns": self.columns,
            "cells": [[c.to_dict() for c in row] for row in self.cells],
        }
