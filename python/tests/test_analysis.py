"""The package against the C interface, field by field, on drawn and sample pages; what the
records mean on pages whose answer is known; the page forms the package accepts."""

import json
import os
import subprocess

import numpy as np
import pytest

import drawing
import ostrane
from clib import ROOT
from ostrane import Rule, _ostrane

PAGES = {
    "simple": drawing.simple_form,
    "spanning": drawing.spanning_form,
    "double_rule": drawing.double_rule_form,
    "three_tables": drawing.three_tables,
    "no_table": drawing.no_table,
    "form.pbm": lambda: np.asarray(ostrane.read_page(os.path.join(ROOT, "examples", "form.pbm"))),
    "skewed.pbm": lambda: np.asarray(ostrane.read_page(os.path.join(ROOT, "examples",
                                                                    "skewed.pbm"))),
}


@pytest.fixture(scope="module", params=sorted(PAGES))
def page(request):
    return PAGES[request.param]()


def c_form(table):
    """A table of the package in the shape the ctypes reference gives."""
    return (table.rows, table.columns, [[c.as_record() for c in row] for row in table.cells])


def unpack(packed, width):
    return np.unpackbits(packed, axis=1, count=width).astype(bool)


def test_tables_equal_get_form_tables(page, clib):
    before = page.copy()
    result = ostrane.analyze(page, dpi=300)
    found, tables, erased = clib.form_tables(page)
    assert np.array_equal(page, before), "the caller's array must not change"
    assert result.found == found
    assert [(t.rows, t.columns, t.box.as_tuple(), c_form(t)[2]) for t in result.tables] == tables
    assert np.array_equal(result.packed_page.bits, erased)
    assert np.array_equal(result.page, unpack(erased, page.shape[1]))
    assert result.messages == []


def test_single_block_and_its_cells_equal_get_form_structure(page, clib):
    result = ostrane.analyze(page, single_block=True)
    found, table, erased = clib.form_structure(page)
    # Lines that make no cell give GetFormStructure a record without cells; the package, as the
    # program, reports no table for them, with the same erasing.
    has_cells = found and any(len(row) for row in table[2])
    assert result.found == has_cells
    assert np.array_equal(result.packed_page.bits, erased)
    if not has_cells:
        return
    assert len(result.tables) == 1
    assert c_form(result.table) == table
    # The C cutter works on the page that GetFormStructure just kept: the same erased page.
    for cell in result.table:
        image, rect = clib.cell_extract(cell.rect.as_tuple())
        cut = result.cell_image(cell)
        assert cut.rect.as_tuple() == rect
        assert np.array_equal(cut.image, image)


def test_skew_equals_get_form_skew(page, clib):
    found, scale, value = clib.form_skew(page)
    got = ostrane.skew(page, 300)
    assert (got is not None) == found
    if found:
        assert (got.skew, got.scale) == (value, scale)


@pytest.mark.parametrize("dpi", [150, 200, 600])
def test_the_resolution_reaches_the_library(clib, dpi):
    page = drawing.spanning_form()
    resolution = ostrane.dpi_to_resolution(dpi)
    assert resolution == int(dpi / 0.0254 + 0.5)
    found, table, _ = clib.form_structure(page, resolution)
    result = ostrane.analyze(page, dpi=dpi, single_block=True)
    assert result.found == found
    if found:
        assert c_form(result.table) == table


def test_a_simple_grid_is_read_and_erased_down_to_the_writing():
    page = drawing.simple_form()
    writing = drawing.blank(1200, 900)
    drawing.writing(writing, [100, 300, 500, 700], [200, 300, 400])
    result = ostrane.analyze(page)
    (table,) = result.tables
    assert (table.rows, table.columns) == (2, 3)
    assert table.box == ostrane.Rect(100, 200, 702, 402)
    assert [len(row) for row in table.cells] == [3, 3]
    first = table.cells[0][0]
    assert first.rect == ostrane.Rect(103, 203, 299, 299)
    assert (first.row, first.column, first.rowspan, first.colspan) == (0, 0, 1, 1)
    assert all(c.top_rule is Rule.SINGLE and c.first_piece and not c.diagonal for c in table)
    assert np.array_equal(result.page, writing)
    # The cut-out of a cell is the writing inside it, whole bytes wide, white outside it.
    cut = result.cell_image(first)
    r = cut.rect
    assert (r.left % 8, r.right % 8) == (0, 7) and r.left <= first.left and r.right >= first.right
    expected = np.zeros_like(cut.image)
    inner = slice(first.left - r.left, first.right - r.left + 1)
    expected[:, inner] = writing[first.top:first.bottom + 1, first.left:first.right + 1]
    assert np.array_equal(cut.image, expected)
    assert np.array_equal(ostrane.cell_image(result.page, first).image, cut.image)


def test_spans_and_pieces():
    (table,) = ostrane.analyze(drawing.spanning_form()).tables
    assert (table.rows, table.columns) == (4, 4)
    wide = table.cell_at(1, 1)
    assert wide is table.cell_at(1, 2)
    assert (wide.colspan, wide.rowspan) == (2, 1)
    top, below = table.cell_at(2, 0), table.cell_at(3, 0)
    assert (top.first_piece, below.first_piece) == (True, False)
    assert (top.rowspan, below.rowspan) == (2, 2)
    assert sum(c.rowspan for c in table) == 15 + 2
    assert (top.bottom_rule, below.top_rule) == (Rule.NONE, Rule.NONE)
    assert top.rect.left == below.rect.left and top.rect.right == below.rect.right
    assert [len(row) for row in table.cells] == [4, 3, 4, 4]


def test_double_rule_and_diagonal():
    (table,) = ostrane.analyze(drawing.double_rule_form()).tables
    assert all(c.bottom_rule is Rule.DOUBLE for c in table.cells[0])
    assert all(c.top_rule is Rule.DOUBLE for c in table.cells[1])
    assert [c.diagonal for c in table] == [True] + [False] * 8


def test_several_tables_in_reading_order_and_the_stray_rule_kept():
    page = drawing.three_tables()
    result = ostrane.analyze(page)
    assert [(t.rows, t.columns) for t in result.tables] == [(2, 3), (3, 2), (3, 4)]
    assert [t.box.left for t in result.tables] == [750, 100, 100]
    assert result.page[1000:1003, 100:1301].all()
    assert result.page.sum() == 1201 * 3
    single = ostrane.analyze(page, single_block=True)
    assert len(single.tables) == 1 and not single.page[1000:1003].any()


def test_a_page_without_table_gives_an_empty_result():
    page = drawing.no_table()
    result = ostrane.analyze(page)
    assert not result.found and result.table is None and result.tables == []
    assert np.array_equal(result.page, page)


def test_records_are_json_ready():
    result = ostrane.analyze(drawing.double_rule_form())
    data = json.loads(json.dumps(result.to_dict()))
    assert data["resolution"] == {"dpi": 300, "pixels_per_metre": 11811, "from": "default"}
    cell = data["tables"][0]["cells"][0][0]
    assert cell["borders"]["bottom"] == {"kind": "double", "width": cell["borders"]["bottom"]["width"]}
    assert cell["diagonal"] is True and cell["first_piece"] is True
    assert cell["lines"] == {"left": 0, "top": 0, "right": 1, "bottom": 1}
    assert data["tables"][0]["box"] == result.table.box.to_dict()
    first = result.table.cells[0][0]
    assert ostrane.Cell.from_record(first.as_record(), first.rowspan) == first
    assert [Rule(k).label for k in (0, 1, 2, 6, 7, 8)] == \
        ["none", "single", "double", "thick-thin", "thin-thick", "triple"]


def program_tables(program, paths, *options):
    run = subprocess.run([program, "analyze", "--jsonl", *options, *paths],
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    return [json.loads(line) for line in run.stdout.splitlines()]


def test_tables_in_the_program_json_form(tmp_path):
    """The package's JSON tables and the program's, on the same pages, are the same."""
    program = os.environ.get("OSTRANE_CLI")
    if not program:
        pytest.skip("OSTRANE_CLI names no program (the CMake test sets it)")
    paths = [os.path.join(ROOT, "examples", "form.pbm")]
    for make in (drawing.spanning_form, drawing.three_tables, drawing.double_rule_form):
        paths.append(str(tmp_path / (make.__name__ + ".pbm")))
        ostrane.write_pbm(paths[-1], make())
    for options, single in (((), False), (("--single-block",), True)):
        expected = program_tables(program, paths, *options)
        for path, page in zip(paths, expected):
            record = ostrane.analyze(ostrane.read_page(path), single_block=single).to_dict()
            assert record["tables"] == page["tables"], (path, options)
            assert (record["width"], record["height"]) == (page["width"], page["height"])
            assert record["resolution"]["pixels_per_metre"] == \
                page["resolution"]["pixels_per_metre"]


def test_page_forms_give_the_same_result():
    """Every form of a page is read as the program reads a file of it: bool True = ink, grey and
    colour dark = ink (whatever its exact greys), a mode "1" image's black pixels ink."""
    page = drawing.spanning_form()
    expected = ostrane.analyze(page)
    from PIL import Image

    strided = np.zeros((page.shape[0], page.shape[1] * 2), dtype=bool)
    strided[:, ::2] = page
    grey = np.where(page, 40, 210).astype(np.uint8)
    colour = np.stack([np.where(page, 20, 250), np.where(page, 60, 230),
                       np.where(page, 90, 200)], axis=2).astype(np.uint8)
    forms = {
        "column-major": np.asfortranarray(page),
        "strided view": strided[:, ::2],
        "grey": grey,
        "grey, one channel": grey[:, :, None],
        "grey + alpha": np.stack([grey, np.full_like(grey, 255)], axis=2),
        "RGB": colour,
        "RGBA": np.concatenate([colour, np.full_like(grey, 255)[:, :, None]], axis=2),
        "Pillow 1": Image.fromarray(~page),  # mode "1": white pixels True
        "Pillow L": Image.fromarray(grey),
        "Pillow RGB": Image.fromarray(colour),
        "Pillow P": Image.fromarray(colour).convert("P"),
        "packed": ostrane.PackedPage(np.packbits(page, axis=1), page.shape[1]),
    }
    assert forms["Pillow 1"].mode == "1" and forms["Pillow L"].mode == "L"
    for name, form in forms.items():
        got = ostrane.analyze(form)
        assert got.tables == expected.tables, name
        assert np.array_equal(got.page, expected.page), name
        assert np.array_equal(ostrane.as_page(form), page), name
    # Grey pages are binarised at Otsu's threshold of the page, or at the one given.
    assert ostrane.analyze(grey).threshold == ostrane.binarise(grey).threshold
    assert 40 < ostrane.binarise(grey).threshold <= 210
    assert not ostrane.as_page(grey, threshold=40).any()
    assert ostrane.analyze(grey, threshold=41).tables == expected.tables
    # A uint8 array is grey, not a mask: of 0 and 1 the darker, 0, is ink. Masks come as bool.
    assert np.array_equal(ostrane.as_page(page.astype(np.uint8)), ~page)


def test_cut_outs_save_as_black_writing_on_white():
    from PIL import Image

    page = drawing.simple_form()
    result = ostrane.analyze(page)
    cut = result.cell_image(result.table.cells[0][0])
    image = cut.to_pil()
    assert image.mode == "1" and image.size == (cut.image.shape[1], cut.image.shape[0])
    seen = np.asarray(image.convert("L"))
    assert np.array_equal(seen == 0, cut.image) and cut.image.any() and not cut.image.all()
    assert np.array_equal(np.asarray(cut), cut.image)
    assert np.array_equal(np.asarray(result.packed_page.to_pil().convert("L")) == 0, result.page)
    # And a saved cut-out reads back as the same ink.
    assert ostrane.as_page(Image.fromarray(seen)).tolist() == cut.image.tolist()


def test_whole_cells_and_their_cut_outs():
    page = drawing.spanning_form()
    result = ostrane.analyze(page)
    (table,) = result.tables
    whole = table.whole_cells
    assert len(whole) == len(list(table)) - 1  # the tall cell is two pieces, one whole cell
    assert [(w.row, w.column) for w in whole] == sorted((w.row, w.column) for w in whole)
    tall = [w for w in whole if w.rowspan == 2]
    wide = [w for w in whole if w.colspan == 2]
    assert len(tall) == 1 and len(wide) == 1
    (tall,) = tall
    top, below = table.cell_at(2, 0), table.cell_at(3, 0)
    assert (tall.row, tall.column, tall.colspan) == (2, 0, 1)
    assert tall.rect == ostrane.Rect(top.left, top.top, top.right, below.bottom)
    assert (tall.top_rule, tall.bottom_rule) == (top.top_rule, below.bottom_rule)
    cut = result.cell_image(tall)
    assert cut.image.shape[0] == below.bottom - top.top + 1
    assert np.array_equal(cut.image, ostrane.cell_image(result.page, tall.rect).image)


def test_a_cell_without_an_inside_gives_an_empty_cut_out():
    import dataclasses

    result = ostrane.analyze(drawing.simple_form())
    cells = list(result.table)
    squeezed = [dataclasses.replace(cells[0], bottom=cells[0].top - 1),
                dataclasses.replace(cells[1], right=cells[1].left - 1),
                dataclasses.replace(result.table.whole_cells[2],
                                    bottom=result.table.whole_cells[2].top - 1)]
    cuts = [result.cell_image(c) for c in cells + squeezed]  # a user's loop runs through
    assert [c.empty for c in cuts] == [False] * len(cells) + [True] * 3
    assert cuts[-1].image.shape == (0, 0) and cuts[-1].to_pil().size == (0, 0)
    assert ostrane.cell_image(result.page, squeezed[0]).empty


@pytest.mark.parametrize("width", [1, 7, 8, 9, 61])
def test_packing_matches_the_page_layout(width):
    rnd = np.random.default_rng(width)
    page = rnd.integers(0, 3, size=(5, width)).astype(np.uint8)  # 0, 1, 2: non-zero is black
    expected = np.packbits(page != 0, axis=1)
    assert np.array_equal(_ostrane.pack(page), expected)
    assert np.array_equal(_ostrane.pack(page != 0), expected)
    assert np.array_equal(_ostrane.pack(np.asfortranarray(page)), expected)
    assert np.array_equal(_ostrane.pack(page[::-1])[::-1], expected)
