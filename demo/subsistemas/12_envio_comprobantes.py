"""Voucher mailing: rules for invoices, receipts and the cash closing; clients' WhatsApp numbers."""


def generar(cur, r, hoy):
    cur.executemany("INSERT INTO v_ma_email (codigoactivador, Descripcion, baja, SinConfirmacion, De, Para, Asunto, mensaje) "
                    "VALUES (?,?,?,?,?,?,?,?)", [
        # Invoices and their notes leave at once, to the account's contacts.
        ("FC NC ND", "Facturas y notas a clientes", 0, 1, "facturacion@losalamos.example.com.ar",
         "administracion@losalamos.example.com.ar", "Factura",
         "Estimado cliente:\r\nLe enviamos adjunto su comprobante.\r\nMaderera Los Álamos S.R.L."),
        # Receipts: the operator looks at the form first.
        ("CB CBCT CBFP", "Recibos de cobranza", 0, 0, "cobranzas@losalamos.example.com.ar",
         "administracion@losalamos.example.com.ar", "Recibo", "Adjuntamos el recibo de su pago. Muchas gracias."),
        # The cash closing goes to the management, without an attachment.
        ("@CJA", "Cierre de caja", 0, 1, "caja@losalamos.example.com.ar", "gerencia@losalamos.example.com.ar",
         "Cierre de caja", None),
        # Work orders are no longer mailed.
        ("OT", "Órdenes de trabajo (dada de baja)", 1, 1, None, "taller@losalamos.example.com.ar", "Orden de trabajo", None),
    ])
    clientes = [fila[0] for fila in cur.execute("SELECT CODIGO FROM VT_CLIENTES ORDER BY CODIGO").fetchall()]
    for cod in clientes:
        if r.random() < 0.6:
            cur.execute("UPDATE VT_CLIENTES SET fax = ? WHERE CODIGO = ?", (f"+54 9 341 {r.randint(4000000, 6999999)}", cod))
