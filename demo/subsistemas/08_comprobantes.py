"""Demo vouchers that print complete: invoices A and B (one in dollars, one an
electronic credit invoice), a credit note, a work order, a quote, an order and
the delivery note made from it, with tasks, items, batches, observations,
authorisation codes, currencies and exchange rates."""
import datetime as dt


def _c(c, ancho):
    c = c.strip()
    return c.ljust(ancho) if len(c) < ancho else c


def generar(cur, r, hoy):
    cur.execute("SELECT CODIGO, DESCRIPCION, UNIDAD, PRECIO FROM MA_ARTICULOS ORDER BY CODIGO")
    articulos = cur.fetchall()
    for cod, _, _, _ in articulos:
        cur.execute("UPDATE MA_ARTICULOS SET CodigoArtProveedor = ? WHERE CODIGO = ?", (f"PRV-{r.randint(1000, 9999)}", cod))
    cur.executemany("INSERT INTO TA_CONFIGURACION VALUES (?,?,?,?,?)", [
        ("VENTAS", "RETAIL", "SI", 0, ""), ("VENTAS", "SeparadorHora", ":", 0, ""),
    ])
    cur.executemany("INSERT INTO ta_monedas VALUES (?,?,?)", [
        (_c("1", 4), "Pesos", "$"), (_c("2", 4), "Dólares estadounidenses", "US$"), (_c("3", 4), "Euros", "€"),
    ])
    ayer = hoy - dt.timedelta(days=1)
    for dia, d2, d3 in ((ayer, 1012.5, 1101.0), (hoy, 1015.0, 1104.25), (hoy, 1018.75, 1106.5)):
        cur.execute("INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES (?,?,?)",
                    (dt.datetime.combine(dia, dt.time(r.randint(9, 17), 0)).strftime("%Y-%m-%d %H:%M:%S"), d2, d3))

    cur.execute("SELECT CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY CODIGO LIMIT 8")
    clientes = [f[0] for f in cur.fetchall()]
    fecha = dt.datetime.combine(hoy, dt.time(10, 30)).strftime("%Y-%m-%d %H:%M:%S")

    def cpte(tc, idc, cliente, items, moneda="1", afip=0, iva="1", doc=80, origen=None, tc_origen=None, cae=None,
             tareas=(), obs=(), diarios=()):
        cur.execute("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, FechaEstInicio, Cuenta, UNEGOCIO, EstadoReparto, "
                    "Importe, Bultos, Moneda, CodCpteAfip, CondicionIVA, DocumentoTipo, ComprobanteOrigen, TcOrigen) "
                    "VALUES (?,?,0,?,NULL,?,?,'ENTREGADO',?,?,?,?,?,?,?,?)",
                    (_c(tc, 4), idc, fecha, cliente, _c("1", 4), 0, len(items), _c(moneda, 4), afip, iva, doc,
                     origen, _c(tc_origen, 4) if tc_origen else None))
        total = 0.0
        for n, (art, cant, extra) in enumerate(items, 1):
            cod, desc, uni, precio = articulos[art]
            precio = float(extra.get("precio", precio))
            importe = round(cant * precio, 2)
            total += importe
            cur.execute(
                "INSERT INTO MV_CPTEITEMS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Item, Articulo, Descripcion, Cantidad, Unidad, "
                "PrecioUnitario, Importe, AlicIVA, Nro_Lote, Nro_Serie, PorcDto, CantidadOrigen, Ud_Pr, Importe_Ud, Preparado) "
                "VALUES (?,?,0,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                (_c(tc, 4), idc, n, cod, extra.get("desc", desc), cant, uni, precio, importe, extra.get("iva", 21.0),
                 extra.get("lote"), extra.get("serie"), extra.get("dto", 0), extra.get("origen", cant),
                 extra.get("ud_pr"), extra.get("importe_ud"), extra.get("preparado", 0)))
        for t in tareas:
            idt, desc, adic, minutos, valor = t
            cur.execute("INSERT INTO MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, DescripcionAdicional, "
                        "Horas, ValorHora, Total, ValorHora_S_Iva) VALUES (?,?,0,?,?,?,?,?,?,?)",
                        (_c(tc, 4), idc, idt, desc, adic, minutos, valor, round(valor * minutos / 60, 2), round(valor / 1.21, 2)))
            total += round(valor * minutos / 60, 2)
        for tipo, texto, importe, sin_iva, viaje in obs:
            cur.execute("INSERT INTO MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Tipo_Obs, Observacion, importe, importe_s_iva, "
                        "fechavj, NroViaje) VALUES (?,?,0,?,?,?,?,?,?)",
                        (_c(tc, 4), idc, tipo, texto, importe, sin_iva, fecha if viaje else None, viaje))
            # The total adds the concept as the page prints it: net of VAT on an A voucher.
            if tipo == "OC" and importe:
                total += sin_iva if idc.endswith("A") else importe
        for idt, desc, texto, minutos in diarios:
            cur.execute("INSERT INTO MV_DIARIOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Fecha, Descripcion, Observaciones, Minutos) "
                        "VALUES (?,?,0,?,?,?,?,?)", (_c(tc, 4), idc, idt, fecha, desc, texto, minutos))
        cur.execute("UPDATE MV_CPTE SET Importe = ? WHERE TC = ? AND IDCOMPROBANTE = ?", (round(total, 2), _c(tc, 4), idc))
        if cae:
            cur.execute("INSERT INTO MV_CPTE_ELECTRONICOS VALUES (?,?,?,?)",
                        (_c(tc, 4), idc, cae, (hoy + dt.timedelta(days=10)).strftime("%Y-%m-%d 00:00:00")))

    cab = ("EN", "Obra: ampliación depósito calle Italia 2250", None, None, None)
    pie = ("PP", "Mercadería viaja por cuenta y orden del comprador. Sin cambios después de 30 días.", None, None, None)
    cpte("FC", "000300000101A", clientes[0], [
        (0, 12, {"lote": "L2611-07|L2611-09", "serie": "8|4"}),
        (4, 6, {"lote": "F-8812", "serie": "6"}),
        (10, 20, {}),
    ], afip=1, cae="76503328151234",
         obs=[cab, pie, ("OC", "Flete a obra", 18000.0, 14876.03, "V-1187")])
    cpte("FC", "000300000102B", clientes[1], [(2, 30, {}), (28, 2, {"lote": "P-1001", "serie": "2"})],
         afip=6, iva="5", doc=96, cae="76503328151235",
         obs=[("EN", "Cliente D'Angelo: retira por el corralón", None, None, None),
              ("OC", "Descuento por pago contado", -2500.0, -2066.12, None)])
    cpte("FC", "000300000103A", clientes[2], [(19, 10, {}), (20, 5, {})], moneda="2", afip=1,
         cae="76503328151236", obs=[("EN", "Operación en dólares estadounidenses", None, None, None)])
    cpte("FC", "000300000104A", clientes[3], [
        (0, 40, {"ud_pr": "P2", "importe_ud": 1250.0, "desc": "Tirante pino 2x4 x 3,05 m cepillado"}),
        (1, 12, {"ud_pr": "P2", "importe_ud": 1380.0}),
        (3, 25, {"ud_pr": "ML", "importe_ud": 1344.26}),
    ], afip=201, cae="76503328151237", obs=[("EN", "Factura de crédito electrónica MiPyMEs", None, None, None), pie])
    cpte("NC", "000300000011A", clientes[0], [(4, 1, {"lote": "F-8812|F-8813", "serie": "1|0"})], afip=3,
         cae="76503328151238", obs=[("EN", "Devolución de fenólico dañado en el transporte", None, None, None)])
    cpte("OT", "000100000501X", clientes[4], [(36, 14, {}), (37, 20, {})],
         tareas=[("T-01", "Armado de estructura de steel frame", "Incluye montantes y soleras.\r\nVerificar plomada {nivel 2}", 480, 9500.0),
                 ("T-02", "Colocación de placas de yeso", "", 360, 8800.0),
                 ("T-03", "Tomado de juntas y masillado", "Con cinta de papel; dos manos de masilla O'Brien", 240, 8200.0)],
         obs=[("EN", "Orden de trabajo: oficina planta alta", None, None, None), pie],
         diarios=[("T-09", "Relevamiento", "Medición de la planta alta", 90), ("T-09", "Relevamiento", "Fotos del techo", 30)])
    cpte("PR", "000100000601X", clientes[5], [(30, 3, {}), (31, 2, {})],
         tareas=[("T-10", "Instalación de aberturas", "Con premarcos y sellado perimetral", 300, 9100.0)],
         obs=[("EN", "Presupuesto válido por 15 días", None, None, None),
              ("OC", "Traslado de materiales", 12000.0, 9917.36, None)])
    cpte("NP", "000100000701X", clientes[6], [
        (8, 10, {"preparado": 1}), (11, 40, {}), (16, 25, {"lote": "H-10|H-11", "serie": "15|10"}), (11, 10, {}),
    ])
    cpte("RM", "000100000801R", clientes[6], [(8, 10, {"lote": "Q-5521", "serie": "10"})], iva="1",
         origen="000100000701X", tc_origen="NP",
         obs=[("EN", "Entrega parcial del pedido 0001-00000701", None, None, None),
              ("OC", "Entrega en obra, Ruta 34 km 12", None, None, "V-2210"), pie])
