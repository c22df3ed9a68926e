"""Restaurant orders for the kitchen and bar tickets, and the demo workstation's Comanderas.cfg.

    /usr/bin/python3 demo/subsistemas/10_comandas.py <program folder>/Comanderas.cfg

writes the order printers of this machine and user (kitchen on COM1, bar on COM2) when the
file does not exist yet; the program maps COM<n> to a device in repartos.conf ([PuertosSerie]).
"""
import datetime as dt
import os
import pwd
import socket
import sys

MOZOS = [("M01", "Carlos Gómez"), ("M02", "Inés Peña"), ("M03", "Ramón O'Connor")]

# code, description, unit price, station ("C" kitchen, "B" bar), sold by weight
CARTA = [
    ("RES001", "Bife de chorizo con papas fritas", 14500, "C", 0),
    ("RES002", "Milanesa napolitana con puré de calabaza y queso gratinado", 12800, "C", 0),
    ("RES003", "Empanada de carne cortada a cuchillo", 1600, "C", 0),
    ("RES004", "Provoleta a la parrilla", 6900, "C", 0),
    ("RES005", "Asado de tira (por kg)", 19800, "C", 1),
    ("RES006", "Agua mineral sin gas 500 ml", 1900, "B", 0),
    ("RES007", "Gaseosa línea Coca-Cola 1,5 l", 4200, "B", 0),
    ("RES008", "Vino Malbec reserva Valle de Uco 750 ml", 18500, "B", 0),
    ("RES009", "Cerveza artesanal IPA pinta", 4800, "B", 0),
    ("RES010", "Flan casero con dulce de leche", 4500, "CB", 0),
]

# point of sale, number, table, waiter, customer, [(article, quantity, prepared, served)]
PEDIDOS = [
    (1, 1, "12", "M01", "Familia Pérez", [("RES001", 2, 0, 0), ("RES003", 6, 2, 0), ("RES006", 2, 0, 1),
                                          ("RES008", 1, 0, 0), ("RES010", 2, 0, 0)]),
    (1, 2, "4", "M02", "Mostrador", [("RES002", 1, 1, 0), ("RES005", 0.75, 0, 0), ("RES009", 3, 0, 3),
                                     ("RES007", 1, 0, 0)]),
    (1, 3, "7", "M03", "Sr. D'Alessandro", [("RES004", 1, 0, 0), ("RES001", 1, 0, 0), ("RES008", 2, 0, 1)]),
]


def generar(cur, r, hoy):
    cur.executemany("INSERT INTO TA_VENDEDORES (IdVendedor, NOMBRE) VALUES (?,?)",
                    [(c.ljust(4), n) for c, n in MOZOS])
    for cod, desc, precio, talle, pesable in CARTA:
        cur.execute("INSERT INTO MA_ARTICULOS (CODIGO, DESCRIPCION, UNIDAD, PRECIO, SUSPENDIDO, talledefault, Pesable) "
                    "VALUES (?,?,?,?,?,?,?)", (cod, desc, "KG" if pesable else "UN", float(precio), 0, talle, pesable))
    precios = {c: p for c, _, p, _, _ in CARTA}
    nombres = {c: d for c, d, _, _, _ in CARTA}
    cliente = cur.execute("SELECT CODIGO FROM VT_CLIENTES ORDER BY CODIGO LIMIT 1").fetchone()
    for pv, num, mesa, mozo, nombre, items in PEDIDOS:
        idc = f"{pv:04d}{num:08d}X"
        fecha = dt.datetime.combine(hoy, dt.time(21, 10 * num))
        total = round(sum(precios[a] * q for a, q, _, _ in items), 2)
        cur.execute("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, Cuenta, UNEGOCIO, EstadoReparto, "
                    "Importe, Bultos, Transporte, IdVendedor, Nombre) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                    ("PE  ", idc, 0, fecha.strftime("%Y-%m-%d %H:%M:%S"), cliente[0] if cliente else None, "1   ",
                     "ENTREGADO", total, 0, mesa, mozo.ljust(4), nombre))
        for n, (a, q, prep, serv) in enumerate(items, 1):
            cur.execute("INSERT INTO MV_CPTEITEMS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Item, Articulo, Descripcion, Cantidad, "
                        "Unidad, PrecioUnitario, Importe, Cantidadpreparada, CANTIDADAFACTURAR) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                        ("PE  ", idc, 0, n, a, nombres[a], float(q), "UN", float(precios[a]), round(precios[a] * q, 2),
                         float(prep), float(serv)))


# Record layout of Comanderas.cfg: (width) per field, 910 bytes, Windows-1252, blank-padded.
ANCHOS = [254, 150, 5, 2, 1, 150, 1, 150, 1, 1, 1, 150, 1, 20, 20, 1, 2]


def registro(clave, nombre, puerto, encabezado1="", encabezado2="", pie="", dos_lineas="N"):
    campos = [clave, nombre, puerto, "", "S", encabezado1, "S", encabezado2, "S", "S", "S", pie, "", "", "",
              dos_lineas, ""]
    b = b"".join(c.encode("cp1252", "replace")[:w].ljust(w, b" ") for c, w in zip(campos, ANCHOS))
    assert len(b) == 910
    return b


def comanderas(ruta):
    clave = f"{socket.gethostname() or 'localhost'}|{pwd.getpwuid(os.geteuid()).pw_name}"
    with open(ruta, "wb") as f:
        f.write(registro(clave, "Cocina", "COM1", "Parrilla Los Álamos", "", "¡Gracias por su visita!", "S"))
        f.write(registro(clave, "Barra", "COM2", "Parrilla Los Álamos", "", "¡Gracias por su visita!", "N"))


if __name__ == "__main__":
    destino = sys.argv[1]
    if not os.path.exists(destino):
        comanderas(destino)
