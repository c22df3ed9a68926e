-- Voucher mailing: the mailing rules and the clients' WhatsApp numbers.

-- One rule per row: a voucher type activates it when codigoactivador contains the
-- type. baja 0: active. SinConfirmacion 1: mailed at once; 0 or Null: the operator
-- sees the sending form first.
CREATE TABLE v_ma_email (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    codigoactivador VARCHAR(100)  COLLATE CI NOT NULL,
    Descripcion     VARCHAR(100)  COLLATE CI,
    baja            BIT NOT NULL DEFAULT 0,
    SinConfirmacion BIT,
    De              VARCHAR(150)  COLLATE CI,
    Para            VARCHAR(4000) COLLATE CI,
    Asunto          VARCHAR(250)  COLLATE CI,
    mensaje         TEXT          COLLATE CI
);

-- The client's WhatsApp number.
ALTER TABLE VT_CLIENTES ADD COLUMN fax VARCHAR(30) COLLATE CI;
