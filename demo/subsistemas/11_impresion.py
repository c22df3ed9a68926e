"""Voucher printing: templates per report name, printers per voucher type, business units'
report folders, an accounting voucher with two entries, an invoice paid by a counter receipt
(cash and card), contacts with mail flags, item groups, the additional printers of order
notes and a cash closing."""
import datetime as dt
import os

FORMULARIOS_EFACTURA = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "reports", "efactura")

# report name -> template of the print and copy 1 (copies 2-4 repeat it: shared rows)
REPORTES = [
    ("FC-A", "Rp_Factura"), ("FC-B", "Rp_Factura"), ("NC-A", "Rp_Factura"), ("OT-X", "Rp_OrdenTrabajo"),
    ("PR-X", "Rp_OrdenTrabajo"), ("RM-R", "Rp_Remito"), ("NP-X", "Rp_Remito"), ("CB-X", "Rp_RECIBO"),
    ("CBCT-X", "Rp_RECIBO"), ("LiqOPG", "Rp_ORDENPAGO"), ("RP_CIERRECAJA", "RP_CIERRECAJA"),
    # The work order read from its print lines, or from the voucher and its items.
    ("AutOT", "Rp_OrdenTrabajo"), ("OP-X", "Rp_ComprobanteItems"), ("OPG-X", "Rp_OrdenPagoCliente"), ("FCC-A", "CpteCompras"),
    # Restaurant orders, when their type does not go to an order printer.
    ("ParteConsumoPE", "Rp_Comanda"), ("COMANDA", "Rp_Comanda"), ("COMANDA_COCINA", "Rp_Comanda"),
    ("COMANDA_BAR", "Rp_Comanda"), ("COMANDA_BAR2", "Rp_Comanda"),
    ("STK5", "Rp_MovimientoStock"), ("STK5-X", "Rp_MovimientoStock"), ("STK7-X", "Rp_MovimientoStock"),
    ("IR-OC", "Rp_MovimientoStock"),
]
# Names the driver looks up by themselves, not per workstation: each copy's file is read from
# its own column, so all four are written.
REPORTES_POR_COPIA = [("RP_MV_3ros", "Rp_ComprobanteItems"), ("RP_Liq_Com", "Rp_ComprobanteItems")]
# type, letter, printer, copies, default destination (rows for every workstation)
IMPRESORAS = [
    ("FC", "A", "", 2, "Pantalla"), ("FC", "B", "", 2, "Pantalla"), ("OT", "X", "", 1, "Pantalla"),
    ("RM", "R", "", 1, "Pantalla"), ("CB", "X", "", 1, "Pantalla"), ("NP", "X", "Deposito|LPT1:", 1, "Impresora"),
    ("PE", "X", "", 1, "Comandera : Cocina"), ("PECO", "X", "", 1, "Comandera : Cocina"),
    ("PEBA", "X", "", 1, "Comandera : Barra"), ("PEBR", "X", "", 1, "Comandera : Barra"),
]


def c4(c):
    return c.ljust(4)


def generar(cur, r, hoy):
    cur.executemany("INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES (?,?)", REPORTES)
    cur.executemany("INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3, Archivo4) VALUES (?,?,?,?,?)",
                    [(n, a, a, a, a) for n, a in REPORTES_POR_COPIA])
    cur.executemany("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, Impresora, CantCopias, CantLineas, DestinoDefault) "
                    "VALUES (?,?,NULL,?,?,0,?)", IMPRESORAS)
    cur.execute("UPDATE TA_UNIDADNEGOCIO SET PDV = '0001', usaefc = 0 WHERE codigo = '1   '")
    # The electronic unit prints its invoices with the forms of its own folder (eFC-A.RPT).
    cur.execute("UPDATE TA_UNIDADNEGOCIO SET PDV = '0003', usaefc = 1, ruta_reporte = ? WHERE codigo = '2   '",
                (FORMULARIOS_EFACTURA,))
    cur.executemany("INSERT INTO TA_CONDIVA (Codigo, DESCRIPCION) VALUES (?,?)",
                    [("1", "Responsable Inscripto"), ("4", "Exento"), ("5", "Consumidor Final"), ("6", "Monotributo")])
    cur.executemany("INSERT INTO TA_CONFIGURACION VALUES (?,?,?,?,?)", [
        ("DATOS", "CONDIVA", "1", 0, ""), ("DATOS", "PROVINCIA", "Santa Fe", 0, ""),
        ("DATOS", "CPOSTAL", "S2000", 0, ""), ("DATOS", "NROINGRESOSBRUTOS", "021-345678-9", 0, ""),
        ("DATOS", "INICIOACTIVIDADES", "01/03/1998", 0, ""), ("FACTURACION", "copias_efactura", "2", 0, ""),
        # Order notes print their items on the printers of their item groups.
        ("PEDIDOS", "NPS_IMPRESION_1", "Deposito maderas|LPT1:", 0, "0001|"),
        ("PEDIDOS", "NPS_IMPRESION_2", "Deposito materiales|LPT2:", 0, "0002,0003|"),
    ])
    cur.executemany("INSERT INTO TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES (?,?,?)", [
        (c4("AS"), "Asiento manual", "CONTABLE"), (c4("CBCT"), "Recibo de mostrador", "VENTAS"),
        (c4("OT"), "Orden de trabajo", "VENTAS"), (c4("NP"), "Nota de pedido", "VENTAS"),
    ])
    # Item groups: maderas (0001), materiales (0002), the rest (0003).
    for cod, fam in cur.execute("SELECT CODIGO, DESCRIPCION FROM MA_ARTICULOS").fetchall():
        grupo = "0001" if cod < "ART0010" else ("0002" if cod < "ART0025" else "0003")
        cur.execute("UPDATE MA_ARTICULOS SET IDRUBRO = ? WHERE CODIGO = ?", (grupo, cod))

    dia = dt.datetime.combine(hoy, dt.time(0, 0)).strftime("%Y-%m-%d %H:%M:%S")

    def asiento(tc, idc, cuenta, importe, lado, numero, detalle=None):
        cur.execute("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, FECHA, FECHASUBDIARIO, IMPORTE, CABIMPORTE, "
                    "Detalle, [DEBE-HABER], PERIODO, MES_OPERATIVO, [NUMERO ASIENTO]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    (c4(tc), idc[:4], idc[4:12], idc[12], cuenta, dia, dia, importe, importe, detalle, lado,
                     hoy.year, hoy.month, numero))

    # An accounting voucher: a manual entry in two entries of the day.
    asiento("AS", "000100000031X", "5.4.01.004", 15000.0, "D", 41, "Ajuste de descuentos otorgados")
    asiento("AS", "000100000031X", "1.1.01.001", 15000.0, "H", 41, "Ajuste de descuentos otorgados")
    asiento("AS", "000100000031X", "1.1.01.001", 3200.0, "D", 42, "Reintegro de caja chica")
    asiento("AS", "000100000031X", "1.1.03.001", 3200.0, "H", 42, "Reintegro de caja chica")

    # The first demo invoice was paid at the counter: cash and card.
    fila = cur.execute("SELECT IDCOMPROBANTE, Cuenta, Importe FROM MV_CPTE WHERE TC = 'FC  ' AND "
                       "IDCOMPROBANTE = '000300000101A'").fetchone()
    if fila:
        idc, cuenta, importe = fila
        rec = "000100000005X"
        efectivo = round(importe * 0.3, 2)
        tarjeta = round(importe - efectivo, 2)
        cur.execute("INSERT INTO MV_APLICACION (CUENTA, TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, "
                    "NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, IMPORTE) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                    (cuenta, c4("CBCT"), rec, c4("FC"), idc, idc[:4], idc[4:12], idc[12], c4("CBCT"), rec, importe))
        asiento("CBCT", rec, "1.1.01.001", efectivo, "D", 0)
        asiento("CBCT", rec, "1.1.01.030", tarjeta, "D", 0)
        asiento("CBCT", rec, "1.1.03.001", importe, "H", 0)

    # Contacts of the first two clients with their mail flags.
    clientes = [f[0] for f in cur.execute("SELECT CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY CODIGO LIMIT 2")]
    contactos = [
        (0, "Cobranzas", "cobranzas@cliente1.example.com.ar", 1, 0, 0),
        (0, "Obras", "obras@cliente1.example.com.ar", 1, 1, 0),
        (0, "Compras", "compras@cliente1.example.com.ar", 0, 1, 1),
        (1, "Administración", "admin@cliente2.example.com.ar", 1, None, 1),
    ]
    for i, nombre, mail, pgcb, ot, oc in contactos:
        if i < len(clientes):
            cur.execute("INSERT INTO ma_contactos (cuentarel, nombre_y_apellido, email, MAILPGCB, MAILOT, MAILOC) VALUES (?,?,?,?,?,?)",
                        (clientes[i], nombre, mail, pgcb, ot, oc))

    # A cash closing of the day.
    momento = dt.datetime.combine(hoy, dt.time(19, 0)).strftime("%Y-%m-%d %H:%M:%S")
    for concepto, ingreso, egreso in [("Saldo inicial", 50000.0, 0.0), ("Cobranzas en efectivo", 182350.75, 0.0),
                                      ("Pago a fletero", 0.0, 18000.0), ("Depósito bancario", 0.0, 150000.0)]:
        cur.execute("INSERT INTO MV_CIERRECAJA (IDCIERRE, Caja, Fecha, Concepto, Ingreso, Egreso) VALUES (?,?,?,?,?,?)",
                    (127, "1", momento, concepto, ingreso, egreso))
