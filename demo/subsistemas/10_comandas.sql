-- Restaurant orders (voucher type "PE") and what their kitchen and bar tickets read:
-- the table, the waiter and the customer on the voucher; per item what is already
-- prepared (kitchen) or served (bar); the article's station ("C" kitchen, "B" bar).
ALTER TABLE MV_CPTE ADD COLUMN Transporte VARCHAR(20) COLLATE CI;   -- the table ("MESA")
ALTER TABLE MV_CPTE ADD COLUMN IdVendedor CHAR(4) COLLATE CI;       -- the waiter
ALTER TABLE MV_CPTE ADD COLUMN Nombre VARCHAR(100) COLLATE CI;      -- the customer as written on the order

-- v_mv_cpte (09_recibos.sql) shows every column of MV_CPTE, these included.

ALTER TABLE MA_ARTICULOS ADD COLUMN talledefault VARCHAR(10) COLLATE CI;   -- "C" kitchen, "B" bar
ALTER TABLE MA_ARTICULOS ADD COLUMN Pesable BIT;                          -- sold by weight

CREATE TABLE TA_VENDEDORES (
    IdVendedor CHAR(4)      COLLATE CI NOT NULL PRIMARY KEY,
    NOMBRE     VARCHAR(100) COLLATE CI NOT NULL
);
CREATE VIEW V_TA_VENDEDORES AS SELECT IdVendedor, NOMBRE FROM TA_VENDEDORES;

-- The items of an order are MV_CPTEITEMS rows (08_comprobantes.sql: Cantidadpreparada, CANTIDADAFACTURAR),
-- read through V_MV_CPTEINSUMOS in the order they were taken (ID).
