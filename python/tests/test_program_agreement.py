"""The program and the package on the same files: a grey PNG on dark paper, a colour JPEG, a
multi-page TIFF of mixed pages, a page above the library's 10000-pixel limit, and a sample page.
`analyze_file` gives the program's records themselves; `analyze(read_page(...))` and a page
opened with Pillow give the same tables, resolution and threshold."""

import os

import numpy as np
import pytest
from PIL import Image

import drawing
from program import program_records
import ostrane
from clib import ROOT


def written_form(seed):
    """A ruled form with writing in its cells, True = ink."""
    page = drawing.spanning_form()
    drawing.writing(page, [100, 350, 600, 850, 1100], [150, 300, 450, 600, 750], seed=seed)
    return page


def grey(page, ink, paper, seed):
    """The page in grey levels around `ink` and `paper`, with some noise."""
    noise = np.random.default_rng(seed).integers(-12, 13, size=page.shape)
    return np.clip(np.where(page, ink, paper) + noise, 0, 255).astype(np.uint8)


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("agreement")
    paths = {}
    # Dark paper: a fixed threshold of 128 would take it all for ink; Otsu's does not.
    paths["grey.png"] = folder / "grey.png"
    Image.fromarray(grey(written_form(1), 35, 140, 1)).save(paths["grey.png"], dpi=(200, 200))
    paths["colour.jpg"] = folder / "colour.jpg"
    page = written_form(2)
    colour = np.stack([grey(page, 30, 235, 2), grey(page, 40, 220, 3), grey(page, 90, 170, 4)],
                      axis=2)
    Image.fromarray(colour).save(paths["colour.jpg"], quality=92, dpi=(300, 300))
    paths["pages.tif"] = folder / "pages.tif"
    first = Image.fromarray(~drawing.three_tables())  # mode "1"
    second = Image.fromarray(grey(written_form(3), 60, 200, 5))
    third = Image.fromarray(np.stack([grey(drawing.double_rule_form(), 20, 230, 6)] * 3, axis=2))
    first.save(paths["pages.tif"], save_all=True, append_images=[second, third],
               compression="tiff_deflate", dpi=(150, 150))
    # 10400 pixels wide: the library takes 10000 at most, so the page is analysed halved.
    wide = np.zeros((2300, 10400), bool)
    drawing.grid(wide, [200, 2600, 5200, 7800, 10200], [200, 900, 1600, 2100], thickness=6)
    drawing.writing(wide, [200, 2600, 5200, 7800, 10200], [200, 900, 1600, 2100], seed=4)
    paths["wide.png"] = folder / "wide.png"
    Image.fromarray(~wide).save(paths["wide.png"], dpi=(600, 600))
    paths["form.pbm"] = os.path.join(ROOT, "examples", "form.pbm")
    return {name: str(path) for name, path in paths.items()}


OPTIONS = [((), {}), (("--threshold", "100"), {"threshold": 100}),
           (("--dpi", "300", "--single-block"), {"dpi": 300, "single_block": True}),
           (("--no-shading-filter",), {"shading_filter": False})]


@pytest.mark.parametrize("options, settings", OPTIONS)
def test_the_package_gives_the_program_records(files, options, settings):
    names = sorted(files)
    expected = program_records([files[n] for n in names], *options)
    assert len(expected) == len(names) + 2  # the TIFF's three pages
    got = []
    for name in names:
        got.extend(r.record for r in ostrane.analyze_file(files[name], **settings))
    assert got == expected


def test_pages_read_or_opened_in_python_give_the_program_tables(files):
    names = sorted(files)
    expected = iter(program_records([files[n] for n in names]))
    for name in names:
        for number in range(1, ostrane.count_pages(files[name]) + 1):
            record = next(expected)
            page = ostrane.read_page(files[name], number)
            assert (page.page, page.pages) == (record["page"], record["pages"])
            result = ostrane.analyze(page)
            where = (name, number)
            assert [t.to_dict() for t in result.tables] == record["tables"], where
            assert result.resolution == record["resolution"], where
            binarised = record["binarised"]
            assert result.threshold == (binarised and binarised["threshold"]), where
            assert (result.reduced and result.reduced["factor"]) == \
                (record["reduced"] and record["reduced"]["factor"]), where
            assert result.tables, where
            if name.endswith(".png"):  # Pillow decodes these pixels as the readers do
                opened = ostrane.analyze(Image.open(files[name]))
                assert [t.to_dict() for t in opened.tables] == record["tables"], where
                assert opened.resolution == record["resolution"], where
    # What the files are meant to show.
    by_name = {os.path.basename(r["file"]): r for r in program_records(list(files.values()))
               if r["page"] == 1}
    assert by_name["grey.png"]["binarised"]["threshold"] < 128
    assert (by_name["grey.png"]["tables"][0]["rows"], by_name["grey.png"]["tables"][0]["columns"]) \
        == (4, 4)
    assert by_name["wide.png"]["reduced"]["factor"] == 2
    assert [(t["rows"], t["columns"]) for t in by_name["wide.png"]["tables"]] == [(3, 4)]


def test_every_page_of_a_file_and_its_records(files):
    path = files["pages.tif"]
    pages = ostrane.read_pages(path)
    assert [p.page for p in pages] == [1, 2, 3] and all(p.dpi == 150 for p in pages)
    assert [p.threshold is None for p in pages] == [True, False, False]
    results = ostrane.analyze_file(path)
    assert [len(r.tables) for r in results] == [3, 1, 1]
    assert ostrane.analyze_file(path, page=2)[0].record == results[1].record
    with pytest.raises(IndexError):
        ostrane.read_page(path, 4)
    with pytest.raises(IndexError):
        ostrane.analyze_file(path, page=4)
