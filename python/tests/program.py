"""Running the ostrane program beside the package, for the tests that compare the two."""

import json
import os
import subprocess

import pytest


def program_records(paths, *options, status=0):
    """The program's JSON Lines records of `paths`; its exit status must be `status`."""
    program = os.environ.get("OSTRANE_CLI")
    if not program:
        pytest.skip("OSTRANE_CLI names no program (the CMake test sets it)")
    run = subprocess.run([program, "analyze", "--jsonl", *options, *paths],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == status, run.stderr
    return [json.loads(line) for line in run.stdout.splitlines()]
