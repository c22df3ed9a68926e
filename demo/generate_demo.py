#!/usr/bin/python3
"""Builds the demo database: demo/schema.sql plus realistic Argentine data.

    /usr/bin/python3 demo/generate_demo.py --out build/demo.db [--comprobantes 3000] [--semilla 2026] [--hoy 2026-12-16]

Also writes ZQ_ESTADISTICAS.db (the statistics database: its settings table)
beside the output. Deterministic for a given seed and date. --comprobantes raises the size for
benchmarks (100000 vouchers give the 100,000-row view the benchmark reads).
"""
import argparse
import datetime as dt
import os
import random
import sqlite3
import sys

AQUI = os.path.dirname(os.path.abspath(__file__))


def ci(a, b):
    """The CI collation of the database layer: case folded, trailing blanks ignored."""
    a = (a or "").rstrip(" ").casefold()
    b = (b or "").rstrip(" ").casefold()
    return (a > b) - (a < b)


def codigo(c, ancho):
    """UtilGeneral.FormatoCodigo: trimmed, blank-padded on the right."""
    c = c.strip()
    return c.ljust(ancho) if len(c) < ancho else c


def cuit(r, prefijo):
    base = [int(x) for x in f"{prefijo}{r.randint(10000000, 39999999)}"]
    pesos = [5, 4, 3, 2, 7, 6, 5, 4, 3, 2]
    s = 11 - sum(p * d for p, d in zip(pesos, base)) % 11
    dv = 0 if s == 11 else (9 if s == 10 else s)
    t = "".join(map(str, base))
    return f"{t[:2]}-{t[2:]}-{dv}"


LOCALIDADES = [
    ("Rosario", "Santa Fe", "2000", "0341"), ("Santa Fe", "Santa Fe", "3000", "0342"),
    ("Rafaela", "Santa Fe", "2300", "03492"), ("Venado Tuerto", "Santa Fe", "2600", "03462"),
    ("Villa Gobernador Gálvez", "Santa Fe", "2124", "0341"), ("Funes", "Santa Fe", "2132", "0341"),
    ("Córdoba", "Córdoba", "5000", "0351"), ("Villa María", "Córdoba", "5900", "0353"),
    ("Río Cuarto", "Córdoba", "5800", "0358"), ("Paraná", "Entre Ríos", "3100", "0343"),
    ("San Nicolás de los Arroyos", "Buenos Aires", "2900", "0336"), ("Pergamino", "Buenos Aires", "2700", "02477"),
    ("La Plata", "Buenos Aires", "1900", "0221"), ("Mar del Plata", "Buenos Aires", "7600", "0223"),
    ("Bahía Blanca", "Buenos Aires", "8000", "0291"), ("Tandil", "Buenos Aires", "7000", "0249"),
    ("Mendoza", "Mendoza", "5500", "0261"), ("San Miguel de Tucumán", "Tucumán", "4000", "0381"),
    ("Salta", "Salta", "4400", "0387"), ("Neuquén", "Neuquén", "8300", "0299"),
]
CALLES = ["San Martín", "Belgrano", "Rivadavia", "Mitre", "Sarmiento", "9 de Julio", "Moreno", "Urquiza",
          "Pellegrini", "Alem", "Córdoba", "Entre Ríos", "Corrientes", "Italia", "España", "Mendoza",
          "Av. Libertad", "Bv. Oroño", "Lavalle", "Tucumán", "Güemes", "Catamarca", "Av. Perón", "Colón"]
APELLIDOS = ["González", "Rodríguez", "Fernández", "López", "Martínez", "García", "Pérez", "Gómez", "Sánchez",
             "Romero", "Sosa", "Álvarez", "Torres", "Ruiz", "Ramírez", "Flores", "Acosta", "Benítez", "Medina",
             "Herrera", "Núñez", "Aguirre", "Giménez", "Peña", "Castro", "Ibáñez", "Ledesma", "Domínguez",
             "Muñoz", "Ojeda", "Quiroga", "Cabrera", "Vera", "Paz", "O'Connor", "Rossi", "Bianchi", "Ferrari"]
NOMBRES = ["Juan", "Carlos", "María", "Jorge", "Ana", "Luis", "Marcela", "Raúl", "Silvia", "Néstor", "Graciela",
           "Héctor", "Mónica", "Rubén", "Patricia", "Sergio", "Claudia", "Martín", "Lucía", "Ramón", "Inés"]
RUBROS = ["Corralón", "Ferretería", "Materiales", "Construcciones", "Carpintería", "Aberturas", "Maderas",
          "Inmobiliaria", "Estudio", "Almacén", "Distribuidora", "Cooperativa"]
FORMAS = ["S.A.", "S.R.L.", "S.A.S.", "y Cía.", "e Hijos", ""]
ARTICULOS = [
    ("Tirante pino 2x4 x 3,05 m", "UN", 6850), ("Tirante pino 3x6 x 4,27 m", "UN", 19800),
    ("Machimbre pino 1/2 x 4 m", "UN", 3150), ("Tabla pino 1x6 x 3,05 m", "UN", 4100),
    ("Fenólico 18 mm 1,22 x 2,44", "UN", 41200), ("OSB 9,5 mm 1,22 x 2,44", "UN", 17900),
    ("Listón saligna 2x2 x 3 m", "UN", 2650), ("Deck eucalipto 1x4 x 3 m", "UN", 5900),
    ("Poste quebracho 3 m", "UN", 23500), ("Varilla eucalipto 2,5 m", "UN", 1800),
    ("Cemento portland x 50 kg", "BOL", 9800), ("Cal hidratada x 25 kg", "BOL", 4300),
    ("Arena gruesa a granel", "M3", 32000), ("Piedra partida 6/20", "M3", 41000),
    ("Ladrillo común", "MIL", 165000), ("Ladrillo hueco 12x18x33", "UN", 720),
    ("Hierro aletado 8 mm x 12 m", "UN", 8900), ("Hierro aletado 10 mm x 12 m", "UN", 13800),
    ("Malla sima 15x15 4,2 mm", "UN", 38500), ("Chapa acanalada C25 x 3 m", "UN", 21400),
    ("Chapa sinusoidal C27 x 4 m", "UN", 24800), ("Membrana asfáltica 4 mm x 10 m", "ROL", 52300),
    ("Clavos punta París 2 1/2\"", "KG", 3600), ("Tornillo autoperforante 14x2\"", "CJ", 12400),
    ("Caño PVC 110 x 4 m", "UN", 15800), ("Caño termofusión 20 mm x 4 m", "UN", 4200),
    ("Pegamento cerámico x 30 kg", "BOL", 8700), ("Cerámico 36x36 cx 2,07 m2", "CJ", 14900),
    ("Pintura látex interior x 20 l", "LAT", 64800), ("Impermeabilizante x 20 kg", "BAL", 71200),
    ("Puerta placa 0,80 x 2,00", "UN", 58900), ("Ventana aluminio 1,50 x 1,10", "UN", 189000),
    ("Barniz marino x 4 l", "LAT", 39800), ("Aislante lana vidrio 50 mm", "ROL", 48900),
    ("Yeso x 40 kg", "BOL", 7900), ("Placa yeso 12,5 mm", "UN", 11200),
    ("Perfil solera 70 mm x 2,60", "UN", 4800), ("Perfil montante 69 mm x 2,60", "UN", 5300),
    ("Teja francesa", "UN", 1450), ("Bloque hormigón 20x20x40", "UN", 1350),
]


def generar(ruta, comprobantes, semilla, hoy):
    r = random.Random(semilla)
    if os.path.exists(ruta):
        os.remove(ruta)
    con = sqlite3.connect(ruta)
    con.create_collation("CI", ci)
    with open(os.path.join(AQUI, "schema.sql"), encoding="utf-8") as f:
        con.executescript(f.read())
    cur = con.cursor()

    empresa = {
        "NOMBRE": "Maderera Los Álamos S.R.L.", "CALLE": "Av. Pellegrini", "NUMERO": "1520", "PISO": "",
        "LOCALIDAD": "Rosario, Santa Fe", "Telefono": "(0341) 448-2210", "CUIT": "30-71234567-4",
        "CODIGO_POSTAL": "S2000", "EMAIL": "administracion@losalamos.example.com.ar",
    }
    filas = [("DATOS", k, v, 0, "") for k, v in empresa.items()]
    filas += [("DATOS", "Maderera", "SI", 0, ""), ("DATOS", "CantidadDecimales", "2", 0, ""),
              ("DATOS", "UtilizarFechaDia", "NO", 0, ""), ("BaseDeDatos", "TimeOut", "30", 0, "")]
    cur.executemany("INSERT INTO TA_CONFIGURACION VALUES (?,?,?,?,?)", filas)

    cur.executemany("INSERT INTO TA_UNIDADNEGOCIO VALUES (?,?,?)", [
        (codigo("1", 4), "Maderera Los Álamos S.R.L.", "30-71234567-4"),
        (codigo("2", 4), "Corralón Los Álamos Funes", cuit(r, 30)),
    ])

    usuarios = [("oper1", "Operador Uno", 1, codigo("1", 4)), ("ventas", "Mesa de Ventas", 0, codigo("1", 4)),
                ("supervisor", "Graciela Núñez", 1, codigo("2", 4)), ("deposito", "Héctor Ibáñez", 0, codigo("2", 4))]
    for u in usuarios:
        cur.execute("INSERT INTO ta_usuarios (nombre, NombreCompleto, Administrador, UNEGOCIO, eMail_Server, email_usuario, "
                    "Email_Nombre, email_De) VALUES (?,?,?,?,?,?,?,?)",
                    (*u, "Otro", f"{u[0]}@losalamos.example.com.ar", u[1], f"{u[0]}@losalamos.example.com.ar"))
    cur.executemany("INSERT INTO TA_MENU VALUES (?,?,?)", [
        ("RP001", "RepartosPendientes", "Repartos pendientes"),
        ("VT010", "Facturacion", "Facturación"),
        ("ST020", "Stock", "Control de stock"),
    ])
    cur.executemany("INSERT INTO TA_TAREAS VALUES (?,?)",
                    [(u[0], t) for u in usuarios for t in ("RP001", "VT010", "ST020") if u[2] == 1 or t != "ST020"])

    choferes = []
    for i in range(1, 13):
        cod = codigo(str(i), 4)
        nombre = f"{r.choice(APELLIDOS)}, {r.choice(NOMBRES)}"
        patente = f"{r.choice('ABCDEFGH')}{r.choice('ABCDEFGH')}{r.randint(100, 999)}{r.choice('ABCDEFGH')}{r.choice('ABCDEFGH')}"
        cur.execute("INSERT INTO MA_CHOFERES VALUES (?,?,?,?,?,?)",
                    (cod, nombre, str(r.randint(20000000, 40000000)), f"(0341) 15{r.randint(5000000, 6999999)}", patente, 1 if i < 12 else 0))
        choferes.append(cod)

    clientes = []
    for i in range(1, 401):
        loc, prov, cp, area = r.choice(LOCALIDADES)
        ape = r.choice(APELLIDOS)
        razon = f"{r.choice(RUBROS)} {ape} {r.choice(FORMAS)}".strip()
        cod = f"{i:06d}"
        cur.execute("INSERT INTO VT_CLIENTES VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                    (cod, razon, f"{r.choice(NOMBRES)} {ape}", f"{r.choice(CALLES)} {r.randint(100, 4999)}", loc, prov, cp,
                     f"({area}) {r.randint(400, 499)}-{r.randint(1000, 9999)}", cuit(r, r.choice([20, 27, 30, 33])),
                     f"contacto{i}@cliente.example.com.ar", 1 if r.random() < 0.03 else 0))
        clientes.append(cod)

    for i, (desc, uni, precio) in enumerate(ARTICULOS, 1):
        cur.execute("INSERT INTO MA_ARTICULOS VALUES (?,?,?,?,?)", (f"ART{i:04d}", desc, uni, float(precio), 0))

    inicio = dt.datetime.combine(hoy, dt.time(0, 0)) - dt.timedelta(days=165)
    numeros = {}
    for n in range(comprobantes):
        fecha = inicio + dt.timedelta(days=r.randint(0, 165), hours=r.randint(8, 18), minutes=r.randint(0, 59))
        tc, letra = r.choice([("FC", "A"), ("FC", "B"), ("RM", "R")])
        pv = r.choice([1, 1, 1, 2])
        numeros[(tc, letra, pv)] = numeros.get((tc, letra, pv), 0) + 1
        idc = f"{pv:04d}{numeros[(tc, letra, pv)]:08d}{letra}"
        compromiso = dt.datetime.combine((fecha + dt.timedelta(days=r.randint(0, 12))).date(), dt.time(0, 0))
        entregado = compromiso.date() < hoy - dt.timedelta(days=2) and r.random() < 0.9
        estado = "ENTREGADO" if entregado else "PENDIENTE"
        entrega = (compromiso + dt.timedelta(hours=r.randint(9, 18))).strftime("%Y-%m-%d %H:%M:%S") if entregado else None
        items, total, bultos = [], 0.0, 0
        for it in range(1, r.randint(1, 6) + 1):
            art = r.randrange(len(ARTICULOS))
            desc, uni, precio = ARTICULOS[art]
            cant = float(r.choice([1, 2, 3, 4, 5, 6, 10, 12, 20, 25, 50])) if uni not in ("M3", "MIL") else float(r.choice([1, 2, 3, 0.5]))
            importe = round(cant * precio, 2)
            total += importe
            bultos += int(cant) if uni not in ("M3", "MIL", "KG") else 1
            items.append((codigo(tc, 4), idc, 0, it, f"ART{art + 1:04d}", desc, cant, uni, float(precio), importe))
        obs = r.choice([None, None, None, "Llamar antes de entregar", "Entregar por portón lateral", "Dejar con el encargado",
                        "Cliente O'Connor: horario de 8 a 12"])
        cur.execute("INSERT INTO MV_CPTE VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    (codigo(tc, 4), idc, 0, fecha.strftime("%Y-%m-%d %H:%M:%S"), compromiso.strftime("%Y-%m-%d %H:%M:%S"), entrega,
                     r.choice(clientes), r.choice(choferes[:-1]), codigo(str(pv if pv < 3 else 1), 4), estado, round(total, 2), bultos, obs))
        cur.executemany("INSERT INTO MV_CPTEITEMS VALUES (?,?,?,?,?,?,?,?,?,?)", items)

    cur.execute("INSERT INTO Control_Acceso (Maquina, Usuario, Formulario, Tarea, Ingreso, NombreUsuario) VALUES (?,?,?,?,?,?)",
                ("PC-DEPOSITO", "OPER1", "REPARTOSPENDIENTES", "REPARTOS PENDIENTES",
                 (dt.datetime.combine(hoy, dt.time(8, 15))).strftime("%Y-%m-%d %H:%M:%S"), "oper1"))
    con.commit()
    con.execute("ANALYZE")
    con.close()


def estadisticas(ruta_principal):
    """The statistics database ZQ_ESTADISTICAS, beside the main one (its settings table only)."""
    ruta = os.path.join(os.path.dirname(os.path.abspath(ruta_principal)), "ZQ_ESTADISTICAS.db")
    if os.path.exists(ruta):
        os.remove(ruta)
    con = sqlite3.connect(ruta)
    con.create_collation("CI", ci)
    with open(os.path.join(AQUI, "schema.sql"), encoding="utf-8") as f:
        texto = f.read()
    inicio = texto.index("CREATE TABLE TA_CONFIGURACION")
    con.executescript(texto[inicio:texto.index(");", inicio) + 2])
    con.executemany("INSERT INTO TA_CONFIGURACION VALUES (?,?,?,?,?)", [
        ("BaseDeDatos", "TimeOut", "360", 0, ""),
        ("DATOS", "FTP_CODIGOCTA", "000123", 0, ""),
    ])
    con.commit()
    con.close()
    return ruta


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--out", default=os.path.join(AQUI, "demo.db"))
    p.add_argument("--comprobantes", type=int, default=3000)
    p.add_argument("--semilla", type=int, default=2026)
    p.add_argument("--hoy", default="2026-12-16")
    a = p.parse_args()
    generar(a.out, a.comprobantes, a.semilla, dt.date.fromisoformat(a.hoy))
    print(f"{a.out}: {a.comprobantes} comprobantes")
    print(f"{estadisticas(a.out)}: base de estadísticas")


if __name__ == "__main__":
    sys.exit(main())
