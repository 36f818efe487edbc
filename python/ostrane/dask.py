"""Batches of page files on a Dask cluster: the program's records, written by the workers.

    from ostrane import dask as batch

    if __name__ == "__main__":                      # workers of a local cluster import this file
        with batch.connect() as client:             # a local cluster; connect("tcp://host:8786")
            batch.to_textfiles(paths, "tables/", client)      # the workers write the records
            for record in batch.iter_records(paths, client):  # or they come back, in order
                print(record["file"], record["page"], len(record["tables"]))

Each task runs the page pipeline on the worker, over every page of its files, exactly as
``ostrane analyze --jsonl`` does, and gives one record a page: the program's JSON object of the
page as one line of text. Only paths travel to the workers and only those lines come back (or
none, when the workers write the batch themselves); the files must be readable at the same paths
on every worker, and the workers need this package installed. A file or page that cannot be
read gives a record with an ``error`` text instead of its tables; the batch goes on.

From the shell: ``python3 -m ostrane.dask [--scheduler ADDRESS | --workers N]
[-o OUT.jsonl | --parts FOLDER] PAGE...``.
"""

from __future__ import annotations

import argparse
import contextlib
import json
import os
import sys
from typing import Any, Dict, Iterable, Iterator, List, Optional, Sequence, TextIO, Tuple, Union

from . import _ostrane
from .analysis import _dpi_option
from .pages import PathLike, _check_threshold

# glibc's largest dynamic mmap threshold on 64-bit systems, for the workers of local clusters.
WORKER_MALLOC_THRESHOLD = 32 * 1024 * 1024

Settings = Tuple[int, int, bool, bool, bool, bool, str]


def settings(dpi: Optional[float] = None, single_block: bool = False,
             shading_filter: bool = True, threshold: Optional[int] = None,
             deskew: bool = False, text: bool = False, language: str = "eng") -> Settings:
    """The analysis settings of a batch, checked once on the client, as the options of
    ``ostrane analyze`` (``--dpi``, ``--single-block``, ``--no-shading-filter``,
    ``--threshold``, ``--deskew``, ``--text``, ``--lang``). With text, each worker thread
    opens its recogniser once and keeps it for every later file."""
    return (_dpi_option(dpi), _check_threshold(threshold), bool(single_block),
            bool(shading_filter), bool(deskew), bool(text), str(language))


def file_records(path: PathLike, options: Settings = settings()) -> List[str]:
    """The task of one file: the JSON text of each of its pages, as one line of
    ``ostrane analyze --jsonl`` (one error record for a file that cannot be read)."""
    dpi, threshold, single_block, shading_filter, deskew, *text = options
    return _ostrane.page_records(os.fspath(path), -1, dpi, threshold, single_block,
                                 shading_filter, deskew, *text)


def files_records(paths: Sequence[str], options: Settings = settings()) -> List[str]:
    """The task of several files: their records, one after another."""
    lines: List[str] = []
    for path in paths:
        lines.extend(file_records(path, options))
    return lines


def connect(address: Optional[str] = None, n_workers: Optional[int] = None,
            threads_per_worker: int = 1, glibc_trim: bool = False, **cluster_options: Any):
    """A Dask client: on the scheduler at ``address``, or, without one, on a new local cluster
    of ``n_workers`` worker processes (default: one per core) that closes with the client.
    Use it as a context manager, or call ``close()``. A local cluster's workers start by
    importing the caller's main module, so a script must start its batch under
    ``if __name__ == "__main__":``.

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


def _chunks(paths: Iterable[PathLike], size: int) -> Iterator[List[str]]:
    chunk: List[str] = []
    for path in paths:
        chunk.append(os.fspath(path))
        if len(chunk) == size:
            yield chunk
            chunk = []
    if chunk:
        yield chunk


def iter_lines(paths: Iterable[PathLike], client, options: Settings = settings(),
               files_per_task: int = 1, window: int = 512) -> Iterator[str]:
    """The records of the files' pages as JSON text, in input order, as they come in. At most
    ``window`` tasks are in flight (and at most as many results wait for an earlier, slower
    one), so a long collection neither floods the scheduler nor piles up results."""
    from distributed import as_completed

    if window < 1 or files_per_task < 1:
        raise ValueError("window and files_per_task must be at least 1")
    source = enumerate(_chunks(paths, files_per_task))
    finished = as_completed(with_results=True)
    index_of: Dict[str, int] = {}
    waiting: Dict[int, List[str]] = {}
    next_index = 0

    def submit_next() -> None:
        for index, chunk in source:
            future = client.submit(files_records, chunk, options, pure=False)
            index_of[future.key] = index
            finished.add(future)
            return

    for _ in range(window):
        submit_next()
    for future, lines in finished:
        waiting[index_of.pop(future.key)] = lines
        future.release()
        submit_next()
        while next_index in waiting:
            yield from waiting.pop(next_index)
            next_index += 1


def iter_records(paths: Iterable[PathLike], client, files_per_task: int = 1, window: int = 512,
                 **analysis: Any) -> Iterator[Dict[str, Any]]:
    """The records of the files' pages as dicts (the program's JSON objects), in input order.
    ``analysis``: the keywords of `settings`."""
    for line in iter_lines(paths, client, settings(**analysis), files_per_task, window):
        yield json.loads(line)


def analyze_files(paths: Iterable[PathLike], client=None, *, address: Optional[str] = None,
                  n_workers: Optional[int] = None, **analysis: Any) -> List[Dict[str, Any]]:
    """Every page of every file on ``client``'s cluster (or on a client made by
    `connect(address, n_workers)` for this call): the records in input order."""
    if client is not None:
        return list(iter_records(paths, client, **analysis))
    with connect(address, n_workers) as own:
        return list(iter_records(paths, own, **analysis))


def write_jsonl(paths: Iterable[PathLike], out: Union[PathLike, TextIO], client=None, *,
                address: Optional[str] = None, n_workers: Optional[int] = None,
                files_per_task: int = 1, **analysis: Any) -> int:
    """The records written by the client to ``out`` (a path or a text file), one line a page
    as they come in, in input order; returns the number of records. The lines are the
    workers' text, never parsed on the way."""
    options = settings(**analysis)

    def write(stream: TextIO, c) -> int:
        n = 0
        for line in iter_lines(paths, c, options, files_per_task):
            stream.write(line + "\n")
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


def to_textfiles(paths: Sequence[PathLike], folder: PathLike, client=None, *,
                 address: Optional[str] = None, n_workers: Optional[int] = None,
                 files_per_part: int = 64, **analysis: Any) -> List[str]:
    """The workers write the batch themselves: ``folder``/part-NNNNN.jsonl, each part the
    records of ``files_per_part`` consecutive files in input order, as ``ostrane analyze
    --jsonl`` writes them (read back in part order, the lines are the whole batch in input
    order). The client carries no record; it gets the names of the parts. ``folder`` must be
    writable at the same path on every worker (a shared file system on a real cluster)."""
    import dask.bag as db

    if files_per_part < 1:
        raise ValueError("files_per_part must be at least 1")
    names = [os.fspath(p) for p in paths]
    if not names:
        return []
    options = settings(**analysis)
    os.makedirs(folder, exist_ok=True)
    pattern = os.path.join(os.fspath(folder), "part-*.jsonl")
    parts = db.from_sequence(names, partition_size=files_per_part)
    lines = parts.map_partitions(files_records, options)

    def run(c) -> List[str]:
        return lines.to_textfiles(pattern, name_function=lambda i: "%05d" % i,
                                  last_endline=True, scheduler=c)

    if client is not None:
        return run(client)
    with connect(address, n_workers) as own:
        return run(own)


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = argparse.ArgumentParser(
        prog="python3 -m ostrane.dask",
        description="Analyse page files on a Dask cluster; one JSON record a page, as "
                    "`ostrane analyze --jsonl` writes them.")
    parser.add_argument("pages", nargs="+", help="page files (PBM, PGM, PPM, PNG, TIFF, JPEG)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--scheduler", metavar="ADDRESS", help="a running scheduler's address")
    where.add_argument("--workers", type=int, help="local worker processes (default: cores)")
    parser.add_argument("--dpi", type=float, help="resolution, over what the files say")
    parser.add_argument("--threshold", type=int, help="binarise grey and colour pages here")
    parser.add_argument("--single-block", action="store_true",
                        help="all rulings as one table, as GetFormStructure reports them")
    parser.add_argument("--no-shading-filter", action="store_true",
                        help="take dot textures as ink of rulings")
    parser.add_argument("--deskew", action="store_true", help="turn skewed pages level first")
    out = parser.add_mutually_exclusive_group()
    out.add_argument("-o", "--output", help="JSON Lines file (default: standard output)")
    out.add_argument("--parts", metavar="FOLDER",
                     help="the workers write FOLDER/part-NNNNN.jsonl themselves")
    args = parser.parse_args(argv)
    analysis = dict(dpi=args.dpi, threshold=args.threshold, single_block=args.single_block,
                    shading_filter=not args.no_shading_filter, deskew=args.deskew)
    try:
        settings(**analysis)
    except (TypeError, ValueError) as exc:
        parser.error(str(exc))
    # The tasks must name this module by its package path, not as __main__, for the workers.
    from ostrane import dask as batch

    with batch.connect(args.scheduler, args.workers) as client:
        if args.parts:
            written = batch.to_textfiles(args.pages, args.parts, client, **analysis)
            print("%d files in %d parts in %s" % (len(args.pages), len(written), args.parts),
                  file=sys.stderr)
        else:
            target = args.output if args.output else sys.stdout
            n = batch.write_jsonl(args.pages, target, client, **analysis)
            print("%d pages" % n, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
