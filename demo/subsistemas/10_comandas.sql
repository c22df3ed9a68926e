-- Restaurant orders (voucher type "PE") and what their kitchen and bar tickets read:
-- the table, the waiter and the customer on the voucher; per item what is already
-- prepared (kitchen) or served (bar); the article's station ("C" kitchen, "B" bar).
ALTER TABLE MV_CPTE ADD COLUMN Transporte VARCHAR(20) COLLATE CI;   -- the table ("MESA")
ALTER TABLE MV_CPTE ADD COLUMN IdVendedor CHAR(4) COLLATE CI;       -- the waiter
ALTER TABLE MV_CPTE ADD COLUMN Nombre VARCHAR(100) COLLATE CI;      -- the customer as written on the order

-- v_mv_cpte (09_recibos.sql) shows every column of MV_CPTE, these included.

ALTER TABLE MA_ARTICULOS ADD COLUMN IDARTICULO VARCHAR(25) GENERATED ALWAYS AS (CODIGO) VIRTUAL;
ALTER TABLE MA_ARTICULOS ADD COLUMN talledefault VARCHAR(10) COLLATE CI;   -- "C" kitchen, "B" bar
ALTER TABLE MA_ARTICULOS ADD COLUMN Pesable BIT;                          -- sold by weight

CREATE TABLE TA_VENDEDORES (
    IdVendedor CHAR(4)      COLLATE CI NOT NULL PRIMARY KEY,
    NOMBRE     VARCHAR(100) COLLATE CI NOT NULL
);
CREATE VIEW V_TA_VENDEDORES AS SELECT IdVendedor, NOMBRE FROM TA_VENDEDORES;

-- The items of an order, in the order they were taken (ID).
CREATE TABLE MV_CPTEINSUMOS (
    ID                INTEGER PRIMARY KEY AUTOINCREMENT,
    TC                CHAR(4)      COLLATE CI NOT NULL,
    IDCOMPROBANTE     CHAR(13)     COLLATE CI NOT NULL,
    IDCOMPLEMENTO     INT NOT NULL DEFAULT 0,
    IDARTICULO        VARCHAR(25)  COLLATE CI,
    DESCRIPCION       VARCHAR(255) COLLATE CI,
    CANTIDAD          FLOAT,
    Cantidadpreparada FLOAT,     -- already sent out by the kitchen
    CANTIDADAFACTURAR FLOAT,     -- already served by the bar
    IMPORTE           MONEY      -- unit price
);
CREATE INDEX IX_MV_CPTEINSUMOS ON MV_CPTEINSUMOS (TC, IDCOMPROBANTE);
CREATE VIEW V_MV_CPTEINSUMOS AS SELECT * FROM MV_CPTEINSUMOS;
