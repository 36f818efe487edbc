"""The cells' text from Python: pages with real words (drawn with Pillow in DejaVu Sans), read
exactly, as a DataFrame with spans as the CSV export has them, from the pages of a scanned PDF
as from pixels, and through the batch task the Dask workers run."""

import json

import numpy as np
import pytest
from PIL import Image, ImageDraw, ImageFont

import ostrane
from ostrane import dask as odask

WORDS = [["Name", "Quantity", "Price"],
         ["Apples", "12", "3.40"],
         ["Pears", "7", "2.15"]]
DPI = 300


def _mm(v):
    return int(round(v * DPI / 25.4))


def drawn_page(words=WORDS, span_header=False):
    """A grey page (Pillow "L") with a ruled table and the words in its cells; with
    ``span_header`` the first row's first cell covers two columns."""
    cols, rows = len(words[0]), len(words)
    x0, y0, cw, rh, rule = _mm(15), _mm(15), _mm(45), _mm(11), 4
    image = Image.new("L", (2 * x0 + cols * cw, 2 * y0 + rows * rh), 255)
    draw = ImageDraw.Draw(image)
    for r in range(rows + 1):
        draw.rectangle([x0, y0 + r * rh, x0 + cols * cw + rule - 1, y0 + r * rh + rule - 1], 0)
    for c in range(cols + 1):
        top = y0 + rh if (span_header and c == 1) else y0
        draw.rectangle([x0 + c * cw, top, x0 + c * cw + rule - 1, y0 + rows * rh + rule - 1], 0)
    font = ImageFont.truetype("DejaVuSans.ttf", _mm(11 * 25.4 / 72))
    for r, row in enumerate(words):
        for c, text in enumerate(row):
            if text:
                draw.text((x0 + c * cw + _mm(2), y0 + r * rh + rh // 2), text, fill=0,
                          font=font, anchor="lm")
    return image


def test_cell_texts_are_exact_and_the_data_frame_has_the_grid():
    pd = pytest.importorskip("pandas")
    words = [["Visits by region", "", "Year"]] + WORDS[1:]
    result = ostrane.analyze(np.asarray(drawn_page(words, span_header=True)), dpi=DPI, text=True)
    table = result.table
    assert table.has_text
    assert [[table.cell_at(r, c).text for c in range(3)] for r in range(3)] == \
        [["Visits by region", "Visits by region", "Year"]] + WORDS[1:]
    header = table.cell_at(0, 0)
    assert header.colspan == 2 and header.confidence > 50
    frame = table.to_pandas()
    pd.testing.assert_frame_equal(frame, pd.DataFrame(words))
    # The records are those of the program's schema 2: the text on each cell's first piece.
    assert table.to_dict()["cells"][0][0]["text"] == "Visits by region"


def test_without_text_there_is_none():
    table = ostrane.analyze(np.asarray(drawn_page()), dpi=DPI).table
    assert not table.has_text
    assert all(cell.text is None for cell in table)
    assert "text" not in table.to_dict()["cells"][0][0]
    with pytest.raises(ValueError, match="text=True"):
        table.to_pandas()


def test_pages_of_a_scanned_pdf_read_like_pixels(tmp_path):
    path = tmp_path / "scan.pdf"
    first, second = drawn_page(), drawn_page([["Plums", "30", "9.99"], ["Figs", "4", "1.20"]])
    first.save(path, save_all=True, append_images=[second], resolution=DPI)
    assert ostrane.count_pages(path) == 2
    page = ostrane.read_page(path, 2, dpi=150)
    assert page.dpi == pytest.approx(150, abs=0.5)
    assert page.unpack().shape[1] == pytest.approx(second.width / 2, abs=2)
    records = ostrane.analyze_file(path, dpi=DPI, text=True)
    assert [r.record["schema"] for r in records] == [2, 2]
    again = ostrane.analyze(ostrane.read_page(path, 2), text=True).table
    assert [[c.text for c in row] for row in again.cells] == \
        [[c.text for c in row] for row in records[1].table.cells] == \
        [["Plums", "30", "9.99"], ["Figs", "4", "1.20"]]


def test_batch_task_with_text_writes_schema_two(tmp_path):
    path = tmp_path / "page.png"
    drawn_page().save(path, dpi=(DPI, DPI))
    (line,) = odask.file_records(path, odask.settings(text=True))
    record = json.loads(line)
    assert record["schema"] == 2
    assert [c["text"] for c in record["tables"][0]["cells"][1]] == WORDS[1]


def test_missing_language_data_names_the_package():
    page = np.asarray(drawn_page())
    with pytest.raises(ValueError, match="tesseract-ocr-zzq"):
        ostrane.analyze(page, dpi=DPI, text=True, language="zzq")
