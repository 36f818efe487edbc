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
import json
import os
import sys
from typing import Any, Dict, Iterable, Iterator, List, Optional, Sequence, TextIO, Union

from .analysis import OstraneError, analyze, skew
from .pages import PathLike, read_page


def analyze_file(path: PathLike, dpi: float = 300, single_block: bool = False,
                 with_skew: bool = False) -> Dict[str, Any]:
    """The task of one page: the JSON-ready record of its analysis.

    ``{"path", "width", "height", "dpi", "tables": [...], "messages": [...], "error": None}``,
    with ``"skew": {"skew", "scale"} or None`` when asked for; on a page that could not be read
    or analysed, ``error`` holds the reason and ``tables`` is empty.
    """
    record: Dict[str, Any] = {"path": os.fspath(path), "width": None, "height": None,
                              "dpi": dpi, "tables": [], "messages": []}
    if with_skew:
        record["skew"] = None
    try:
        page = read_page(path)
        record.update(analyze(page, dpi=dpi, single_block=single_block).to_dict())
        if with_skew:
            found = skew(page, dpi=dpi)
            if found is not None:
                record["skew"] = {"skew": found.skew, "scale": found.scale}
        record["error"] = None
    except (OSError, ValueError, OstraneError) as exc:
        record["tables"] = []
        record["messages"] = list(getattr(exc, "messages", []))
        record["error"] = str(exc) or type(exc).__name__
    return record


def connect(address: Optional[str] = None, n_workers: Optional[int] = None,
            threads_per_worker: int = 1, **cluster_options: Any):
    """A Dask client: on the scheduler at ``address``, or, without one, on a new local cluster
    of ``n_workers`` worker processes (default: one per core) that closes with the client.
    Use it as a context manager, or call ``close()``."""
    from distributed import Client

    if address is not None:
        return Client(address)
    # Without an address the client starts a local cluster of its own and closes it with itself.
    options = {"processes": True, "dashboard_address": None}
    options.update(cluster_options)
    return Client(n_workers=n_workers, threads_per_worker=threads_per_worker, **options)


def iter_records(paths: Iterable[PathLike], client, dpi: float = 300,
                 single_block: bool = False, with_skew: bool = False,
                 window: int = 512) -> Iterator[Dict[str, Any]]:
    """The records of the pages, in input order, as they come in. At most ``window`` tasks are
    in flight, so a long collection neither floods the scheduler nor piles up results."""
    from collections import deque

    if window < 1:
        raise ValueError("window must be at least 1")
    pending: "deque" = deque()
    source = iter(paths)

    def submit_next() -> bool:
        for path in source:
            pending.append(client.submit(analyze_file, os.fspath(path), dpi, single_block,
                                         with_skew, pure=False))
            return True
        return False

    while len(pending) < window and submit_next():
        pass
    while pending:
        future = pending.popleft()
        record = future.result()
        future.release()
        submit_next()
        yield record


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
