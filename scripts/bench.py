#!/usr/bin/env python3
"""Runs the benchmarks under bench/ and prints one table of their figures.

Each program runs once with its benchmarks side by side in that run; a figure
is the median of the run's repetitions (wall time). A row compares a
benchmark with its anchor (the plain program it is measured against) and
states the goal, a ratio it must stay within.

    python3 scripts/bench.py [--build build/default] [--repetitions 5] [--only NAME ...]
"""
import argparse
import json
import os
import subprocess
import sys
import time

# program, benchmark, what it is, anchor benchmark (or None), goal (or None)
ROWS = [
    ("bookkeeping_bench", "BM_ExportedRoutines", "1,000,000 posting lines through the exported routines",
     "BM_PlainBufferedWrite", 3),
    ("bookkeeping_bench", "BM_PlainWritesOfRecordBufferSize", "the same bytes in writes of the record's buffer size",
     "BM_PlainBufferedWrite", None),
    ("invoice_bench", "BM_InvoicesThroughTheLibrary", "10,000 invoices, 50,000 item rows, through the exported routines",
     "BM_SameRowsWithOnePreparedStatement", 4),
    ("invoice_bench", "BM_SameRowsPreparedPerInvoice", "the same rows, plain SQLite, prepared per invoice",
     "BM_SameRowsWithOnePreparedStatement", None),
    ("customer_bench", "BM_LookupsThroughTheEntity", "10,000 customer lookups, a temporary entity each",
     "BM_SameRowsWithOnePreparedStatement", 4),
    ("customer_bench", "BM_LookupsOnOneEntity", "10,000 customer lookups on one entity kept open",
     "BM_SameRowsWithOnePreparedStatement", 4),
    ("client_bench", "BM_FetchIntoClient", "100,000 rows fetched into the client dataset",
     "BM_ReadWithOnePreparedStatement", 3),
    ("client_bench", "BM_EditAndApplyInClient", "10,000 rows edited in the client and applied",
     "BM_UpdateWithOnePreparedStatement", 4),
    ("settings_bench", "BM_CachedReadsThroughTX", "1,000,000 cached settings reads through the typed facade",
     "BM_HashMapReads", 5),
    ("settings_bench", "BM_CheckAndCompleteSettings", "start-up check of the full settings table", None, None),
    ("settings_bench", "BM_StartAndStopUnits", "start and stop of the framework's units", None, None),
    ("load_bench", "BM_LoadExportLibrary", "load of the export library (every unit started)",
     "BM_LoadEmptyLibrary", 4),
    ("dictionary_bench", "BM_BuildMirvanoDef", "build of the data dictionary", None, None),
    ("dictionary_bench", "BM_StartUpAndShutDown", "start-up and shut-down of the dictionary's unit", None, None),
]


# Each load is followed by an unload of about 125 ms outside the timing; a
# shorter minimum time keeps the program's run to seconds.
EXTRA_ARGS = {"load_bench": ["--benchmark_min_time=0.05"]}


def run(program, repetitions):
    name = os.path.basename(program)
    out = subprocess.run(
        [program, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         "--benchmark_report_aggregates_only=true"] + EXTRA_ARGS.get(name, []),
        check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"].split("/")[0]] = b
    return medians


def show(b):
    value, unit = b["real_time"], {"us": "µs"}.get(b["time_unit"], b["time_unit"])
    if unit == "ms" and value < 1:
        value, unit = value * 1000, "µs"
    return f"{value:.3g} {unit}" if value < 100 else f"{value:.0f} {unit}"


def in_ms(b):
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    programs = []
    for program, *_ in ROWS:
        if program not in programs and (not args.only or program in args.only):
            programs.append(program)
    results = {}
    for program in programs:
        path = os.path.join(args.build, "bench", program)
        start = time.monotonic()
        results[program] = run(path, args.repetitions)
        print(f"ran {path} in {time.monotonic() - start:.0f} s", file=sys.stderr)
    print("| benchmark | time | anchor's time | ratio | goal | met |")
    print("|---|---|---|---|---|---|")
    for program, name, what, anchor, goal in ROWS:
        if program not in results:
            continue
        b = results[program][name]
        extra = ""
        if "unload_ms" in b:
            extra = f" (unload {b['unload_ms']:.0f} ms)"
        if anchor is None:
            print(f"| {what} | {show(b)}{extra} | | | | |")
            continue
        a = results[program][anchor]
        ratio = in_ms(b) / in_ms(a)
        met = "" if goal is None else ("yes" if ratio <= goal else "no")
        goal_text = "" if goal is None else f"{goal}x"
        print(f"| {what} | {show(b)}{extra} | {show(a)} | {ratio:.1f}x | {goal_text} | {met} |")


if __name__ == "__main__":
    main()
