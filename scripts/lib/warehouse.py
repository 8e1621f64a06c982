#!/usr/bin/env python3
"""Writes the SQL that builds a sample warehouse: cargo entries (carga001), their
allocations (carga010, carga012), containers (carga034) and which container holds
which entry (C0000042), with the indexes a real warehouse keeps on the join columns.

The data is fixed by the seed, so two runs give the same warehouse. Entries are
dated from 2026-01-01 to 2026-06-30; some are fully allocated, some inactive, some
not numbered, some hold NULLs, a few texts hold an apostrophe, ";" or accents.

Usage: warehouse.py [--entries N] [--seed S] [--dialect sqlite|mariadb] > warehouse.sql
"""
import argparse
import datetime
import random

SCHEMA = """\
CREATE TABLE carga001 (movimiento INTEGER, ano_mov INTEGER, cliente VARCHAR(60),
  consignatario VARCHAR(60), tipobulto VARCHAR(20), marcas VARCHAR(60), descrip VARCHAR(120),
  bl VARCHAR(30), totalbulto DOUBLE PRECISION, bruto DOUBLE PRECISION, volumen DOUBLE PRECISION,
  fecha DATE, fecha_ini_act DATE, activo INTEGER, saldo DOUBLE PRECISION, numerado CHAR(1));
CREATE TABLE carga010 (movimiento INTEGER, ano_mov_ent INTEGER, peso DOUBLE PRECISION,
  cantidad DOUBLE PRECISION, activa INTEGER);
CREATE TABLE carga012 (entrada INTEGER, ano_ent INTEGER, peso DOUBLE PRECISION,
  cantidad DOUBLE PRECISION, activo INTEGER);
CREATE TABLE carga034 (codigo INTEGER, numero VARCHAR(20));
CREATE TABLE C0000042 (movimiento INTEGER, ano_mov INTEGER, contenedor INTEGER);
CREATE UNIQUE INDEX carga001_mov ON carga001 (movimiento, ano_mov);
CREATE INDEX carga001_fecha ON carga001 (fecha);
CREATE INDEX carga010_mov ON carga010 (movimiento, ano_mov_ent);
CREATE INDEX carga012_ent ON carga012 (entrada, ano_ent);
CREATE UNIQUE INDEX carga034_cod ON carga034 (codigo);
CREATE INDEX c0000042_mov ON C0000042 (movimiento, ano_mov);
"""

CLIENTS = ["Agroexport SA", "Frigorífico del Sur", "Textil Norte", "O'Brien Trading",
           "Metalúrgica Andina", "Vinos Cuyo"]
CONSIGNEES = ["Despachos Pérez", "Logística Río", "Cargas Unidas", "D'Amico Hnos",
              "Transportes Ñandú"]
PACKAGE_KINDS = ["CAJAS", "PALLETS", "BOLSAS", "TAMBORES", "FARDOS"]
GOODS = ["Repuestos de maquinaria", "Café en grano", "Vino tinto; reserva", "Lana peinada",
         "Tubos de acero", "Aceite de oliva", "Cuero curtido", "Maní \"tostado\""]


def quote(value):
    if value is None:
        return "NULL"
    if isinstance(value, (int, float)):
        return repr(value)
    return "'" + str(value).replace("'", "''") + "'"


class Inserts:
    """Collects rows and writes them as multi-row INSERT statements."""

    def __init__(self, out, table, batch=200):
        self.out, self.table, self.batch, self.rows = out, table, batch, []

    def add(self, *values):
        self.rows.append("(" + ",".join(quote(v) for v in values) + ")")
        if len(self.rows) >= self.batch:
            self.flush()

    def flush(self):
        if self.rows:
            self.out.append("INSERT INTO %s VALUES %s;" % (self.table, ",".join(self.rows)))
            self.rows = []


def build(entries, seed):
    rnd = random.Random(seed)
    out = []
    entries_sql = Inserts(out, "carga001")
    alloc_sql = Inserts(out, "carga010")
    alloc2_sql = Inserts(out, "carga012")
    containers_sql = Inserts(out, "carga034")
    holds_sql = Inserts(out, "C0000042")

    container_count = max(10, entries // 4)
    for code in range(1, container_count + 1):
        containers_sql.add(code, "CONT%06d" % (code * 7 % 1000000))

    start = datetime.date(2026, 1, 1)
    for n in range(1, entries + 1):
        movimiento = 1000 + n
        ano = 2026
        total = float(rnd.randint(1, 400))
        bruto = round(total * rnd.uniform(5, 60), 3)
        fecha = start + datetime.timedelta(days=rnd.randint(0, 180))
        fecha_ini = None if n % 11 == 0 else fecha - datetime.timedelta(days=rnd.randint(0, 5))
        entries_sql.add(
            movimiento, ano, rnd.choice(CLIENTS), rnd.choice(CONSIGNEES), rnd.choice(PACKAGE_KINDS),
            None if n % 7 == 0 else "M-%d" % rnd.randint(100, 999), rnd.choice(GOODS),
            None if n % 9 == 0 else "BL%08d" % rnd.randint(0, 99999999), total, bruto,
            None if n % 13 == 0 else round(rnd.uniform(0.5, 80), 3), fecha.isoformat(),
            None if fecha_ini is None else fecha_ini.isoformat(),
            1 if n % 17 == 0 else 0, 0.0 if n % 19 == 0 else total, "F" if n % 23 == 0 else "T")

        # Allocations: every fifth entry is fully allocated; inactive rows do not count.
        remaining = total
        full = n % 5 == 0
        for _ in range(rnd.randint(0, 3)):
            # remaining may already be below zero after a draw of 1 from 0 or 1 left
            qty = float(rnd.randint(0, max(int(remaining // 2), 0) or 1))
            remaining -= qty
            alloc_sql.add(movimiento, ano, round(qty * 20.5, 3), qty, 0)
        if full:
            alloc2_sql.add(movimiento, ano, round(remaining * 20.5, 3), remaining, 0)
        elif rnd.random() < 0.3:
            alloc2_sql.add(movimiento, ano, 10.0, 1.0, 1)
        for code in rnd.sample(range(1, container_count + 1), rnd.choice([0, 1, 1, 2, 3])):
            holds_sql.add(movimiento, ano, code)

    for inserts in (entries_sql, alloc_sql, alloc2_sql, containers_sql, holds_sql):
        inserts.flush()
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--entries", type=int, default=300)
    p.add_argument("--seed", type=int, default=42)
    p.add_argument("--dialect", choices=["sqlite", "mariadb"], default="sqlite")
    args = p.parse_args()
    print(SCHEMA)
    print("BEGIN;" if args.dialect == "sqlite" else "START TRANSACTION;")
    for statement in build(args.entries, args.seed):
        print(statement)
    print("COMMIT;")


if __name__ == "__main__":
    main()
