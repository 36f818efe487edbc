"""Refused input, the library's messages as exceptions, exhausted memory, and calls on several
threads at once."""

import warnings
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import drawing
import ostrane
from ostrane import OstraneError, _ostrane

NOT_VALID = "Rect is not valid when extracted from the form"

BAD_PAGES = [
    (np.zeros((10, 10), np.float64), TypeError, "float64"),
    (np.zeros((10, 10), np.int32), TypeError, "int32"),
    ([[0, 1], [1, 0]], TypeError, "list"),
    (np.zeros(10, bool), ValueError, "2-D"),
    (np.zeros((10, 10, 5), np.uint8), ValueError, "channels"),
    (np.zeros((0, 10), bool), ValueError, "empty"),
    (np.zeros((10, 40001), bool), ValueError, "above 40000"),
    (np.zeros((40001, 10), np.uint8), ValueError, "above 40000"),
]


@pytest.mark.parametrize("page, error, text", BAD_PAGES)
def test_refused_pages(page, error, text):
    for call in (lambda p: ostrane.analyze(p), lambda p: ostrane.skew(p, 300),
                 lambda p: ostrane.cell_image(p, (0, 0, 7, 0))):
        with pytest.raises(error, match=text):
            call(page)


@pytest.mark.parametrize("page, error, text", BAD_PAGES[:2] + BAD_PAGES[3:5] + BAD_PAGES[6:])
def test_the_compiled_module_refuses_them_too(page, error, text):
    with pytest.raises(error):
        _ostrane.analyze(page, None, 0.0, 0, 0, False, False, True, False)
    with pytest.raises(error):
        _ostrane.pack(page)


def test_pages_above_the_library_limit_are_analysed_halved(clib):
    page = np.zeros((3, 40000), bool)
    page[1, 100:39000] = True
    assert ostrane.analyze(page).tables == []
    assert ostrane.analyze(page.T.copy()).tables == []
    # The library itself refuses a side of 10001 pixels quietly; the package halves the page.
    wider = np.zeros((700, 10001), bool)
    drawing.grid(wider, [100, 4000, 9900], [100, 300, 600])
    assert clib.form_structure(wider)[0] is False
    result = ostrane.analyze(wider)
    assert result.reduced == {"factor": 2, "width": 5001, "height": 350, "dpi": 150}
    (table,) = result.tables
    assert (table.rows, table.columns) == (2, 2)
    assert table.box.left <= 100 and table.box.right >= 9902 and table.box.bottom >= 602
    assert not result.page.any()  # the rulings are erased from the page in its own pixels


@pytest.mark.parametrize("dpi, error", [(0, ValueError), (-300, ValueError), (74, ValueError),
                                        (1201, ValueError), ("300", TypeError)])
def test_refused_resolutions(dpi, error):
    with pytest.raises(error):
        ostrane.analyze(drawing.simple_form(), dpi=dpi)


@pytest.mark.parametrize("rect", [(0, 0, 1200, 10), (-1, 0, 10, 10), (20, 0, 10, 10),
                                  (0, 50, 10, 40), (0, 0, 10, 900)])
def test_a_rectangle_outside_the_page_raises_the_library_message(clib, rect):
    page = drawing.simple_form()
    result = ostrane.analyze(page, single_block=True)
    with pytest.raises(OstraneError) as raised:
        result.cell_image(rect)
    assert str(raised.value) == NOT_VALID and raised.value.messages == [NOT_VALID]
    with pytest.raises(OstraneError, match=NOT_VALID):
        ostrane.cell_image(page, rect)
    # The C interface says the same for the same rectangle of the same page.
    assert clib.form_structure(page)[0]
    clib.messages.clear()
    assert clib.cell_extract(rect)[0] is None
    assert clib.messages == [NOT_VALID]


@pytest.mark.parametrize("rect", [(1, 2, 3), (0, 0, 2 ** 31, 5)])
def test_a_rectangle_needs_four_ints(rect):
    with pytest.raises(ValueError):
        ostrane.cell_image(drawing.simple_form(), rect)


def is_exhaustion(messages):
    return bool(messages) and all("enough memory" in m.lower() for m in messages)


def sheared_grid():
    """A small page whose rulings descend one row in a hundred columns."""
    page = drawing.blank(1000, 700)
    drawing.grid(page, [100, 400, 700, 900], [100, 300, 500])
    out = np.zeros_like(page)
    for x in range(page.shape[1]):
        dy = int(round(0.01 * x))
        out[dy:, x] = page[:page.shape[0] - dy, x]
    return out


def test_exhausted_memory_raises_and_leaves_the_page(allocation_switch):
    """Every allocation request of an analysis made to fail in turn. The call raises the
    library's message with the caller's page untouched; or, when only the erasing of a ruling
    ran short, it gives the tables with a warning; or, once the switch lies beyond the last
    request, the full result. Never a silent empty result."""
    page = drawing.spanning_form()
    before = page.copy()
    expected = ostrane.analyze(page)
    raised = warned = 0
    for n in range(1, 20000):
        allocation_switch(n)
        try:
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                result = ostrane.analyze(page)
        except OstraneError as exc:
            raised += 1
            assert is_exhaustion(exc.messages), exc.messages
            assert np.array_equal(page, before)
            continue
        assert result.tables == expected.tables, "allocation %d failed silently" % n
        if result.messages:
            warned += 1
            assert is_exhaustion(result.messages)
            assert [str(w.message) for w in caught] == ["; ".join(result.messages)]
            assert issubclass(caught[0].category, ostrane.OstraneWarning)
            continue
        assert np.array_equal(result.page, expected.page) and not caught
        break
    else:
        pytest.fail("the switch never got past the analysis")
    assert raised > 10 and warned > 0
    allocation_switch(-1)
    assert ostrane.analyze(page).tables == expected.tables


def test_exhausted_memory_in_the_cutter_and_the_skew(allocation_switch):
    result = ostrane.analyze(drawing.simple_form())
    allocation_switch(1)
    with pytest.raises(OstraneError, match="Not enough memory"):
        result.cell_image(result.table.cells[0][0])
    # The skew stops without a message when it can't get its image block; the package still
    # raises then, with the library's plain exhaustion text.
    page = sheared_grid()
    expected = ostrane.skew(page)
    assert expected is not None and expected.skew > 0
    for n in range(1, 2000):
        allocation_switch(n)
        try:
            got = ostrane.skew(page)
        except OstraneError as exc:
            assert is_exhaustion(exc.messages), exc.messages
            if n == 1:
                assert exc.messages == ["Not enough memory!"]
            continue
        assert got == expected, "allocation %d failed silently" % n
        break
    # The call asks for memory several times (component pass, estimate), each failed in turn.
    assert n > 5


def test_threads_analyse_pages_apart():
    pages = [drawing.simple_form(), drawing.spanning_form(), drawing.double_rule_form(),
             drawing.three_tables(), drawing.no_table()] * 4
    sequential = [ostrane.analyze(p) for p in pages]
    bad = (0, 0, 5000, 5000)

    def work(i):
        if i % 3 == 0:  # every third call fails with a message of its own
            try:
                ostrane.cell_image(pages[i], bad)
            except OstraneError as exc:
                return exc.messages
            return None
        return ostrane.analyze(pages[i])

    with ThreadPoolExecutor(max_workers=6) as pool:
        results = list(pool.map(work, range(len(pages))))
    for i, (got, want) in enumerate(zip(results, sequential)):
        if i % 3 == 0:
            assert got == [NOT_VALID]
        else:
            assert got.tables == want.tables and got.messages == []
            assert np.array_equal(got.page, want.page)


def test_an_empty_page_has_no_skew_to_measure(clib):
    page = np.zeros((100, 120), bool)
    with pytest.raises(OstraneError) as raised:
        ostrane.skew(page)
    clib.messages.clear()
    assert clib.form_skew(page)[0] is False
    assert raised.value.messages == clib.messages == ["Nothing in this image!"]
    # A page with ink but nothing long enough gives no skew and no error.
    page[50, 10:20] = True
    assert ostrane.skew(page) is None
