-- Demo database of the suite (SQLite). Every text column compares as SQL
-- Server's default collation does: case-insensitive, trailing blanks ignored
-- (collation CI, registered by the database layer on every connection).
-- Dates are ISO text 'yyyy-mm-dd hh:mm:ss'. Fixed-width codes are CHAR(n) and
-- come back blank-padded, as from SQL Server.
PRAGMA foreign_keys = ON;

-- Settings of the company, one row per key.
CREATE TABLE TA_CONFIGURACION (
    Grupo           VARCHAR(50)  COLLATE CI,
    Clave           VARCHAR(50)  COLLATE CI NOT NULL PRIMARY KEY,
    Valor           VARCHAR(255) COLLATE CI,
    PoliticaNegocio BIT NOT NULL DEFAULT 0,
    ValorAux        VARCHAR(255) COLLATE CI
);

-- Business units.
CREATE TABLE TA_UNIDADNEGOCIO (
    codigo       CHAR(4)      COLLATE CI NOT NULL PRIMARY KEY,
    razon_social VARCHAR(100) COLLATE CI,
    cuit         VARCHAR(13)  COLLATE CI
);
CREATE VIEW v_ta_unidadNegocio AS SELECT codigo, razon_social, cuit FROM TA_UNIDADNEGOCIO;

-- Database users: administrator flag and mail account.
CREATE TABLE ta_usuarios (
    nombre           VARCHAR(30)  COLLATE CI NOT NULL PRIMARY KEY,
    NombreCompleto   VARCHAR(60)  COLLATE CI,
    Administrador    INT NOT NULL DEFAULT 0,
    UNEGOCIO         CHAR(4)      COLLATE CI,
    eMail_Server     VARCHAR(20)  COLLATE CI,
    email_usuario    VARCHAR(100) COLLATE CI,
    email_Password   VARCHAR(100) COLLATE CI,
    Email_Nombre     VARCHAR(100) COLLATE CI,
    email_ServerOtro VARCHAR(100) COLLATE CI,
    email_De         VARCHAR(100) COLLATE CI
);

-- One row per program start.
CREATE TABLE Control_Acceso (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    Maquina       VARCHAR(50)  COLLATE CI,
    Usuario       VARCHAR(30)  COLLATE CI,
    Formulario    VARCHAR(50)  COLLATE CI,
    Tarea         VARCHAR(100) COLLATE CI,
    Ingreso       DATETIME,
    NombreUsuario VARCHAR(30)  COLLATE CI
);

-- Menu entries and the tasks granted to each user.
CREATE TABLE TA_MENU (
    Clave   VARCHAR(20)  COLLATE CI NOT NULL PRIMARY KEY,
    Proceso VARCHAR(100) COLLATE CI,
    Nombre  VARCHAR(100) COLLATE CI
);
CREATE TABLE TA_TAREAS (
    USUARIO VARCHAR(30) COLLATE CI NOT NULL,
    TAREA   VARCHAR(20) COLLATE CI NOT NULL,
    PRIMARY KEY (USUARIO, TAREA)
);

-- Failed statements of script batches.
CREATE TABLE AUX_ERR (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    Proceso     VARCHAR(100) COLLATE CI,
    fecha       DATETIME,
    Error       INT,
    Descripcion VARCHAR(250) COLLATE CI,
    SQL         TEXT COLLATE CI,
    PC          VARCHAR(50)  COLLATE CI,
    Usuario     VARCHAR(30)  COLLATE CI
);

-- Drivers.
CREATE TABLE MA_CHOFERES (
    CODIGO   CHAR(4)     COLLATE CI NOT NULL PRIMARY KEY,
    Apellido VARCHAR(60) COLLATE CI NOT NULL,
    DNI      VARCHAR(10) COLLATE CI,
    Telefono VARCHAR(30) COLLATE CI,
    Patente  VARCHAR(10) COLLATE CI,
    Activo   BIT NOT NULL DEFAULT 1
);

-- Clients.
CREATE TABLE VT_CLIENTES (
    CODIGO        VARCHAR(10)  COLLATE CI NOT NULL PRIMARY KEY,
    RAZON_SOCIAL  VARCHAR(100) COLLATE CI NOT NULL,
    CONTACTO      VARCHAR(60)  COLLATE CI,
    DOMICILIO     VARCHAR(100) COLLATE CI,
    LOCALIDAD     VARCHAR(60)  COLLATE CI,
    PROVINCIA     VARCHAR(40)  COLLATE CI,
    CODIGO_POSTAL VARCHAR(8)   COLLATE CI,
    TELEFONO      VARCHAR(30)  COLLATE CI,
    CUIT          VARCHAR(13)  COLLATE CI,
    EMAIL         VARCHAR(100) COLLATE CI,
    Dada_De_Baja  BIT NOT NULL DEFAULT 0
);

-- Articles.
CREATE TABLE MA_ARTICULOS (
    CODIGO      VARCHAR(25)  COLLATE CI NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE CI NOT NULL,
    UNIDAD      VARCHAR(10)  COLLATE CI,
    PRECIO      MONEY,
    SUSPENDIDO  BIT NOT NULL DEFAULT 0
);
CREATE VIEW VT_MA_ARTICULOS AS SELECT * FROM MA_ARTICULOS;
CREATE VIEW V_MA_ARTICULOS AS SELECT * FROM MA_ARTICULOS;

-- Vouchers (delivery notes and invoices) with their committed delivery date.
CREATE TABLE MV_CPTE (
    TC             CHAR(4)     COLLATE CI NOT NULL,
    IDCOMPROBANTE  CHAR(13)    COLLATE CI NOT NULL,   -- point of sale (4) + number (8) + letter (1)
    IDCOMPLEMENTO  INT NOT NULL DEFAULT 0,
    Fecha          DATETIME NOT NULL,
    FechaEstInicio DATETIME,                          -- committed delivery date
    FechaEntrega   DATETIME,
    Cuenta         VARCHAR(10) COLLATE CI NOT NULL REFERENCES VT_CLIENTES (CODIGO),
    chofer         CHAR(4)     COLLATE CI REFERENCES MA_CHOFERES (CODIGO),
    UNEGOCIO       CHAR(4)     COLLATE CI,
    EstadoReparto  VARCHAR(10) COLLATE CI NOT NULL DEFAULT 'PENDIENTE'
                   CHECK (EstadoReparto IN ('PENDIENTE', 'ENTREGADO')),
    Importe        MONEY NOT NULL DEFAULT 0,
    Bultos         INT NOT NULL DEFAULT 0,
    Observaciones  VARCHAR(255) COLLATE CI,
    -- what a printed voucher needs besides (currency, tax data, origin voucher)
    Moneda            CHAR(4)     COLLATE CI NOT NULL DEFAULT '1   ',
    CodCpteAfip       INT NOT NULL DEFAULT 0,     -- the tax authority's voucher code
    CondicionIVA      VARCHAR(4)  COLLATE CI,     -- the customer's VAT condition (1 registered)
    DocumentoTipo     INT NOT NULL DEFAULT 80,    -- the customer's document type (80 CUIT, 96 DNI)
    ComprobanteOrigen CHAR(13)    COLLATE CI,     -- the voucher this one was made from
    TcOrigen          CHAR(4)     COLLATE CI,
    PRIMARY KEY (TC, IDCOMPROBANTE, IDCOMPLEMENTO)
);
CREATE INDEX IX_MV_CPTE_ENTREGA ON MV_CPTE (FechaEstInicio, chofer);

CREATE TABLE MV_CPTEITEMS (
    TC             CHAR(4)      COLLATE CI NOT NULL,
    IDCOMPROBANTE  CHAR(13)     COLLATE CI NOT NULL,
    IDCOMPLEMENTO  INT NOT NULL DEFAULT 0,
    Item           INT NOT NULL,
    Articulo       VARCHAR(25)  COLLATE CI REFERENCES MA_ARTICULOS (CODIGO),
    Descripcion    VARCHAR(100) COLLATE CI,
    Cantidad       FLOAT NOT NULL DEFAULT 0,
    Unidad         VARCHAR(10)  COLLATE CI,
    PrecioUnitario MONEY NOT NULL DEFAULT 0,
    Importe        MONEY NOT NULL DEFAULT 0,
    PRIMARY KEY (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Item),
    FOREIGN KEY (TC, IDCOMPROBANTE, IDCOMPLEMENTO) REFERENCES MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO) ON DELETE CASCADE
);

-- One row per voucher: what the pending-deliveries report and the voucher print lines read.
-- Every column of the voucher table (subsystems that add columns to MV_CPTE see them here)
-- plus the joined names.
CREATE VIEW v_mv_cpte AS
SELECT c.*, c.rowid AS ID, cl.CUIT AS DocumentoNumero, cl.RAZON_SOCIAL AS RazonSocial, cl.DOMICILIO AS Domicilio,
       cl.LOCALIDAD AS Localidad, cl.TELEFONO AS Telefono, ch.Apellido AS NombreChofer
FROM MV_CPTE c
LEFT JOIN VT_CLIENTES cl ON cl.CODIGO = c.Cuenta
LEFT JOIN MA_CHOFERES ch ON ch.CODIGO = c.chofer;

-- One row per item, with the voucher's delivery data copied for the consolidated listing.
CREATE VIEW v_mv_cpteitems AS
SELECT i.TC, i.IDCOMPROBANTE, i.IDCOMPLEMENTO, i.Item, i.Articulo, i.Descripcion, i.Cantidad,
       i.Unidad, i.PrecioUnitario, i.Importe,
       c.chofer, c.FechaEstInicio, c.Cuenta, cl.RAZON_SOCIAL AS RazonSocial, c.EstadoReparto
FROM MV_CPTEITEMS i
JOIN MV_CPTE c ON c.TC = i.TC AND c.IDCOMPROBANTE = i.IDCOMPROBANTE AND c.IDCOMPLEMENTO = i.IDCOMPLEMENTO
LEFT JOIN VT_CLIENTES cl ON cl.CODIGO = c.Cuenta;

-- Product families. A family's code begins with its parent's code (01 Maderas,
-- 0101 Tirantes, 010101 Pino); the tree lookup asks the database for each
-- family's parent.
CREATE TABLE TA_FAMILIAS (
    IdFamilia   VARCHAR(10)  COLLATE CI NOT NULL PRIMARY KEY,
    Descripcion VARCHAR(100) COLLATE CI NOT NULL
);
CREATE VIEW V_TA_FAMILIAS AS SELECT IdFamilia, Descripcion FROM TA_FAMILIAS;
-- What users who are not administrators read in place of V_TA_FAMILIAS.
CREATE VIEW SS_V_TA_FAMILIAS AS SELECT IdFamilia, Descripcion FROM TA_FAMILIAS;

-- Chart of accounts, dotted codes (1, 1.1, 1.1.01, 1.1.01.001).
CREATE TABLE MA_CUENTAS (
    CODIGO      VARCHAR(20)  COLLATE CI NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE CI NOT NULL,
    IMPUTABLE   BIT NOT NULL DEFAULT 0,               -- takes entries (leaf accounts)
    CONFIDENCIAL BIT NOT NULL DEFAULT 0
);
-- What users who are not administrators read in place of MA_CUENTAS.
CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE CONFIDENCIAL = 0;

-- Cost centres, dotted codes like the accounts.
CREATE TABLE TA_CCOSTO (
    CODIGO      VARCHAR(20)  COLLATE CI NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE CI NOT NULL
);

-- Storage positions: branch, warehouse, bay, aisle, rack, level, slot, side
-- (01.D1.NA.P01.R1.N1.01.F).
CREATE TABLE MA_POSICIONES (
    IDPOSICION  VARCHAR(40)  COLLATE CI NOT NULL PRIMARY KEY,
    DESCRIPCION VARCHAR(100) COLLATE CI NOT NULL
);

-- Stock shortages reported from the article lookup (F12) are written to
-- V_MV_FALTANTES (FechaHora, IdArticulo, Descripcion, Usuario); the demo
-- generator creates it, and test fixtures built from this schema create their own.
