"""Batches on a Dask cluster of two worker processes: the records equal the sequential ones,
whether the cluster is reached by its scheduler's address, started by the package, or driven
from the command line."""

import json
import os
import subprocess
import sys

import pytest
from distributed import LocalCluster
from PIL import Image

import drawing
import ostrane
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
    Image.fromarray(~drawing.spanning_form()).save(png)  # mode "1", white pixels True
    paths.append(str(png))
    notes = folder / "notes.txt"
    notes.write_text("not a page\n")
    paths.append(str(notes))
    paths.append(str(folder / "missing.pbm"))
    return paths


@pytest.fixture(scope="module")
def cluster():
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as running:
        yield running


def check_sequential_records(records, paths):
    """What the sequential records say, so that equal batch records mean something."""
    by_name = {os.path.basename(r["file"]): r for r in records}
    assert [r["file"] for r in records] == paths
    assert [(t["rows"], t["columns"]) for t in by_name["three_tables.pbm"]["tables"]] == \
        [(2, 3), (3, 2), (3, 4)]
    png, pbm = by_name["spanning_form.png"], by_name["spanning_form.pbm"]
    assert png["tables"] == pbm["tables"] and len(pbm["tables"]) == 1
    assert by_name["no_table.pbm"]["tables"] == [] and by_name["no_table.pbm"]["error"] is None
    assert "cannot identify" in by_name["notes.txt"]["error"]
    assert by_name["missing.pbm"]["error"].startswith("[Errno 2]")
    assert all(r["error"] is None for r in records[:6])


def test_a_batch_on_a_scheduler_address_equals_the_sequential_run(page_files, cluster):
    sequential = [batch.analyze_file(p) for p in page_files]
    check_sequential_records(sequential, page_files)
    with batch.connect(cluster.scheduler_address) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        records = batch.analyze_files(page_files, client)
        assert records == sequential
        # A window smaller than the collection: the same records in the same order.
        assert list(batch.iter_records(page_files * 2, client, window=2)) == sequential * 2
    assert json.loads(json.dumps(records)) == records


def test_json_lines_on_a_local_cluster_of_its_own(page_files, tmp_path):
    out = tmp_path / "tables.jsonl"
    n = batch.write_jsonl(page_files, str(out), n_workers=2, with_skew=True, single_block=True)
    lines = [json.loads(line) for line in out.read_text().splitlines()]
    assert n == len(lines) == len(page_files)
    sequential = [batch.analyze_file(p, with_skew=True, single_block=True) for p in page_files]
    assert lines == sequential
    assert sequential[1]["skew"] == {"skew": 0, "scale": 2000, "degrees": 0.0}


def test_the_command_line(page_files, cluster, tmp_path):
    out = tmp_path / "cli.jsonl"
    run = subprocess.run(
        [sys.executable, "-m", "ostrane.dask", "--scheduler", cluster.scheduler_address,
         "--dpi", "300", "-o", str(out)] + page_files,
        capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert "%d pages" % len(page_files) in run.stderr
    lines = [json.loads(line) for line in out.read_text().splitlines()]
    assert lines == [batch.analyze_file(p) for p in page_files]


def worker_environ(client, name):
    return set(client.run(lambda: os.environ.get(name)).values())


def test_local_workers_keep_glibc_from_trimming_after_every_page():
    threshold = str(batch.WORKER_MALLOC_THRESHOLD)
    with batch.connect(n_workers=1) as client:
        assert worker_environ(client, "MALLOC_TRIM_THRESHOLD_") == {threshold}
        assert worker_environ(client, "MALLOC_MMAP_THRESHOLD_") == {threshold}
    with batch.connect(n_workers=1, glibc_trim=True) as client:
        assert worker_environ(client, "MALLOC_TRIM_THRESHOLD_") == {"65536"}
