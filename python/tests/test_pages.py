"""Page files and packed pages: PBM in both forms, Pillow's formats, rows already packed."""

import numpy as np
import pytest
from PIL import Image

import drawing
import ostrane
from ostrane import PackedPage


@pytest.mark.parametrize("width", [1, 13, 16, 61])
def test_p4_round_trip(tmp_path, width):
    page = np.random.default_rng(width).random((7, width)) < 0.4
    path = tmp_path / "page.pbm"
    ostrane.write_pbm(path, page)
    assert path.read_bytes()[:len(b"P4\n%d 7\n" % width)] == b"P4\n%d 7\n" % width
    assert np.array_equal(ostrane.read_page(path), page)
    packed = ostrane.read_page(path, packed=True)
    assert packed.shape == page.shape
    assert np.array_equal(packed.bits, np.packbits(page, axis=1))
    assert np.array_equal(packed.unpack(), page)


def test_p1_with_comments_and_digits_run_together(tmp_path):
    path = tmp_path / "plain.pbm"
    path.write_bytes(b"P1\n# a comment\n5 # width\n3\n10010\n0 1 1 0 1\n11111\n")
    expected = np.array([[1, 0, 0, 1, 0], [0, 1, 1, 0, 1], [1, 1, 1, 1, 1]], dtype=bool)
    assert np.array_equal(ostrane.read_page(path), expected)
    assert np.array_equal(ostrane.read_page(path, packed=True).unpack(), expected)


@pytest.mark.parametrize("content, text", [
    (b"P4\n10 10\n\x00\x00", "truncated"),
    (b"P1\n3 2\n101", "truncated"),
    (b"P4\n0 10\n", "no area"),
    (b"P4\n10", "header"),
    (b"P4\nten 10\n", "malformed header"),
])
def test_broken_pbm_files(tmp_path, content, text):
    path = tmp_path / "broken.pbm"
    path.write_bytes(content)
    with pytest.raises(ValueError, match=text):
        ostrane.read_page(path)


def test_pillow_formats_read_like_pbm(tmp_path):
    page = drawing.spanning_form()
    Image.fromarray(~page).save(tmp_path / "page.png")
    Image.fromarray(np.where(page, 0, 255).astype(np.uint8)).save(tmp_path / "page.tif")
    for name in ("page.png", "page.tif"):
        assert np.array_equal(ostrane.read_page(tmp_path / name), page), name
        assert np.array_equal(ostrane.read_page(tmp_path / name, packed=True).unpack(), page)


def test_packed_pages_give_the_pixel_pages_results(tmp_path):
    page = drawing.three_tables()
    packed = PackedPage(np.packbits(page, axis=1), page.shape[1])
    expected = ostrane.analyze(page)
    got = ostrane.analyze(packed)
    assert got.tables == expected.tables and np.array_equal(got.page, expected.page)
    assert ostrane.skew(packed) == ostrane.skew(page)
    cell = expected.tables[2].cells[1][1]
    assert np.array_equal(ostrane.cell_image(packed, cell).image,
                          ostrane.cell_image(page, cell).image)
    # Spare bits past the width and rows longer than needed are not part of the page.
    odd = page[:, :1397]
    rows = np.zeros((odd.shape[0], 180), np.uint8)
    rows[:, :175] = np.packbits(odd, axis=1)
    rows[:, 174] |= 0x07
    rows[:, 175:] = 0xFF
    got = ostrane.analyze(PackedPage(rows[:, :], 1397))
    assert got.tables == ostrane.analyze(odd).tables
    assert np.array_equal(got.page, ostrane.analyze(odd).page)
    assert np.array_equal(rows[:, 175:], np.full((odd.shape[0], 5), 0xFF, np.uint8))


@pytest.mark.parametrize("bits, width, error", [
    (np.zeros((4, 2), np.float32), 16, TypeError),
    (np.zeros(8, np.uint8), 16, TypeError),
    (np.zeros((4, 2), np.uint8), 17, ValueError),
    (np.zeros((4, 2), np.uint8), 0, ValueError),
    (np.zeros((4, 5001), np.uint8), 40008, ValueError),
    (np.zeros((4, 2), np.uint8), 16.0, TypeError),
])
def test_refused_packed_pages(bits, width, error):
    with pytest.raises(error):
        ostrane.analyze(PackedPage(bits, width))
