-- Voucher printing: the report templates of each report name and the printer of each
-- voucher type and letter (a workstation's own row, or USUARIO Null for every
-- workstation), the business units' report folders and electronic-invoice flag, the
-- accounting entries' side, period and number, the VAT conditions, the contacts' mail
-- flags, the item groups of articles and the cash closings.

-- NOMBRE: the report name ("FC-A", "LiqOPG") or a workstation's key "MACHINE|USER|" + name.
CREATE TABLE TA_REPORTES (
    NOMBRE   VARCHAR(150) COLLATE CI NOT NULL PRIMARY KEY,
    Archivo  VARCHAR(255) COLLATE CI,
    Archivo2 VARCHAR(255) COLLATE CI,
    Archivo3 VARCHAR(255) COLLATE CI,
    Archivo4 VARCHAR(255) COLLATE CI
);

-- Impresora: "printer name|port"; DestinoDefault: Pantalla, Impresora, E-M@ail, Ninguno,
-- Selectivo, "Controlador Fiscal:" or a text holding "Comandera".
CREATE TABLE TA_CONFIG_IMP_CPTE (
    ID             INTEGER PRIMARY KEY AUTOINCREMENT,
    TC             VARCHAR(4)   COLLATE CI NOT NULL,
    LETRA          VARCHAR(1)   COLLATE CI NOT NULL,
    USUARIO        VARCHAR(150) COLLATE CI,
    Impresora      VARCHAR(255) COLLATE CI,
    CantCopias     INT,
    CantLineas     INT,
    DestinoDefault VARCHAR(100) COLLATE CI
);
CREATE INDEX IX_TA_CONFIG_IMP_CPTE ON TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO);

-- Business units: their point of sale, whether they issue electronic vouchers and the
-- folder of their own templates.
ALTER TABLE TA_UNIDADNEGOCIO ADD COLUMN PDV CHAR(4) COLLATE CI;
ALTER TABLE TA_UNIDADNEGOCIO ADD COLUMN usaefc BIT NOT NULL DEFAULT 0;
ALTER TABLE TA_UNIDADNEGOCIO ADD COLUMN ruta_reporte VARCHAR(255) COLLATE CI;
DROP VIEW v_ta_unidadNegocio;
CREATE VIEW v_ta_unidadNegocio AS SELECT codigo, razon_social, cuit, PDV, usaefc, ruta_reporte FROM TA_UNIDADNEGOCIO;

-- Accounting entries: debit "D" or credit "H", period (year), operating month and entry number.
ALTER TABLE MV_ASIENTOS ADD COLUMN [DEBE-HABER] CHAR(1) COLLATE CI;
ALTER TABLE MV_ASIENTOS ADD COLUMN [PERIODO] INT NOT NULL DEFAULT 0;
ALTER TABLE MV_ASIENTOS ADD COLUMN [MES_OPERATIVO] INT NOT NULL DEFAULT 0;
ALTER TABLE MV_ASIENTOS ADD COLUMN [NUMERO ASIENTO] INT NOT NULL DEFAULT 0;
ALTER TABLE MV_ASIENTOS ADD COLUMN [CCOSTO] VARCHAR(20) COLLATE CI;

-- VAT conditions (the setting CONDIVA names the company's).
CREATE TABLE TA_CONDIVA (
    Codigo      VARCHAR(4)  COLLATE CI NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(60) COLLATE CI NOT NULL
);

-- Contacts: who receives payments and receipts (MAILPGCB), work orders (MAILOT),
-- purchase orders (MAILOC).
ALTER TABLE ma_contactos ADD COLUMN MAILPGCB BIT;
ALTER TABLE ma_contactos ADD COLUMN MAILOT BIT;
ALTER TABLE ma_contactos ADD COLUMN MAILOC BIT;

-- Item groups of articles (the additional printers of order notes print by group).
ALTER TABLE MA_ARTICULOS ADD COLUMN IDRUBRO CHAR(4) COLLATE CI;

-- Cash closings: one row per movement of a closing.
CREATE TABLE MV_CIERRECAJA (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    IDCIERRE INT NOT NULL,
    Caja     VARCHAR(4)   COLLATE CI,
    Fecha    DATETIME,
    Concepto VARCHAR(100) COLLATE CI,
    Ingreso  MONEY NOT NULL DEFAULT 0,
    Egreso   MONEY NOT NULL DEFAULT 0
);
CREATE VIEW V_MV_CIERRECAJA AS SELECT * FROM MV_CIERRECAJA;

-- Applications: the applying voucher's point of sale, number and letter (the payment footer
-- of an invoice reads its receipt by them).
ALTER TABLE MV_APLICACION ADD COLUMN SUCURSAL CHAR(4) COLLATE CI GENERATED ALWAYS AS (substr(IDCOMPROBANTE, 1, 4)) VIRTUAL;
ALTER TABLE MV_APLICACION ADD COLUMN NUMERO CHAR(8) COLLATE CI GENERATED ALWAYS AS (substr(IDCOMPROBANTE, 5, 8)) VIRTUAL;
ALTER TABLE MV_APLICACION ADD COLUMN LETRA CHAR(1) COLLATE CI GENERATED ALWAYS AS (substr(IDCOMPROBANTE, 13, 1)) VIRTUAL;
