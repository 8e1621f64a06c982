-- A small warehouse whose report is worked out by hand in the expected-*.csv files.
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

INSERT INTO carga001 VALUES
(101, 2026, 'Agroexport SA', 'Despachos Pérez', 'CAJAS', 'M-1', 'Café en grano', 'BL1', 10, 250.5, 12.25, '2026-02-03', '2026-02-01', 0, 10, 'T'),
(102, 2026, 'Textil Norte', 'Logística Río', 'FARDOS', NULL, 'Lana peinada', NULL, 40, 800, NULL, '2026-03-03', NULL, 0, 40, 'T'),
(103, 2026, 'Agroexport SA', 'Cargas Unidas', 'PALLETS', 'M-3', 'Tubos de acero', 'BL3', 8, 1600, 20, '2026-02-15', '2026-02-14', 0, 8, 'T'),
(104, 2026, 'Vinos Cuyo', 'Cargas Unidas', 'CAJAS', 'M-4', 'Aceite de oliva', 'BL4', 4, 80, 1, '2026-02-16', '2026-02-16', 0, 4, 'T'),
(105, 2026, 'Vinos Cuyo', 'Cargas Unidas', 'CAJAS', 'M-5', 'Fecha desde', 'BL5', 5, 50, 1, '2026-02-02', '2026-02-02', 0, 5, 'T'),
(106, 2026, 'Vinos Cuyo', 'Cargas Unidas', 'CAJAS', 'M-6', 'Fecha posterior', 'BL6', 6, 60, 1, '2026-03-04', '2026-03-04', 0, 6, 'T'),
(107, 2026, 'Vinos Cuyo', 'Cargas Unidas', 'CAJAS', 'M-7', 'Inactiva', 'BL7', 7, 70, 1, '2026-02-20', '2026-02-20', 1, 7, 'T'),
(108, 2026, 'Vinos Cuyo', 'Cargas Unidas', 'CAJAS', 'M-8', 'Sin saldo', 'BL8', 8, 80, 1, '2026-02-20', '2026-02-20', 0, 0, 'T'),
(109, 2026, 'Vinos Cuyo', 'Cargas Unidas', 'CAJAS', 'M-9', 'No numerada', 'BL9', 9, 90, 1, '2026-02-20', '2026-02-20', 0, 9, 'F'),
(110, 2026, 'O''Brien Trading', 'D''Amico Hnos', 'TAMBORES', 'Maní "tostado"', 'Vino tinto; reserva', 'BL10', 3, 100, 0.5, '2026-02-28', '2026-02-27', 0, 3, 'T'),
(111, 2025, 'Agroexport SA', 'D''Amico Hnos', 'BOLSAS', 'M-11', 'Año anterior', 'BL11', 20, 400, 3.125, '2026-02-10', '2025-12-30', 0, 20, 'T'),
(112, NULL, NULL, 'Despachos Pérez', NULL, 'Caja €5', 'Repuestos ñandú', 'BL12', 7, 0.0625, 2.5, '2026-02-11', '2026-02-11', 0, 7, 'T'),
(113, 2026, 'Agroexport SA', 'Despachos Pérez', 'PALLETS', 'M-13', 'Granel', 'BL13', 1000, 12345678901234.5, 99999.9999, '2026-03-01', '2026-03-01', 0, 1000, 'T');

-- Entries of 2027, outside the periods of the expected-*.csv files: texts with
-- characters that Windows-1252 lacks and writes as ";" or a double quote, and a
-- line break.
INSERT INTO carga001 VALUES
(201, 2027, 'Agro；Export', 'Despachos; Hnos', 'CAJAS', 'M-21', 'Café ✓', 'BL21', 5, 50, 1, '2027-01-15', '2027-01-14', 0, 5, 'T'),
(202, 2027, 'Comillas ＂Finas＂', 'Línea
Doble', 'CAJAS', 'M-22', 'Łódź； ＂x＂', 'BL22', 6, 60, 1, '2027-01-16', '2027-01-16', 0, 6, 'T');

INSERT INTO carga010 VALUES
(101, 2026, 50.25, 3, 0),
(101, 2026, 10, 1, 1),
(103, 2026, 1000, 5, 0),
(104, 2026, 80, 6, 0),
(111, 2025, 7.5, 1, 0),
(111, 2026, 99, 19, 0),
(113, 2026, 0.5, 1, 0),
(113, 2026, 0.25, 2, 0);

INSERT INTO carga012 VALUES
(101, 2026, 20, 2, 0),
(103, 2026, 600, 3, 0),
(110, 2026, 150.5, 1, 0),
(111, 2025, 1, 1, 1),
(113, 2026, NULL, 3, 0);

INSERT INTO carga034 VALUES
(1, 'MSKU1234567'), (2, 'TGHU7654321'), (3, 'CONT3'), (4, 'AAAU0000001'), (5, 'ZZZU9999999'), (6, 'UNUSED');

INSERT INTO C0000042 VALUES
(101, 2026, 2), (101, 2026, 1), (101, 2026, 1),
(110, 2026, 3),
(111, 2026, 4),
(113, 2026, 5), (113, 2026, 4), (113, 2026, 1);
