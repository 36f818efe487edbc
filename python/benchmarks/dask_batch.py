"""How a Dask batch scales: pages per second for each number of local worker processes (one
thread each), with the records coming back to the client (`iter_lines`) and with the workers
writing them (`to_textfiles`), after a warm-up task per worker; beside it the same pages run
one after another in this process, without Dask. The goal: N workers give at least 0.8 x N
times one worker's pages per second, up to the machine's cores.

    PYTHONPATH=build/python python3 python/benchmarks/dask_batch.py [--workers 1 2 4] [PAGE...]

Without pages it runs the sample pages of examples/ (A4 at 300 dpi), repeated to --count.
"""

import argparse
import os
import shutil
import tempfile
import time

from ostrane import dask as batch

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def best_of(repeat, run):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        n = run()
        best = min(best, time.perf_counter() - start)
    return n, best


def main():
    cores = os.cpu_count() or 1
    default_workers = sorted({n for n in (1, 2, 4, 8, 16, 32) if n <= cores} | {cores})
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pages", nargs="*")
    parser.add_argument("--count", type=int, default=960, help="pages when none are given")
    parser.add_argument("--files-per-task", type=int, default=8)
    parser.add_argument("--workers", type=int, nargs="+", default=default_workers)
    parser.add_argument("--repeat", type=int, default=3, help="runs per setting; best is shown")
    args = parser.parse_args()
    pages = args.pages or [os.path.join(ROOT, "examples", name)
                           for name in ("form.pbm", "skewed.pbm")] * (args.count // 2)
    n = len(pages)
    print("%d pages, %d cores" % (n, cores))

    records, seconds = best_of(args.repeat, lambda: len(batch.files_records(pages)))
    print("in process, no Dask:   %6.1f pages/s" % (records / seconds))

    base = {}
    folder = tempfile.mkdtemp(prefix="ostrane-dask-bench-")
    try:
        for workers in args.workers:
            with batch.connect(n_workers=workers) as client:
                client.wait_for_workers(workers)
                list(batch.iter_lines(pages[:workers * 2], client))  # warm-up
                runs = {
                    "to the client": lambda: sum(1 for _ in batch.iter_lines(
                        pages, client, files_per_task=args.files_per_task)),
                    "workers write": lambda: len(batch.to_textfiles(
                        pages, folder, client, files_per_part=max(1, n // (workers * 8)))),
                }
                for mode, run in runs.items():
                    _, seconds = best_of(args.repeat, run)
                    rate = n / seconds
                    base.setdefault(mode, rate)
                    print("Dask, %2d worker(s), %s: %6.1f pages/s, %.2f x N x one worker's"
                          % (workers, mode, rate, rate / (workers * base[mode])))
                shutil.rmtree(folder)
                os.makedirs(folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
