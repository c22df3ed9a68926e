"""Messaging: the demo operators' mail account, classifications, contacts, extra addresses."""

NOMBRES = ["Laura", "Martín", "Sofía", "Diego", "Valeria", "Pablo", "Lucía", "Gustavo", "Carolina", "Javier"]
CARGOS = ["Compras", "Administración", "Tesorería", "Gerencia", "Recepción de mercadería"]


def generar(cur, r, hoy):
    # oper1 and supervisor send through the company's server, a local SMTP server on
    # 127.0.0.1:2525 (see the README: python3 -m aiosmtpd -n -l 127.0.0.1:2525), without TLS
    # and without a login. Their rows name no provider, so the company settings give the
    # provider "Otro", its host and the port (a provider named in the row would fix port 25).
    for usuario in ("oper1", "supervisor"):
        cur.execute("UPDATE ta_usuarios SET eMail_Server = NULL, email_ServerOtro = NULL, email_Password = NULL "
                    "WHERE nombre = ?", (usuario,))
    cur.executemany("INSERT INTO TA_CONFIGURACION VALUES (?,?,?,?,?)", [
        ("DATOS", "email_server", "Otro", 0, ""),
        ("DATOS", "eMail_OtroServer", "127.0.0.1", 0, ""),
        ("DATOS", "email_puerto", "2525", 0, ""),
        ("DATOS", "eMail_De", "administracion@losalamos.example.com.ar", 0, ""),
    ])
    # Colours as colour numbers (red in the low byte).
    cur.executemany("INSERT INTO ta_clasificaciones VALUES (?,?,?)", [
        ("A", "Clientes preferenciales", 0x90EE90),
        ("B", "Clientes habituales", 0xE6D8AD),
        ("C", "Clientes ocasionales", 0xC0C0C0),
        ("M", "Morosos", 0x8080FF),
        ("S", "Sin clasificar", None),
    ])
    clientes = [fila[0] for fila in cur.execute("SELECT CODIGO FROM VT_CLIENTES ORDER BY CODIGO LIMIT 40").fetchall()]
    for i, cod in enumerate(clientes):
        for _ in range(r.randint(0, 2)):
            nombre = r.choice(NOMBRES)
            cur.execute("INSERT INTO ma_contactos (cuentarel, nombre_y_apellido, Cargo, telefono, Celular, email) VALUES (?,?,?,?,?,?)",
                        (cod, nombre, r.choice(CARGOS), f"(0341) 4{r.randint(100000, 999999)}",
                         f"341 15{r.randint(5000000, 6999999)}", f"{nombre.lower().replace('í', 'i').replace('á', 'a')}.{cod}@cliente.example.com.ar"))
        if i % 4 == 0:
            cur.execute("INSERT INTO MA_CUENTASADIC VALUES (?,?,?)", (cod, f"Cuenta {cod}", f"facturas{cod}@cliente.example.com.ar"))
