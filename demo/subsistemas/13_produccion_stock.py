"""A production order with the materials it takes, a transfer between deposits (type STK5,
a stock type) and the receipt of the goods of a purchase invoice (type IR)."""
import datetime as dt

DEPOSITOS = [("01", "Depósito central Circunvalación"), ("02", "Corralón Bv. Oroño"), ("03", "Aserradero: playa de secado")]
# code, description, SISTEMA
TIPOS = [("OP", "Orden de producción", "PRODUCCION"), ("STK5", "Transferencia entre depósitos", "STOCK"),
         ("IR", "Ingreso por remito de compra", "COMPRAS")]


def c4(c):
    return c.ljust(4)


def generar(cur, r, hoy):
    cur.executemany("INSERT INTO TA_DEPOSITOS (IdDeposito, Descripcion) VALUES (?,?)", [(c4(c), d) for c, d in DEPOSITOS])
    cur.executemany("INSERT INTO TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES (?,?,?)", [(c4(c), d, s) for c, d, s in TIPOS])
    articulos = {c: (d, u, p) for c, d, u, p in cur.execute("SELECT CODIGO, DESCRIPCION, UNIDAD, PRECIO FROM MA_ARTICULOS")}

    def momento(h, m):
        return dt.datetime.combine(hoy, dt.time(h, m)).strftime("%Y-%m-%d %H:%M:%S")

    # Production order: planed and cut joists for a client's deck, and what it takes.
    cliente = cur.execute("SELECT CODIGO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY CODIGO LIMIT 1 OFFSET 9").fetchone()[0]
    op = "000100000001X"
    materiales = [("ART0001", 24), ("ART0008", 60), ("ART0024", 3)]
    total = sum(round(cant * articulos[art][2], 2) for art, cant in materiales)
    cur.execute("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, Cuenta, UNEGOCIO, EstadoReparto, Importe, Bultos, "
                "Observaciones) VALUES (?,?,0,?,?,?,'ENTREGADO',?,?,?)",
                (c4("OP"), op, momento(8, 0), cliente, c4("1"), round(total, 2), len(materiales),
                 "Deck de eucalipto cepillado y cortado a medida"))
    for n, (art, cant) in enumerate(materiales, 1):
        desc, uni, precio = articulos[art]
        cur.execute("INSERT INTO MV_CPTEITEMS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Item, Articulo, Descripcion, Cantidad, Unidad, "
                    "PrecioUnitario, Importe) VALUES (?,?,0,?,?,?,?,?,?,?)",
                    (c4("OP"), op, n, art, desc, float(cant), uni, float(precio), round(cant * precio, 2)))

    def movimiento(tc, idc, hora, items, deposito, destino=None, cuenta=None, origen=(None, None), obs=None):
        for n, (art, cant) in enumerate(items, 1):
            desc, uni, _ = articulos[art]
            cur.execute("INSERT INTO MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, Item, IdArticulo, Descripcion, Cantidad, "
                        "Unidad, IdDeposito, IdDepositoDestino, Cuenta, TcOrigen, ComprobanteOrigen, Observaciones) "
                        "VALUES (?,?,0,?,?,?,?,?,?,?,?,?,?,?,?)",
                        (c4(tc), idc, hora, n, art, desc, float(cant), uni, c4(deposito), c4(destino) if destino else None,
                         cuenta, c4(origen[0]) if origen[0] else None, origen[1], obs))

    movimiento("STK5", "000100000001X", momento(9, 15), [("ART0001", 40), ("ART0005", 12), ("ART0011", 30)], "01", "02",
               obs="Reposición del corralón para la semana")
    # The receipt of the supplier's goods of the purchase invoice FCC 0003-00004511-A (09_recibos.py).
    movimiento("IR", "000100000001X", momento(7, 40), [("ART0002", 120), ("ART0004", 200)], "03", cuenta="P0001",
               origen=("FCC", "000300004511A"), obs="Remito del proveedor 0008-00031877")
