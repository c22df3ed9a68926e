-- Messaging: the send log, the mail addresses the sending form offers, the accounts'
-- extra addresses, classifications with their colours and the accounts' contacts.
-- The operators' mail account lives in ta_usuarios (eMail_Server, email_usuario,
-- email_Password, Email_Nombre, email_ServerOtro, email_De).

-- One row per message sent (e-mail or WhatsApp), successful or failed. Status: "OK",
-- "ERROR: <text>" after a failure, "HTML" once a received mail was answered.
CREATE TABLE v_ma_emailmov (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    De              VARCHAR(150)  COLLATE CI,
    Para            VARCHAR(4000) COLLATE CI,
    Asunto          VARCHAR(250)  COLLATE CI,
    mensaje         TEXT          COLLATE CI,
    Adjunto         VARCHAR(4000) COLLATE CI,
    CodigoActivador VARCHAR(50)   COLLATE CI,
    FechaHora       DATETIME,
    Usuario         VARCHAR(30)   COLLATE CI,
    TC              VARCHAR(4)    COLLATE CI,
    IdComprobante   VARCHAR(13)   COLLATE CI,
    Status          VARCHAR(250)  COLLATE CI,
    cuenta          VARCHAR(20)   COLLATE CI,
    CuentaEmail     VARCHAR(150)  COLLATE CI,
    Tipo            VARCHAR(1)    COLLATE CI,
    uidl            VARCHAR(200)  COLLATE CI,
    contestadopor   VARCHAR(30)   COLLATE CI
);

-- Extra mail addresses of accounts (clients, suppliers).
CREATE TABLE MA_CUENTASADIC (
    CODIGO VARCHAR(20)  COLLATE CI NOT NULL PRIMARY KEY,
    Nombre VARCHAR(100) COLLATE CI,
    Mail   VARCHAR(150) COLLATE CI
);

-- Classifications; Color is a colour number, red in the low byte.
CREATE TABLE ta_clasificaciones (
    Codigo      VARCHAR(10)  COLLATE CI NOT NULL PRIMARY KEY,
    Descripcion VARCHAR(60)  COLLATE CI,
    Color       INT
);

-- Contacts of the accounts (cuentarel: the account; the WhatsApp contact lookup
-- reads nombre_y_apellido and telefono).
CREATE TABLE ma_contactos (
    ID                INTEGER PRIMARY KEY AUTOINCREMENT,
    cuentarel         VARCHAR(20)  COLLATE CI NOT NULL,
    nombre_y_apellido VARCHAR(100) COLLATE CI,
    Cargo             VARCHAR(60)  COLLATE CI,
    telefono          VARCHAR(30)  COLLATE CI,
    Celular           VARCHAR(30)  COLLATE CI,
    email             VARCHAR(150) COLLATE CI
);

-- The addresses the recipient lookup offers: active clients and the contacts.
CREATE VIEW vt_e_mail AS
    SELECT CODIGO AS codigo, RAZON_SOCIAL AS razonsocial, EMAIL AS email, 'Cliente' AS origen
      FROM VT_CLIENTES WHERE Dada_De_Baja = 0 AND EMAIL IS NOT NULL AND EMAIL <> ''
    UNION ALL
    SELECT c.cuentarel, c.nombre_y_apellido || ' (' || COALESCE(v.RAZON_SOCIAL, c.cuentarel) || ')', c.email, 'Contacto'
      FROM ma_contactos c LEFT JOIN VT_CLIENTES v ON v.CODIGO = c.cuentarel
     WHERE c.email IS NOT NULL AND c.email <> '';
