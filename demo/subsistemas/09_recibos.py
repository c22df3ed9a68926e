"""Receipts and payment orders with their applications, accounting entries and means of payment.

Two receipts of clients (cash, third-party cheques, a transfer, a card, retentions of IVA and
SUSS, a credit note applied as another credit), one payment order to a supplier (own
deferred cheque, transfer, income-tax retention, a discount) and one to a client (OPG: the
refund of a credit note by transfer).
"""
import datetime as dt

# code, description, means of payment, view kind (new leaf accounts of the chart)
CUENTAS_NUEVAS = [
    ("1.1.01.030", "Tarjetas de crédito a cobrar", "TJ", None),
    ("1.1.04.006", "Retenciones de ganancias sufridas", "RG", None),
    ("1.1.04.007", "Retenciones de IIBB sufridas", "RB", None),
    ("1.1.04.008", "Retenciones SUSS sufridas", "RO", None),
    ("2.1.03.005", "Retenciones de IVA practicadas", "RI", None),
    ("2.1.03.006", "Retenciones de ganancias practicadas", "RG", None),
    ("2.1.03.007", "Retenciones de IIBB practicadas", "RB", None),
    ("5.4.01.004", "Descuentos otorgados", None, None),
]
# existing accounts: means of payment and view kind
MEDIOS = {
    "1.1.01.001": ("EF", None), "1.1.01.003": ("EF", None),
    "1.1.01.010": ("CH", "BC"), "1.1.01.012": ("CH", "BC"),
    "1.1.01.011": ("DB", "BC"),
    "1.1.01.020": ("CH", None), "1.1.03.003": ("CH", None), "2.1.01.002": ("CH", None),
    "1.1.04.002": ("RI", None),
}
BANCOS = [("011", "Banco de la Nación Argentina"), ("330", "Nuevo Banco de Santa Fe"), ("007", "Banco de Galicia"),
          ("285", "Banco Macro"), ("072", "Banco Santander Argentina")]
TIPOS = [("FC", "Factura", "VENTAS"), ("RM", "Remito", "VENTAS"), ("NC", "Nota de crédito", "VENTAS"),
         ("CB", "Recibo", "VENTAS"), ("PE", "Pedido de mesa", "VENTAS"), ("FCC", "Factura de compra", "COMPRAS"),
         ("NCC", "Nota de crédito de compra", "COMPRAS"), ("PG", "Orden de pago", "COMPRAS"),
         ("OPG", "Orden de pago a clientes", "VENTAS")]
PROVEEDOR = ("P0001", "Aserradero Misiones S.A.")


def c4(c):
    return c.ljust(4)


def partes(idc):
    return idc[:4], idc[4:12], idc[12]


def generar(cur, r, hoy):
    for cod, desc, medio, vista in CUENTAS_NUEVAS:
        cur.execute("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, IMPUTABLE, CONFIDENCIAL, MedioDePago, TipoVista) "
                    "VALUES (?,?,1,0,?,?)", (cod, desc, medio, vista))
    for cod, (medio, vista) in MEDIOS.items():
        cur.execute("UPDATE MA_CUENTAS SET MedioDePago = ?, TipoVista = ? WHERE CODIGO = ?", (medio, vista, cod))
    cur.execute("UPDATE MA_CUENTAS SET CodigoOpcional = 'CAJA' WHERE CODIGO = '1.1.01.001'")
    cur.executemany("INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES (?,?)", BANCOS)
    cur.executemany("INSERT INTO TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES (?,?,?)",
                    [(c4(c), d, s) for c, d, s in TIPOS])
    cur.execute("INSERT INTO TA_CUENTASIVA (CB_RETIVA, CB_RETGAN, CB_RETIB, CB_DESCUENTO, PG_RETIVA, PG_RETGAN, "
                "PG_RETIB, PG_DESCUENTO, CFI_RETPERC, CFI_RETIGAN, CFI_RETIBTOS) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                ("1.1.04.002", "1.1.04.006", "", "5.4.01.004", "2.1.03.005", "2.1.03.006", "2.1.03.007",
                 "4.2.01.002", "1.1.04.002", "1.1.04.006", "1.1.04.007"))
    cur.executemany("INSERT INTO TA_CONFIGURACION VALUES (?,?,?,?,?)", [
        ("COBRANZAS", "IncluirCuitLibrador", "SI", 0, ""),
        ("COBRANZAS", "CobranzasCopiasPorPagina", "2", 0, ""),
        ("COBRANZAS", "CobranzasItems", "12", 0, ""),
        ("COBRANZAS", "CTA_RET_OTRA_1.1.04.008", "SU", 0, ""),
        ("COBRANZAS", "CuentaDesCuentosObtenidos", "4.2.01.002", 0, ""),
    ])

    # The receipts pay the two oldest invoices of two clients that have at least two.
    filas = cur.execute("SELECT Cuenta, IDCOMPROBANTE, Importe, Fecha FROM MV_CPTE WHERE TC = 'FC  ' "
                        "ORDER BY Cuenta, Fecha").fetchall()
    por_cliente = {}
    for cuenta, idc, imp, fecha in filas:
        por_cliente.setdefault(cuenta, []).append((idc, imp, fecha))
    clientes = [c for c, fs in sorted(por_cliente.items()) if len(fs) >= 2][:2]
    momento = dt.datetime.combine(hoy, dt.time(10, 30)).strftime("%Y-%m-%d %H:%M:%S")

    def asiento(tc, idc, cuenta, importe, detalle=None, **extra):
        suc, num, let = partes(idc)
        campos = {"TC": c4(tc), "SUCURSAL": suc, "NUMERO": num, "LETRA": let, "CUENTA": cuenta, "FECHA": momento,
                  "IMPORTE": importe, "CABIMPORTE": importe, "Detalle": detalle, **extra}
        cur.execute(f"INSERT INTO MV_ASIENTOS ({', '.join(campos)}) VALUES ({', '.join('?' * len(campos))})",
                    list(campos.values()))

    def aplicacion(cuenta, tc, idc, tco, idorigen, tcprint, idprint, importe):
        suc, num, let = partes(idorigen)
        cur.execute("INSERT INTO MV_APLICACION (CUENTA, TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, "
                    "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, IMPORTE) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                    (cuenta, c4(tc), idc, c4(tco), idorigen, suc, num, let, c4(tcprint), idprint, importe))

    def cabecera(tc, idc, cuenta, importe, **ret):
        campos = {"TC": c4(tc), "IDCOMPROBANTE": idc, "IDCOMPLEMENTO": 0, "Fecha": momento, "Cuenta": cuenta,
                  "UNEGOCIO": "1   ", "EstadoReparto": "ENTREGADO", "Importe": importe, **ret}
        cur.execute(f"INSERT INTO MV_CPTE ({', '.join(campos)}) VALUES ({', '.join('?' * len(campos))})",
                    list(campos.values()))

    if len(clientes) >= 1:
        # Receipt 1: two invoices, a credit note, cash, two cheques and an IVA retention.
        cli = clientes[0]
        (f1, i1, _), (f2, i2, _) = por_cliente[cli][:2]
        rec = "000100000001X"
        nc, nc_imp = "000100000001A", 5000.0
        cabecera("NC", nc, cli, nc_imp)
        total = round(i1 + i2, 2)
        iva = 1850.0
        cobrado = round(total - nc_imp - iva, 2)
        efectivo = round(cobrado * 0.2, 2)
        cheque1 = round(cobrado * 0.5, 2)
        cheque2 = round(cobrado - efectivo - cheque1, 2)
        cabecera("CB", rec, cli, round(total - nc_imp, 2), RetIVA_importe=iva)
        aplicacion(cli, "CB", rec, "FC", f1, "CB", rec, i1)
        aplicacion(cli, "CB", rec, "FC", f2, "CB", rec, round(i2 - nc_imp, 2))
        aplicacion(cli, "NC", nc, "FC", f2, "CB", rec, nc_imp)
        vence = (hoy + dt.timedelta(days=30)).strftime("%Y-%m-%d 00:00:00")
        asiento("CB", rec, "1.1.03.001", round(total - nc_imp, 2), "Cobranza facturas de diciembre")
        asiento("CB", rec, "1.1.01.001", efectivo)
        asiento("CB", rec, "1.1.03.003", cheque1, ChPropio=0, NROCOMPROBANTEBANCARIO="a-45872", IdBanco="011",
                Vencimiento=vence, tj_observaciones=" 20-12345678/3 ")
        asiento("CB", rec, "1.1.01.020", cheque2, ChPropio=0, NROCOMPROBANTEBANCARIO="00912233", IdBanco="330",
                Vencimiento=hoy.strftime("%Y-%m-%d 00:00:00"))
        asiento("CB", rec, "1.1.04.002", iva)
    if len(clientes) >= 2:
        # Receipt 2: one invoice paid by transfer and card, with a SUSS retention.
        cli = clientes[1]
        f1, i1, _ = por_cliente[cli][0]
        rec = "000100000002X"
        suss = 640.0
        tarjeta = round((i1 - suss) * 0.4, 2)
        transferencia = round(i1 - suss - tarjeta, 2)
        cabecera("CB", rec, cli, i1, retsuss_importe=suss)
        aplicacion(cli, "CB", rec, "FC", f1, "CB", rec, i1)
        asiento("CB", rec, "1.1.03.001", i1, "Pago factura con transferencia y tarjeta")
        asiento("CB", rec, "1.1.01.011", transferencia, NROCOMPROBANTEBANCARIO="TRF-99812", IdBanco="330")
        asiento("CB", rec, "1.1.01.030", tarjeta, ChPropio=0, TJ_NroCupon="cup-0042", TJ_NroSocio="4509 **** 1234",
                TJ_cuotas=3)
        asiento("CB", rec, "1.1.04.008", suss)

    # Payment order: two purchase invoices of the supplier, own deferred cheque, transfer,
    # income-tax retention and a discount obtained.
    prov, razon = PROVEEDOR
    compras = [("000300004511A", 385000.0, 40), ("000300004598A", 127450.5, 25)]
    for idc, imp, dias in compras:
        cur.execute("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, IMPORTE, RazonSocial) VALUES (?,?,?,?,?,?)",
                    (c4("FCC"), idc, prov, (hoy - dt.timedelta(days=dias)).strftime("%Y-%m-%d 00:00:00"), imp, razon))
    # What the purchase voucher's template prints under it (its subreport RP_CpteObs).
    cur.execute("INSERT INTO MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Tipo_Obs, Observacion) VALUES (?,?,0,?,?)",
                (c4("FCC"), compras[0][0], "EN", "Tirantes de pino secados en horno; descarga en la playa del aserradero"))
    op = "000100000001X"
    total = round(sum(i for _, i, _ in compras), 2)
    ganancias, descuento = 7710.0, 2500.0
    pagado = round(total - ganancias - descuento, 2)
    cheque = round(pagado * 0.6, 2)
    transferencia = round(pagado - cheque, 2)
    cur.execute("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, IMPORTE, RazonSocial) VALUES (?,?,?,?,?,?)",
                (c4("PG"), op, prov, momento, total, razon))
    for idc, imp, _ in compras:
        aplicacion(prov, "PG", op, "FCC", idc, "PG", op, imp)
    asiento("PG", op, prov, total, "Pago a proveedor de madera")
    asiento("PG", op, "2.1.01.002", cheque, ChPropio=1, NROCOMPROBANTEBANCARIO="c-00077115", IdBanco="011",
            Vencimiento=(hoy + dt.timedelta(days=45)).strftime("%Y-%m-%d 00:00:00"))
    asiento("PG", op, "1.1.01.011", transferencia, NROCOMPROBANTEBANCARIO="TRF-10277", IdBanco="330")
    asiento("PG", op, "2.1.03.006", ganancias)
    asiento("PG", op, "4.2.01.002", descuento)

    # Payment order to a client: the refund of a returned delivery's credit note, by transfer.
    otros = [c for c in sorted(por_cliente) if c not in clientes]
    if otros:
        cli = otros[0]
        nc, opg, devolucion = "000100000002A", "000100000001X", 8400.0
        cabecera("NC", nc, cli, devolucion)
        cabecera("OPG", opg, cli, devolucion)
        aplicacion(cli, "OPG", opg, "NC", nc, "OPG", opg, devolucion)
        asiento("OPG", opg, "1.1.03.001", devolucion, "Devolución de saldo a favor")
        asiento("OPG", opg, "1.1.01.011", devolucion, NROCOMPROBANTEBANCARIO="TRF-10391", IdBanco="007")
