-- The voucher side of printing: what a voucher's print lines are made of (tasks,
-- items with batches and serial numbers, observations, electronic authorisation,
-- currencies and exchange rates, diary entries of a task, order items still to be
-- prepared). The print lines themselves go to AUX_MV_CPTE (08_tablas_impresion.sql).

-- Item lines: the voucher items of MV_CPTEITEMS with their price, tax and batch data.
ALTER TABLE MV_CPTEITEMS ADD COLUMN AlicIVA FLOAT NOT NULL DEFAULT 21;
ALTER TABLE MV_CPTEITEMS ADD COLUMN PrecioSinIva MONEY;            -- NULL: the price without 21 % VAT
ALTER TABLE MV_CPTEITEMS ADD COLUMN Nro_Lote VARCHAR(255) COLLATE CI;   -- batches, "|"-separated
ALTER TABLE MV_CPTEITEMS ADD COLUMN Nro_Serie VARCHAR(255) COLLATE CI;  -- quantity per batch, "|"-separated
ALTER TABLE MV_CPTEITEMS ADD COLUMN PorcDto FLOAT NOT NULL DEFAULT 0;
ALTER TABLE MV_CPTEITEMS ADD COLUMN Impuestos MONEY NOT NULL DEFAULT 0;
ALTER TABLE MV_CPTEITEMS ADD COLUMN ControladoPor INT NOT NULL DEFAULT 0;
ALTER TABLE MV_CPTEITEMS ADD COLUMN CantidadUd FLOAT;
ALTER TABLE MV_CPTEITEMS ADD COLUMN IdUnidadBase VARCHAR(10) COLLATE CI;
ALTER TABLE MV_CPTEITEMS ADD COLUMN Equiv_UDBase FLOAT;
ALTER TABLE MV_CPTEITEMS ADD COLUMN CantidadOrigen FLOAT;
ALTER TABLE MV_CPTEITEMS ADD COLUMN Ud_Pr VARCHAR(10) COLLATE CI;      -- price unit (lumber yard: board feet "P2")
ALTER TABLE MV_CPTEITEMS ADD COLUMN Importe_Ud MONEY;                  -- price per price unit
ALTER TABLE MV_CPTEITEMS ADD COLUMN Preparado BIT NOT NULL DEFAULT 0;  -- order items: already prepared
ALTER TABLE MV_CPTEITEMS ADD COLUMN Cantidadpreparada FLOAT;            -- restaurant orders: sent out by the kitchen
ALTER TABLE MV_CPTEITEMS ADD COLUMN CANTIDADAFACTURAR FLOAT;            -- restaurant orders: served by the bar
-- A voucher's items in the order they were written (the print lines read them so).
CREATE INDEX IX_MV_CPTEITEMS_CPTE ON MV_CPTEITEMS (TC, IDCOMPROBANTE, IDCOMPLEMENTO);

CREATE VIEW V_MV_CPTEINSUMOS AS
SELECT i.rowid AS ID, i.TC, i.IDCOMPROBANTE, i.IDCOMPLEMENTO, i.Item, i.Articulo AS IdArticulo, i.Descripcion,
       i.Unidad AS idUnidad, i.Cantidad, i.PrecioUnitario AS importe, i.Importe AS Total,
       COALESCE(i.PrecioSinIva, ROUND(i.PrecioUnitario / (1 + i.AlicIVA / 100.0), 2)) AS importe_s_iva,
       i.AlicIVA, i.Nro_Lote, i.Nro_Serie, i.PorcDto, i.Impuestos, i.ControladoPor, i.CantidadUd,
       i.IdUnidadBase, i.Equiv_UDBase, i.CantidadOrigen AS CANTIDAD_ORIGEN, i.Ud_Pr, i.Importe_Ud,
       i.Cantidadpreparada, i.CANTIDADAFACTURAR
FROM MV_CPTEITEMS i;

-- Order items still to be prepared.
CREATE VIEW VT_V_MV_Insumos_NPPendiente AS
SELECT TC, IDCOMPROBANTE, IDCOMPLEMENTO, Articulo AS IDARTICULO, Cantidad
FROM MV_CPTEITEMS WHERE TC = 'NP' AND Preparado = 0;

-- Articles: the supplier's code, and the key name the voucher views use.
ALTER TABLE MA_ARTICULOS ADD COLUMN CodigoArtProveedor VARCHAR(30) COLLATE CI;
ALTER TABLE MA_ARTICULOS ADD COLUMN IDARTICULO VARCHAR(25) GENERATED ALWAYS AS (CODIGO) VIRTUAL;

-- Task lines of work orders, quotes and invoices. Horas is in minutes.
CREATE TABLE MV_CPTETAREAS (
    ID                   INTEGER PRIMARY KEY AUTOINCREMENT,
    TC                   CHAR(4)      COLLATE CI NOT NULL,
    IDCOMPROBANTE        CHAR(13)     COLLATE CI NOT NULL,
    IDCOMPLEMENTO        INT NOT NULL DEFAULT 0,
    IDTAREA              VARCHAR(20)  COLLATE CI NOT NULL,
    Descripcion          VARCHAR(200) COLLATE CI,
    DescripcionAdicional VARCHAR(2000) COLLATE CI,
    Horas                INT NOT NULL DEFAULT 0,
    ValorHora            MONEY NOT NULL DEFAULT 0,
    Total                MONEY NOT NULL DEFAULT 0,
    ValorHora_S_Iva      MONEY NOT NULL DEFAULT 0
);
CREATE INDEX IX_MV_CPTETAREAS ON MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO);
CREATE VIEW V_MV_CPTETAREAS AS SELECT * FROM MV_CPTETAREAS;

-- Diary entries of a task (minutes worked). Printed when one task is asked for
-- and the voucher has no line of its own for it.
CREATE TABLE MV_DIARIOS (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    TC            CHAR(4)      COLLATE CI NOT NULL,
    IDCOMPROBANTE CHAR(13)     COLLATE CI NOT NULL,
    IDCOMPLEMENTO INT NOT NULL DEFAULT 0,
    IDTAREA       VARCHAR(20)  COLLATE CI NOT NULL,
    Fecha         DATETIME,
    Descripcion   VARCHAR(200) COLLATE CI,
    Observaciones VARCHAR(2000) COLLATE CI,
    Minutos       INT NOT NULL DEFAULT 0
);
CREATE INDEX IX_MV_DIARIOS ON MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA);
CREATE VIEW V_MV_DIARIOS AS SELECT * FROM MV_DIARIOS;

-- Observations: EN header, PP footer, OC other concepts (with amounts and a trip).
CREATE TABLE MV_CPTE_OBSERV (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    TC            CHAR(4)      COLLATE CI NOT NULL,
    IDCOMPROBANTE CHAR(13)     COLLATE CI NOT NULL,
    IDCOMPLEMENTO INT NOT NULL DEFAULT 0,
    Tipo_Obs      CHAR(2)      COLLATE CI NOT NULL,
    Observacion   VARCHAR(2000) COLLATE CI,
    importe       MONEY,
    importe_s_iva MONEY,
    fechavj       DATETIME,
    NroViaje      VARCHAR(20)  COLLATE CI
);
CREATE INDEX IX_MV_CPTE_OBSERV ON MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO);
CREATE VIEW V_MV_CPTE_Observ AS SELECT * FROM MV_CPTE_OBSERV;

-- Electronic authorisation of vouchers (CAE).
CREATE TABLE MV_CPTE_ELECTRONICOS (
    TC            CHAR(4)     COLLATE CI NOT NULL,
    IDCOMPROBANTE CHAR(13)    COLLATE CI NOT NULL,
    CAE           VARCHAR(20) COLLATE CI,
    VtoCAE        DATETIME,
    PRIMARY KEY (TC, IDCOMPROBANTE)
);
CREATE VIEW V_MV_CPTE_ELECTRONICOS AS SELECT * FROM MV_CPTE_ELECTRONICOS;

-- Currencies (1 is the local currency).
CREATE TABLE ta_monedas (
    Codigo      CHAR(4)     COLLATE CI NOT NULL PRIMARY KEY,
    Descripcion VARCHAR(40) COLLATE CI NOT NULL,
    Simbolo     VARCHAR(5)  COLLATE CI
);

-- Exchange rates: one column per currency code ("MONEDA" + code).
CREATE TABLE TA_COTIZACION (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    FECHA_HORA DATETIME NOT NULL,
    MONEDA2    FLOAT,
    MONEDA3    FLOAT
);
