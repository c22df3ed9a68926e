-- Production orders and stock movements.
-- A production order ("OP") is a voucher of MV_CPTE whose items (MV_CPTEITEMS) are the
-- materials it takes. Stock movements keep their own table: one row per item, read
-- through V_MV_STOCK. Types whose SISTEMA is 'STOCK' in TA_CPTE (the transfer "STK5") print
-- from it; so does the goods receipt "IR" against a purchase.

CREATE TABLE TA_DEPOSITOS (
    IdDeposito  CHAR(4)      COLLATE CI NOT NULL PRIMARY KEY,
    Descripcion VARCHAR(60)  COLLATE CI NOT NULL
);

CREATE TABLE MV_STOCK (
    ID                INTEGER PRIMARY KEY AUTOINCREMENT,
    TC                CHAR(4)      COLLATE CI NOT NULL,
    IDCOMPROBANTE     CHAR(13)     COLLATE CI NOT NULL,
    IDCOMPLEMENTO     INT NOT NULL DEFAULT 0,
    Fecha             DATETIME NOT NULL,
    Item              INT NOT NULL,
    IdArticulo        VARCHAR(25)  COLLATE CI REFERENCES MA_ARTICULOS (CODIGO),
    Descripcion       VARCHAR(100) COLLATE CI,
    Cantidad          FLOAT NOT NULL DEFAULT 0,      -- positive: into IdDeposito
    Unidad            VARCHAR(10)  COLLATE CI,
    IdDeposito        CHAR(4)      COLLATE CI REFERENCES TA_DEPOSITOS (IdDeposito),
    IdDepositoDestino CHAR(4)      COLLATE CI REFERENCES TA_DEPOSITOS (IdDeposito),   -- transfers only
    Cuenta            VARCHAR(10)  COLLATE CI,       -- the supplier of a receipt
    TcOrigen          CHAR(4)      COLLATE CI,       -- the voucher the movement comes from
    ComprobanteOrigen CHAR(13)     COLLATE CI,
    Observaciones     VARCHAR(255) COLLATE CI
);
CREATE INDEX IX_MV_STOCK_CPTE ON MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO);

CREATE VIEW V_MV_STOCK AS
SELECT s.*, d.Descripcion AS Deposito, dd.Descripcion AS DepositoDestino
FROM MV_STOCK s
LEFT JOIN TA_DEPOSITOS d ON d.IdDeposito = s.IdDeposito
LEFT JOIN TA_DEPOSITOS dd ON dd.IdDeposito = s.IdDepositoDestino;
