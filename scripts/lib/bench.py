#!/usr/bin/env python3
"""Times the stock report against unixODBC's isql running the same statements.

For each data source: runs `tolvane` on a request that selects the whole
warehouse, then feeds isql the statements the report runs (the stock query, then
two allocation sums and the container list of every entry it returns) and prints
both times, their ratio and the report's peak memory.

The window waits for its timer (1 s) before it starts the report; the figures
show the whole process and the process less that wait.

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


def run_measured(args, **kwargs):
    """Runs a command; returns (exit code, wall seconds, peak resident kB)."""
    start = time.perf_counter()
    process = subprocess.Popen(args, **kwargs)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, elapsed, usage.ru_maxrss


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
        code, elapsed, peak = run_measured([os.path.join(build_dir, "app", "tolvane"), "/REQUEST=REQUEST.XML"],
                                           cwd=work_dir, env=env, stderr=log)
    written = [n for n in os.listdir(reports) if n.startswith("Reporte")]
    lines = 0
    if written:
        with open(os.path.join(reports, written[0]), "rb") as f:
            lines = f.read().count(b"\r\n") - 1
    return code, elapsed, peak, lines


def run_isql(statements, dsn):
    with open(statements) as stdin:
        code, elapsed, _ = run_measured(["isql", "-b", "-d;", "-c", dsn, "sysdba", "quorvilta"],
                                        stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return code, elapsed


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
    print("%-34s %9s %9s %9s %9s %7s %7s %9s" % ("data source", "isql s", "report s", "less 1 s",
                                                 "lines", "ratio", "ratio'", "peak MB"))
    for spec in args.dsn:
        dsn, _, label = spec.partition(":")
        isql_code, isql_time = run_isql(statements, dsn)
        code, elapsed, peak, lines = run_report(args.build_dir, args.work_dir, dsn)
        work = elapsed - TIMER_WAIT
        print("%-34s %9.3f %9.3f %9.3f %9d %7.2f %7.2f %9.1f%s" % (
            label or dsn, isql_time, elapsed, work, lines, elapsed / isql_time, work / isql_time, peak / 1024.0,
            "" if code == 0 and isql_code == 0 else "   (exit codes: report %d, isql %d)" % (code, isql_code)))
    print("ratio = report / isql; ratio' = (report less the timer's 1 s) / isql")


if __name__ == "__main__":
    main()
