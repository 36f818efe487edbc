"""Batches on a Dask cluster of two worker processes: their records are the program's
``analyze --jsonl`` lines, whether they come back to the client, are written by the workers
themselves, or come from the command line; and the README's example runs as a script."""

import json
import os
import re
import subprocess
import sys

import numpy as np
import pytest
from distributed import LocalCluster
from PIL import Image

import drawing
from program import program_records
import ostrane
from clib import ROOT
from ostrane import dask as batch


@pytest.fixture(scope="module")
def page_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("pages")
    paths = []
    for make in (drawing.simple_form, drawing.spanning_form, drawing.double_rule_form,
                 drawing.three_tables, drawing.no_table):
        path = folder / (make.__name__ + ".pbm")
        ostrane.write_pbm(path, make())
        paths.append(str(path))
    png = folder / "spanning_form.png"
    Image.fromarray(np.where(drawing.spanning_form(), 50, 200).astype(np.uint8)).save(png)
    paths.append(str(png))
    tif = folder / "pages.tif"
    Image.fromarray(~drawing.simple_form()).save(
        tif, save_all=True, append_images=[Image.fromarray(~drawing.three_tables())])
    paths.append(str(tif))
    notes = folder / "notes.txt"
    notes.write_text("not a page\n")
    paths.append(str(notes))
    paths.append(str(folder / "missing.pbm"))
    return paths


@pytest.fixture(scope="module")
def expected(page_files):
    records = program_records(page_files, status=1)  # two files cannot be read
    # What the records say, so that equal batch records mean something.
    assert [(r["file"], r["page"]) for r in records] == \
        [(p, 1) for p in page_files[:7]] + [(page_files[6], 2)] + [(p, 1) for p in page_files[7:]]
    assert [len(r.get("tables", [])) for r in records] == [1, 1, 1, 3, 0, 1, 1, 3, 0, 0]
    assert "known format" in records[-2]["error"] and "cannot open" in records[-1]["error"]
    return records


@pytest.fixture(scope="module")
def cluster():
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as running:
        yield running


def test_records_back_to_the_client_are_the_program_records(page_files, expected, cluster):
    assert [json.loads(line) for p in page_files for line in batch.file_records(p)] == expected
    with batch.connect(cluster.scheduler_address) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        assert batch.analyze_files(page_files, client) == expected
        # A window smaller than the collection, several files a task: the same, in order.
        assert list(batch.iter_records(page_files * 2, client, files_per_task=3, window=2)) == \
            expected * 2
        assert batch.analyze_files(page_files, client, single_block=True, threshold=100) == \
            program_records(page_files, "--single-block", "--threshold", "100", status=1)


def test_the_workers_write_the_batch(page_files, expected, cluster, tmp_path):
    with batch.connect(cluster.scheduler_address) as client:
        parts = batch.to_textfiles(page_files, tmp_path / "parts", client, files_per_part=4)
    assert [os.path.basename(p) for p in parts] == ["part-00000.jsonl", "part-00001.jsonl",
                                                   "part-00002.jsonl"]
    text = "".join(open(p, encoding="utf-8").read() for p in sorted(parts))
    assert text.endswith("\n") and [json.loads(line) for line in text.splitlines()] == expected
    # The client's JSON Lines are the same text.
    out = tmp_path / "tables.jsonl"
    assert batch.write_jsonl(page_files, str(out), n_workers=2) == len(expected)
    assert out.read_text() == text


def test_the_command_line(page_files, expected, cluster, tmp_path):
    for output in (["-o", str(tmp_path / "cli.jsonl")], ["--parts", str(tmp_path / "cli")]):
        run = subprocess.run(
            [sys.executable, "-m", "ostrane.dask", "--scheduler", cluster.scheduler_address]
            + output + page_files, capture_output=True, text=True, timeout=300)
        assert run.returncode == 0, run.stderr
        files = [output[1]] if output[0] == "-o" else \
            sorted(os.path.join(output[1], n) for n in os.listdir(output[1]))
        lines = [json.loads(line) for f in files for line in open(f, encoding="utf-8")]
        assert lines == expected
    run = subprocess.run([sys.executable, "-m", "ostrane.dask", "--dpi", "20", page_files[0]],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 2 and "75 to 1200" in run.stderr


def readme_dask_example():
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    blocks = re.findall(r"```python\n(.*?)```", text, re.S)
    (example,) = [b for b in blocks if "ostrane import dask" in b]
    return example


def test_the_readme_example_runs_as_a_script(page_files, expected, tmp_path):
    script = tmp_path / "batch.py"
    script.write_text(readme_dask_example())
    assert 'if __name__ == "__main__":' in script.read_text()
    run = subprocess.run([sys.executable, str(script)] + page_files[:7], cwd=tmp_path,
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    parts = sorted((tmp_path / "tables").iterdir())
    lines = [json.loads(line) for p in parts for line in p.read_text().splitlines()]
    assert lines == expected[:8]


def worker_environ(client, name):
    return set(client.run(lambda: os.environ.get(name)).values())


def test_local_workers_keep_glibc_from_trimming_after_every_page():
    threshold = str(batch.WORKER_MALLOC_THRESHOLD)
    with batch.connect(n_workers=1) as client:
        assert worker_environ(client, "MALLOC_TRIM_THRESHOLD_") == {threshold}
        assert worker_environ(client, "MALLOC_MMAP_THRESHOLD_") == {threshold}
    with batch.connect(n_workers=1, glibc_trim=True) as client:
        assert worker_environ(client, "MALLOC_TRIM_THRESHOLD_") == {"65536"}
