"""Pages per second of a Dask batch: the records of every page gathered, for each number of
local worker processes (one thread each), after two warm-up tasks per worker; beside it the
same tasks run one after another in this process, without Dask.

    PYTHONPATH=build/python python3 python/benchmarks/dask_batch.py --workers 1 2 PAGE...
"""

import argparse
import time

from ostrane import dask as batch


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pages", nargs="+")
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2])
    parser.add_argument("--dpi", type=float, default=300)
    parser.add_argument("--repeat", type=int, default=3, help="runs per setting; best is shown")
    args = parser.parse_args()
    n = len(args.pages)

    best = float("inf")
    for _ in range(args.repeat):
        start = time.perf_counter()
        for path in args.pages:
            batch.analyze_file(path, dpi=args.dpi)
        best = min(best, time.perf_counter() - start)
    print("in process, no Dask: %d pages, %.2f s, %.1f pages/s" % (n, best, n / best))

    for workers in args.workers:
        with batch.connect(n_workers=workers) as client:
            client.wait_for_workers(workers)
            batch.analyze_files(args.pages[:workers * 2], client, dpi=args.dpi)  # warm-up
            best = float("inf")
            for _ in range(args.repeat):
                start = time.perf_counter()
                records = batch.analyze_files(args.pages, client, dpi=args.dpi)
                best = min(best, time.perf_counter() - start)
            errors = sum(r["error"] is not None for r in records)
            print("Dask, %d worker(s): %d pages, %.2f s, %.1f pages/s%s"
                  % (workers, n, best, n / best, ", %d errors" % errors if errors else ""))


if __name__ == "__main__":
    main()
