"""The records of an analysis: rectangles, cells, tables, border kinds.

Each `Cell` is one row's piece of a table cell, with the eighteen fields of the library's cell
record under readable names, in the record's order. Line indices count a table's horizontal
lines from the top and its vertical lines from the left; rectangles are inclusive page pixels.
"""

from __future__ import annotations

import dataclasses
import enum
from dataclasses import dataclass
from typing import Any, Dict, Iterator, Tuple


class Rule(enum.IntEnum):
    """The kind of ruling that draws a cell border."""

    NONE = 0  # no stroke on the page: a border the analysis added (or one between pieces)
    SINGLE = 1
    DOUBLE = 2
    THICK_THIN = 6
    THIN_THICK = 7
    TRIPLE = 8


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


@dataclass(frozen=True)
class Cell:
    """One row's piece of a cell, field for field the library's cell record.

    The ``*_line`` fields are the indices of the bounding lines; ``left`` .. ``bottom`` the
    inner rectangle (inside the rulings); ``*_rule`` the kind of each border; ``*_width`` its
    width in twips as measured (in pixels for a border the analysis added); ``diagonal`` a
    stroke from the top-left to the bottom-right corner (top-left cell only); ``first_piece``
    False for the lower pieces of a cell that spans several rows.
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

    @classmethod
    def from_record(cls, values) -> "Cell":
        """A cell from the record's eighteen ints, in the record's order."""
        v = list(values)
        if len(v) != 18:
            raise ValueError("a cell record has 18 fields, got %d" % len(v))
        rules = [Rule(k) for k in v[8:12]]
        return cls(*v[0:8], *rules, *v[12:16], bool(v[16]), bool(v[17]))

    def as_record(self) -> Tuple[int, ...]:
        """The eighteen ints of the library's record, in its order."""
        return tuple(int(getattr(self, f.name)) for f in dataclasses.fields(self))

    @property
    def row(self) -> int:
        """The grid row this piece lies in."""
        return self.top_line

    @property
    def column(self) -> int:
        """The first grid column the cell covers."""
        return self.left_line

    @property
    def row_span(self) -> int:
        return self.bottom_line - self.top_line

    @property
    def column_span(self) -> int:
        return self.right_line - self.left_line

    @property
    def rect(self) -> Rect:
        return Rect(self.left, self.top, self.right, self.bottom)

    def to_dict(self) -> Dict[str, Any]:
        """JSON-ready: border kinds as lower-case names ("single", "thick_thin", ...)."""
        out: Dict[str, Any] = {}
        for f in dataclasses.fields(self):
            value = getattr(self, f.name)
            out[f.name] = value.name.lower() if isinstance(value, Rule) else value
        return out


@dataclass(frozen=True)
class Table:
    """One table: its grid size, its bounding box and its cells row by row, left to right."""

    rows: int
    columns: int
    box: Rect
    cells: Tuple[Tuple[Cell, ...], ...]

    @classmethod
    def from_data(cls, data) -> "Table":
        """From the compiled module's (rows, columns, box, [[cell record, ...], ...])."""
        rows, columns, box, cell_rows = data
        cells = tuple(tuple(Cell.from_record(c) for c in row) for row in cell_rows)
        return cls(rows, columns, Rect(*box), cells)

    def __iter__(self) -> Iterator[Cell]:
        """Every cell piece, row by row."""
        for row in self.cells:
            yield from row

    def cell_at(self, row: int, column: int) -> Cell:
        """The piece of grid row ``row`` that covers grid column ``column``."""
        for cell in self.cells[row]:
            if cell.left_line <= column < cell.right_line:
                return cell
        raise KeyError((row, column))

    def to_dict(self) -> Dict[str, Any]:
        return {
            "rows": self.rows,
            "columns": self.columns,
            "box": self.box.to_dict(),
            "cells": [[c.to_dict() for c in row] for row in self.cells],
        }

