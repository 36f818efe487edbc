"""The C interface of the shared library through ctypes: the reference the package's results
are compared with, field by field. The library is the one the build made
($OSTRANE_SHARED_LIB, set by the CMake test; else libostrane.so of $OSTRANE_BUILD_DIR or of
the project's build/)."""

import ctypes
import os

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class CellRecord(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int) for name in (
        "nLeftLine", "nTopLine", "nRightLine", "nBottomLine",
        "nLeft", "nTop", "nRight", "nBottom",
        "nLeftRule", "nTopRule", "nRightRule", "nBottomRule",
        "nLeftWidth", "nTopWidth", "nRightWidth", "nBottomWidth",
        "nDiagonal", "nFirstPiece")]


class FormStructure(ctypes.Structure):
    _fields_ = [("nRowNum", ctypes.c_int), ("nColNum", ctypes.c_int),
                ("pnCellNum", ctypes.POINTER(ctypes.c_int)),
                ("ppCells", ctypes.POINTER(ctypes.POINTER(CellRecord)))]


class FormRect(ctypes.Structure):
    _fields_ = [("nLeft", ctypes.c_int), ("nTop", ctypes.c_int), ("nRight", ctypes.c_int),
                ("nBottom", ctypes.c_int)]


class FormTables(ctypes.Structure):
    _fields_ = [("nTableNum", ctypes.c_int), ("pTables", ctypes.POINTER(FormStructure)),
                ("pBoxes", ctypes.POINTER(FormRect))]


MESSAGE_HANDLER = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_void_p)


def library_path():
    path = os.environ.get("OSTRANE_SHARED_LIB")
    if path:
        return path
    build = os.environ.get("OSTRANE_BUILD_DIR") or "build"
    return os.path.join(build if os.path.isabs(build) else os.path.join(ROOT, build),
                        "libostrane.so")


class CLibrary:
    """The exported functions, with the results turned into plain tuples."""

    def __init__(self, path):
        self.lib = lib = ctypes.CDLL(path)
        page = ctypes.POINTER(ctypes.c_ubyte)
        lib.GetFormStructure.argtypes = [page, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                         ctypes.POINTER(ctypes.POINTER(FormStructure))]
        lib.FreeFormStructure.argtypes = [ctypes.POINTER(ctypes.POINTER(FormStructure))]
        lib.GetFormTables.argtypes = [page, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.POINTER(FormTables))]
        lib.FreeFormTables.argtypes = [ctypes.POINTER(ctypes.POINTER(FormTables))]
        lib.FormCellExtract.argtypes = [ctypes.POINTER(page), ctypes.POINTER(FormRect)]
        lib.GetFormSkew.argtypes = [page, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        lib.SetFormMessageHandler.argtypes = [MESSAGE_HANDLER, ctypes.c_void_p]
        lib.SetFormMessageHandler.restype = None
        self.messages = []
        self._handler = MESSAGE_HANDLER(lambda text, _: self.messages.append(text.decode()))
        lib.SetFormMessageHandler(self._handler, None)

    @staticmethod
    def _buffer(packed):
        return packed.ctypes.data_as(ctypes.POINTER(ctypes.c_ubyte))

    @staticmethod
    def _table(form):
        rows = []
        for r in range(form.nRowNum):
            cells = form.ppCells[r]
            rows.append([tuple(getattr(cells[c], f) for f, _ in CellRecord._fields_)
                         for c in range(form.pnCellNum[r])])
        return form.nRowNum, form.nColNum, rows

    def form_tables(self, page, resolution=11811):
        """(found, [(rows, cols, box, cell rows)], erased packed page) by GetFormTables."""
        packed = np.ascontiguousarray(np.packbits(page != 0, axis=1))
        out = ctypes.POINTER(FormTables)()
        found = self.lib.GetFormTables(self._buffer(packed), page.shape[1], page.shape[0],
                                       resolution, ctypes.byref(out))
        tables = []
        if found:
            for t in range(out.contents.nTableNum):
                b = out.contents.pBoxes[t]
                rows, cols, cells = self._table(out.contents.pTables[t])
                tables.append((rows, cols, (b.nLeft, b.nTop, b.nRight, b.nBottom), cells))
            self.lib.FreeFormTables(ctypes.byref(out))
        return bool(found), tables, packed

    def form_structure(self, page, resolution=11811):
        """(found, (rows, cols, cell rows) or None, erased packed page) by GetFormStructure."""
        packed = np.ascontiguousarray(np.packbits(page != 0, axis=1))
        out = ctypes.POINTER(FormStructure)()
        found = self.lib.GetFormStructure(self._buffer(packed), page.shape[1], page.shape[0],
                                          resolution, ctypes.byref(out))
        table = None
        if found:
            table = self._table(out.contents)
            self.lib.FreeFormStructure(ctypes.byref(out))
        return bool(found), table, packed

    def cell_extract(self, rect):
        """(bool image or None, widened rect) cut by FormCellExtract from the retained page."""
        r = FormRect(*rect)
        bits = ctypes.POINTER(ctypes.c_ubyte)()
        if not self.lib.FormCellExtract(ctypes.byref(bits), ctypes.byref(r)):
            return None, (r.nLeft, r.nTop, r.nRight, r.nBottom)
        rows, per_row = r.nBottom - r.nTop + 1, (r.nRight - r.nLeft + 1) // 8
        raw = np.ctypeslib.as_array(bits, shape=(rows * per_row,)).copy().reshape(rows, per_row)
        return np.unpackbits(raw, axis=1).astype(bool), (r.nLeft, r.nTop, r.nRight, r.nBottom)

    def form_skew(self, page, resolution=11811):
        packed = np.ascontiguousarray(np.packbits(page != 0, axis=1))
        scale, skew = ctypes.c_int(), ctypes.c_int()
        found = self.lib.GetFormSkew(self._buffer(packed), page.shape[1], page.shape[0],
                                     resolution, ctypes.byref(scale), ctypes.byref(skew))
        return bool(found), scale.value, skew.value
