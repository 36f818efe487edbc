"""Batches of page files on a Dask cluster, one task per page.

    from ostrane import dask as batch
    with batch.connect() as client:                      # a local cluster on this machine
        records = batch.analyze_files(paths, client)     # JSON-ready dicts, in input order
    with batch.connect("tcp://scheduler:8786") as client:  # the same code on a real cluster
        batch.write_jsonl(paths, "tables.jsonl", client)

Each task reads its page file on the worker (PBM directly; PNG, TIFF and the other formats
Pillow reads through Pillow), so only paths travel to the workers and only records come back:
the files must be readable at the same paths on every worker, and the workers need this
package installed. A page that cannot be read or analysed gives a record with an ``error`` text
instead of its tables; the batch goes on.

From the shell: ``python3 -m ostrane.dask [--scheduler ADDRESS | --workers N] [-o OUT.jsonl]
PAGE...``.
"""

from __future__ import annotations

import argparse
import contextlib
import json
import os
import sys
from typing import Any, Dict, Iterable, Iterator, List, Optional, Sequence, TextIO, Union

from .analysis import OstraneError, analyze, skew
from .pages import PathLike, dpi_to_resolution, read_page


# glibc's largest dynamic mmap threshold on 64-bit systems, for the workers of local clusters.
WORKER_MALLOC_THRESHOLD = 32 * 1024 * 1024


def analyze_file(path: PathLike, dpi: float = 300, single_block: bool = False,
                 with_skew: bool = False) -> Dict[str, Any]:
    """The task of one page: the JSON-ready record of its analysis, in the names of the
    program's JSON output.

    ``{"file", "width", "height", "resolution": {"dpi", "pixels_per_metre"}, "tables": [...],
    "messages": [...], "error": None}``, with ``"skew": {"skew", "scale", "degrees"} or None``
    when asked for; on a page that could not be read or analysed, ``error`` holds the reason
    and ``tables`` is empty.
    """
    record: Dict[str, Any] = {"file": os.fspath(path), "width": None, "height": None,
                              "resolution": {"dpi": dpi,
                                             "pixels_per_metre": dpi_to_resolution(dpi)},
                              "tables": [], "messages": []}
    if with_skew:
        record["skew"] = None
    try:
        page = read_page(path, packed=True)
        record.update(analyze(page, dpi=dpi, single_block=single_block).to_dict())
        if with_skew:
            found = skew(page, dpi=dpi)
            if found is not None:
                record["skew"] = found.to_dict()
        record["error"] = None
    except (OSError, ValueError, OstraneError) as exc:
        record["tables"] = []
        record["messages"] = list(getattr(exc, "messages", []))
        record["error"] = str(exc) or type(exc).__name__
    return record


def connect(address: Optional[str] = None, n_workers: Optional[int] = None,
            threads_per_worker: int = 1, glibc_trim: bool = False, **cluster_options: Any):
    """A Dask client: on the scheduler at ``address``, or, without one, on a new local cluster
    of ``n_workers`` worker processes (default: one per core) that closes with the client.
    Use it as a context manager, or call ``close()``.

    ``glibc_trim``: Dask's nanny starts its workers with MALLOC_TRIM_THRESHOLD_=65536, which
    also fixes glibc's mmap threshold at its 128 KiB start: every block of a page analysis
    (an A4 page at 300 dpi is a megabyte, and the analysis takes and frees several) is then
    mapped, faulted in and unmapped again, page after page, which costs about a third of a
    worker's pages per second. Unless this is True, the local cluster started here gives its
    workers both thresholds at 32 MiB, the most glibc picks by itself. Workers of a cluster
    started elsewhere keep their own setting (``distributed.nanny.pre-spawn-environ`` in the
    Dask configuration, or the environment of the workers)."""
    from distributed import Client

    if address is not None:
        return Client(address)
    # Without an address the client starts a local cluster of its own and closes it with itself.
    options = {"processes": True, "dashboard_address": None}
    options.update(cluster_options)
    if glibc_trim:
        return Client(n_workers=n_workers, threads_per_worker=threads_per_worker, **options)
    with _spawn_environ({"MALLOC_TRIM_THRESHOLD_": str(WORKER_MALLOC_THRESHOLD),
                         "MALLOC_MMAP_THRESHOLD_": str(WORKER_MALLOC_THRESHOLD)}):
        return Client(n_workers=n_workers, threads_per_worker=threads_per_worker, **options)


@contextlib.contextmanager
def _spawn_environ(values: Dict[str, str]) -> Iterator[None]:
    """The variables in the environment that new worker processes inherit, for as long as the
    cluster starts (the client's constructor waits for its workers). glibc reads them when a
    process starts, so they must be there before the spawn; the nanny prefers this process's
    environment to its configuration, and copies its configured ones into it, so both are set,
    and both put back afterwards."""
    import dask.config

    saved = {name: os.environ.get(name) for name in values}
    configured = dict(dask.config.get("distributed.nanny.pre-spawn-environ", {}))
    configured.update(values)
    os.environ.update(values)
    try:
        with dask.config.set({"distributed.nanny.pre-spawn-environ": configured}):
            yield
    finally:
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


def iter_records(paths: Iterable[PathLike], client, dpi: float = 300,
                 single_block: bool = False, with_skew: bool = False,
                 window: int = 512) -> Iterator[Dict[str, Any]]:
    """The records of the pages, in input order, as they come in. At most ``window`` tasks are
    in flight (and at most as many records wait for an earlier, slower page), so a long
    collection neither floods the scheduler nor piles up results. Results are fetched as the
    tasks finish, not one round trip after another."""
    from distributed import as_completed

    if window < 1:
        raise ValueError("window must be at least 1")
    source = enumerate(paths)
    finished = as_completed(with_results=True)
    index_of: Dict[str, int] = {}
    waiting: Dict[int, Dict[str, Any]] = {}
    next_index = 0

    def submit_next() -> None:
        for index, path in source:
            future = client.submit(analyze_file, os.fspath(path), dpi, single_block, with_skew,
                                   pure=False)
            index_of[future.key] = index
            finished.add(future)
            return

    for _ in range(window):
        submit_next()
    for future, record in finished:
        waiting[index_of.pop(future.key)] = record
        future.release()
        submit_next()
        while next_index in waiting:
            yield waiting.pop(next_index)
            next_index += 1


def analyze_files(paths: Iterable[PathLike], client=None, *, address: Optional[str] = None,
                  n_workers: Optional[int] = None, dpi: float = 300,
                  single_block: bool = False, with_skew: bool = False) -> List[Dict[str, Any]]:
    """Analyses every page file, one task per page, on ``client``'s cluster (or on a client
    made by `connect(address, n_workers)` for this call); the JSON-ready records in input
    order."""
    if client is not None:
        return list(iter_records(paths, client, dpi, single_block, with_skew))
    with connect(address, n_workers) as own:
        return list(iter_records(paths, own, dpi, single_block, with_skew))


def write_jsonl(paths: Iterable[PathLike], out: Union[PathLike, TextIO], client=None, *,
                address: Optional[str] = None, n_workers: Optional[int] = None,
                dpi: float = 300, single_block: bool = False, with_skew: bool = False) -> int:
    """Like `analyze_files`, writing one JSON record a line to ``out`` (a path or a text file)
    as the results come in; returns the number of records written."""
    def write(stream: TextIO, c) -> int:
        n = 0
        for record in iter_records(paths, c, dpi, single_block, with_skew):
            stream.write(json.dumps(record, separators=(",", ":")) + "\n")
            n += 1
        return n

    def run(c) -> int:
        if hasattr(out, "write"):
            return write(out, c)  # type: ignore[arg-type]
        with open(out, "w", encoding="utf-8") as stream:  # type: ignore[arg-type]
            return write(stream, c)

    if client is not None:
        return run(client)
    with connect(address, n_workers) as own:
        return run(own)


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = argparse.ArgumentParser(
        prog="python3 -m ostrane.dask",
        description="Analyse page files on a Dask cluster; one JSON record a line.")
    parser.add_argument("pages", nargs="+", help="page files (PBM; PNG, TIFF, ... with Pillow)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="a running scheduler's address")
    where.add_argument("--workers", type=int, help="local worker processes (default: cores)")
    parser.add_argument("--dpi", type=float, default=300, help="resolution (default 300)")
    parser.add_argument("--single-block", action="store_true",
                        help="all rulings as one table, as GetFormStructure reports them")
    parser.add_argument("--skew", action="store_true", help="add each page's skew")
    parser.add_argument("-o", "--output", help="JSON Lines file (default: standard output)")
    args = parser.parse_args(argv)
    # The tasks must name this module by its package path, not as __main__, for the workers.
    from ostrane import dask as batch

    target = args.output if args.output else sys.stdout
    n = batch.write_jsonl(args.pages, target, address=args.scheduler, n_workers=args.workers,
                          dpi=args.dpi, single_block=args.single_block, with_skew=args.skew)
    print("%d pages" % n, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
