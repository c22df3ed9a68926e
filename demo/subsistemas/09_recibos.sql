-- Receipts (CB) and payment orders (PG): the documents they apply (MV_APLICACION), their
-- accounting entries (MV_ASIENTOS), the means of payment of the accounts (MA_CUENTAS), the
-- retention and discount accounts (TA_CUENTASIVA), banks, voucher kinds, purchase vouchers
-- and the balance still owed on each document.

-- The voucher's retentions and discount as its header holds them.
ALTER TABLE MV_CPTE ADD COLUMN RetGan_Importe MONEY NOT NULL DEFAULT 0;
ALTER TABLE MV_CPTE ADD COLUMN RetIVA_importe MONEY NOT NULL DEFAULT 0;
ALTER TABLE MV_CPTE ADD COLUMN RETIBR_Importe MONEY NOT NULL DEFAULT 0;
ALTER TABLE MV_CPTE ADD COLUMN ImpDescuento1 MONEY NOT NULL DEFAULT 0;
ALTER TABLE MV_CPTE ADD COLUMN retsuss_importe MONEY NOT NULL DEFAULT 0;


-- Means of payment of an account: EF cash, CH cheque, DB debit, TJ card, RI/RG/RB/RO
-- retentions of IVA, income tax, gross receipts and others. TipoVista "BC": a bank account.
ALTER TABLE MA_CUENTAS ADD COLUMN CodigoOpcional VARCHAR(20) COLLATE CI;
ALTER TABLE MA_CUENTAS ADD COLUMN MedioDePago VARCHAR(2) COLLATE CI;
ALTER TABLE MA_CUENTAS ADD COLUMN TipoVista VARCHAR(2) COLLATE CI;

-- Voucher kinds; SISTEMA tells purchase vouchers ("COMPRAS") from the rest.
CREATE TABLE TA_CPTE (
    Codigo      CHAR(4)      COLLATE CI NOT NULL PRIMARY KEY,
    Descripcion VARCHAR(60)  COLLATE CI NOT NULL,
    SISTEMA     VARCHAR(20)  COLLATE CI
);
CREATE VIEW V_TA_CPTE AS SELECT Codigo, Descripcion, SISTEMA FROM TA_CPTE;

CREATE TABLE TA_BANCOS (
    IDBANCO     VARCHAR(4)   COLLATE CI NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(60)  COLLATE CI NOT NULL
);
CREATE VIEW V_TA_BANCOS AS SELECT IDBANCO, DESCRIPCION FROM TA_BANCOS;

-- Purchase vouchers (suppliers' invoices and the payment orders that pay them).
CREATE TABLE C_MV_CPTE (
    TC            CHAR(4)      COLLATE CI NOT NULL,
    IDCOMPROBANTE CHAR(13)     COLLATE CI NOT NULL,
    CUENTA        VARCHAR(10)  COLLATE CI NOT NULL,
    FECHA         DATETIME     NOT NULL,
    IMPORTE       MONEY        NOT NULL DEFAULT 0,
    RazonSocial   VARCHAR(100) COLLATE CI,
    PRIMARY KEY (TC, IDCOMPROBANTE, CUENTA)
);

-- The retention and discount accounts of receipts (CB_), payment orders (PG_) and the
-- firm's fallbacks (CFI_). One row.
CREATE TABLE TA_CUENTASIVA (
    CB_RETIVA    VARCHAR(20) COLLATE CI, CB_RETGAN    VARCHAR(20) COLLATE CI,
    CB_RETIB     VARCHAR(20) COLLATE CI, CB_DESCUENTO VARCHAR(20) COLLATE CI,
    PG_RETIVA    VARCHAR(20) COLLATE CI, PG_RETGAN    VARCHAR(20) COLLATE CI,
    PG_RETIB     VARCHAR(20) COLLATE CI, PG_DESCUENTO VARCHAR(20) COLLATE CI,
    CFI_RETPERC  VARCHAR(20) COLLATE CI, CFI_RETIGAN  VARCHAR(20) COLLATE CI,
    CFI_RETIBTOS VARCHAR(20) COLLATE CI
);

-- One row per application of a voucher (TC, IDCOMPROBANTE: the receipt, payment order or
-- credit) to a document (..._ORIGEN), printed under the voucher TC_PRINT, IDCOMPROBANTE_PRINT.
CREATE TABLE MV_APLICACION (
    ID                   INTEGER PRIMARY KEY AUTOINCREMENT,
    CUENTA               VARCHAR(10) COLLATE CI NOT NULL,
    TC                   CHAR(4)     COLLATE CI NOT NULL,
    IDCOMPROBANTE        CHAR(13)    COLLATE CI NOT NULL,
    TCO_ORIGEN           CHAR(4)     COLLATE CI NOT NULL,
    IDCOMPROBANTE_ORIGEN CHAR(13)    COLLATE CI NOT NULL,
    SUCURSAL_ORIGEN      CHAR(4)     COLLATE CI NOT NULL,
    NUMERO_ORIGEN        CHAR(8)     COLLATE CI NOT NULL,
    LETRA_ORIGEN         CHAR(1)     COLLATE CI NOT NULL,
    TC_PRINT             CHAR(4)     COLLATE CI NOT NULL,
    IDCOMPROBANTE_PRINT  CHAR(13)    COLLATE CI NOT NULL,
    IMPORTE              MONEY       NOT NULL DEFAULT 0
);
CREATE INDEX IX_MV_APLICACION_PRINT ON MV_APLICACION (TC_PRINT, IDCOMPROBANTE_PRINT);
CREATE INDEX IX_MV_APLICACION_ORIGEN ON MV_APLICACION (TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN);

-- Accounting entries of the vouchers, one row per line, with the details of the means of
-- payment (cheques, transfers, cards). Column names as the accounting module writes them.
CREATE TABLE [MV_ASIENTOS] (
    [ID]                     INTEGER PRIMARY KEY AUTOINCREMENT,
    [TC]                     CHAR(4)      COLLATE CI NOT NULL,
    [SUCURSAL]               CHAR(4)      COLLATE CI NOT NULL,
    [NUMERO]                 CHAR(8)      COLLATE CI NOT NULL,
    [LETRA]                  CHAR(1)      COLLATE CI NOT NULL,
    [CUENTA]                 VARCHAR(20)  COLLATE CI,
    [FECHA]                  DATETIME,
    [FECHASUBDIARIO]         DATETIME,
    [IMPORTE]                MONEY,
    [CABIMPORTE]             MONEY,
    [Detalle]                VARCHAR(255) COLLATE CI,
    [ChPropio]               BIT,
    [NROCOMPROBANTEBANCARIO] VARCHAR(30)  COLLATE CI,
    [tj_observaciones]       VARCHAR(255) COLLATE CI,
    [IdBanco]                VARCHAR(4)   COLLATE CI,
    [Vencimiento]            DATETIME,
    [TJ_NroCupon]            VARCHAR(30)  COLLATE CI,
    [TJ_NroSocio]            VARCHAR(30)  COLLATE CI,
    [TJ_cuotas]              INT
);
CREATE INDEX IX_MV_ASIENTOS_CPTE ON MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA);
-- What users who are not administrators read while the entries are confidential.
CREATE VIEW SS_MV_ASIENTOS AS SELECT * FROM MV_ASIENTOS;

-- What is still owed on each document: its amount less everything applied to it.
CREATE VIEW VE_SALDOAPLICACION AS
SELECT d.TC AS TCO_ORIGEN, substr(d.IDCOMPROBANTE, 1, 4) AS SUCURSAL_ORIGEN,
       substr(d.IDCOMPROBANTE, 5, 8) AS NUMERO_ORIGEN, substr(d.IDCOMPROBANTE, 13, 1) AS LETRA_ORIGEN,
       d.CUENTA AS CUENTA,
       d.IMPORTE - IFNULL((SELECT SUM(a.IMPORTE) FROM MV_APLICACION a
                           WHERE a.TCO_ORIGEN = d.TC AND a.IDCOMPROBANTE_ORIGEN = d.IDCOMPROBANTE
                             AND a.CUENTA = d.CUENTA), 0) AS SALDO
FROM (SELECT TC, IDCOMPROBANTE, Cuenta AS CUENTA, Importe AS IMPORTE FROM MV_CPTE
      UNION ALL SELECT TC, IDCOMPROBANTE, CUENTA, IMPORTE FROM C_MV_CPTE) d;
