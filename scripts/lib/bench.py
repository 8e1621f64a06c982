#!/usr/bin/env python3
"""Times the stock report against unixODBC's isql running the same statements.

For each data source: runs `tolvane` on a request that selects the whole
warehouse, then feeds isql the statements the report runs (the stock query, then
two allocation sums and the container list of every entry it returns) and prints
both times, their ratio and the report's peak memory.

The window waits for its timer (1 s) before it starts the report, and the
machine may be busy with other work; so besides the wall-clock times the figures
give the processor time (user + system) of each process, which neither the wait
nor other processes inflate, and the ratio is taken on it.

Usage: bench.py --build-dir B --work-dir W --entries N --dsn NAME[:LABEL] ...
"""
import argparse
import os
import sqlite3
import subprocess
import time

TIMER_WAIT = 1.0
DESDE, HASTA = "2026-01-01 00:00:00", "2026-12-12 00:00:00"


def stock_query():
    return ("select * from carga001 where fecha>'%s' and fecha<='%s' and activo=0 and saldo>0 "
            "and numerado='T' order by movimiento" % (DESDE, HASTA))


def entry_statements(mov, ano):
    return [
        "select sum(peso), sum(cantidad) from carga010 where movimiento=%d and ano_mov_ent=%d and activa=0" % (mov, ano),
        "select sum(peso), sum(cantidad) from carga012 where entrada=%d and ano_ent=%d and activo=0" % (mov, ano),
        "select c.numero from carga034 c, C0000042 mc where mc.movimiento=%d and mc.ano_mov=%d "
        "and mc.contenedor=c.codigo group by c.numero" % (mov, ano),
    ]


def statement_file(sqlite_file, path):
    """Writes the report's statement sequence, one statement a line; returns the entry count."""
    db = sqlite3.connect(sqlite_file)
    rows = db.execute(stock_query()).fetchall()
    cols = [d[0] for d in db.execute(stock_query()).description]
    mov_i, ano_i = cols.index("movimiento"), cols.index("ano_mov")
    with open(path, "w") as out:
        out.write(stock_query() + "\n")
        for row in rows:
            for statement in entry_statements(row[mov_i], row[ano_i] or 0):
                out.write(statement + "\n")
    return len(rows)


class Run:
    """Exit code, wall seconds, processor seconds and peak resident kB of a command."""

    def __init__(self, args, **kwargs):
        start = time.perf_counter()
        process = subprocess.Popen(args, **kwargs)
        _, status, usage = os.wait4(process.pid, 0)
        self.wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        self.code = process.returncode
        self.cpu = usage.ru_utime + usage.ru_stime
        self.peak_kb = usage.ru_maxrss


def run_report(build_dir, work_dir, dsn):
    reports = os.path.join(work_dir, "reports-" + dsn)
    os.makedirs(reports, exist_ok=True)
    for name in os.listdir(reports):
        os.remove(os.path.join(reports, name))
    with open(os.path.join(work_dir, "REQUEST.XML"), "w") as f:
        f.write("<Request><Alias>%s</Alias><Desde>20260101</Desde><Hasta>20261212</Hasta>"
                "<DirectorioDestino>%s</DirectorioDestino></Request>\n" % (dsn, reports))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    with open(os.path.join(work_dir, "report-%s.log" % dsn), "w") as log:
        run = Run([os.path.join(build_dir, "app", "tolvane"), "/REQUEST=REQUEST.XML"], cwd=work_dir, env=env,
                  stderr=log)
    written = [n for n in os.listdir(reports) if n.startswith("Reporte")]
    lines = 0
    if written:
        with open(os.path.join(reports, written[0]), "rb") as f:
            lines = f.read().count(b"\r\n") - 1
    return run, lines


def run_isql(statements, dsn):
    with open(statements) as stdin:
        return Run(["isql", "-b", "-d;", "-c", dsn, "sysdba", "quorvilta"], stdin=stdin,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build-dir", required=True)
    p.add_argument("--work-dir", required=True)
    p.add_argument("--sqlite-file", required=True)
    p.add_argument("--dsn", action="append", required=True)
    args = p.parse_args()

    statements = os.path.join(args.work_dir, "statements.sql")
    entries = statement_file(args.sqlite_file, statements)
    print("%d entries selected, %d statements" % (entries, 1 + 3 * entries))
    print("%-28s %8s %8s %8s %8s %7s %7s %8s" % ("data source", "isql s", "cpu s", "report s", "cpu s",
                                                  "lines", "ratio", "peak MB"))
    for spec in args.dsn:
        dsn, _, label = spec.partition(":")
        isql = run_isql(statements, dsn)
        report, lines = run_report(args.build_dir, args.work_dir, dsn)
        print("%-28s %8.3f %8.3f %8.3f %8.3f %7d %7.2f %8.1f%s" % (
            label or dsn, isql.wall, isql.cpu, report.wall, report.cpu, lines, report.cpu / isql.cpu,
            report.peak_kb / 1024.0,
            "" if report.code == 0 and isql.code == 0 else
            "   (exit codes: report %d, isql %d)" % (report.code, isql.code)))
    print("s = wall clock (the report's includes the window's 1 s timer); cpu s = user + system;")
    print("ratio = report cpu / isql cpu; peak MB = the report's peak resident memory")


if __name__ == "__main__":
    main()
