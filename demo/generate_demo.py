#!/usr/bin/python3
"""Builds the demo database: demo/schema.sql plus realistic Argentine data.

    /usr/bin/python3 demo/generate_demo.py --out build/demo.db [--comprobantes 3000] [--semilla 2026] [--hoy 2026-12-16]

Also writes ZQ_ESTADISTICAS.db (the statistics database: its settings table)
beside the output. The data lead up to --hoy, today by default. Deterministic for a given seed and day. --comprobantes raises the size for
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


FAMILIAS = [
    ("01", "Maderas"), ("0101", "Tirantes"), ("010101", "Tirantes de pino"), ("010102", "Tirantes de eucalipto"),
    ("0102", "Machimbres y tablas"), ("0103", "Placas: fenólico y OSB"), ("0104", "Listones, varillas y postes"),
    ("0105", "Decks"),
    ("02", "Materiales de construcción"), ("0201", "Cementos y cales"), ("0202", "Áridos"), ("0203", "Ladrillos y bloques"),
    ("0204", "Hierros y mallas"), ("0205", "Pegamentos"),
    ("03", "Techos"), ("0301", "Chapas"), ("0302", "Membranas"), ("0303", "Tejas"),
    ("04", "Ferretería"), ("0401", "Clavos"), ("0402", "Tornillos"),
    ("05", "Sanitarios"), ("0501", "Caños PVC"), ("0502", "Termofusión"),
    ("06", "Terminaciones"), ("0601", "Pinturas y barnices"), ("0602", "Cerámicos"), ("0603", "Impermeabilizantes"),
    ("07", "Aberturas"), ("0701", "Puertas"), ("0702", "Ventanas"),
    ("08", "Construcción en seco"), ("0801", "Placas de yeso"), ("0802", "Perfiles"), ("0803", "Aislantes"),
]
# Chart of accounts: code, description; codes of four levels take entries.
CUENTAS = [
    ("1", "ACTIVO"), ("1.1", "Activo corriente"),
    ("1.1.01", "Caja y bancos"), ("1.1.01.001", "Caja en pesos"), ("1.1.01.002", "Caja en dólares"),
    ("1.1.01.003", "Fondo fijo"), ("1.1.01.010", "Banco Nación cta. cte."), ("1.1.01.011", "Banco Santa Fe cta. cte."),
    ("1.1.01.012", "Banco Galicia cta. cte."), ("1.1.01.020", "Valores a depositar"),
    ("1.1.02", "Inversiones"), ("1.1.02.001", "Plazos fijos"), ("1.1.02.002", "Fondos comunes de inversión"),
    ("1.1.03", "Créditos por ventas"), ("1.1.03.001", "Deudores por ventas"), ("1.1.03.002", "Documentos a cobrar"),
    ("1.1.03.003", "Cheques diferidos en cartera"), ("1.1.03.009", "Previsión para incobrables"),
    ("1.1.04", "Otros créditos"), ("1.1.04.001", "IVA crédito fiscal"), ("1.1.04.002", "Retenciones de IVA sufridas"),
    ("1.1.04.003", "Percepciones de IIBB sufridas"), ("1.1.04.004", "Anticipos de ganancias"), ("1.1.04.005", "Anticipos al personal"),
    ("1.1.05", "Bienes de cambio"), ("1.1.05.001", "Mercaderías de reventa"), ("1.1.05.002", "Maderas en secado"),
    ("1.1.05.003", "Mercaderías en tránsito"),
    ("1.2", "Activo no corriente"),
    ("1.2.01", "Bienes de uso"), ("1.2.01.001", "Inmuebles"), ("1.2.01.002", "Rodados"), ("1.2.01.003", "Maquinarias"),
    ("1.2.01.004", "Muebles y útiles"), ("1.2.01.005", "Equipos de computación"), ("1.2.01.009", "Amortizaciones acumuladas"),
    ("2", "PASIVO"), ("2.1", "Pasivo corriente"),
    ("2.1.01", "Deudas comerciales"), ("2.1.01.001", "Proveedores"), ("2.1.01.002", "Cheques diferidos emitidos"),
    ("2.1.02", "Deudas bancarias"), ("2.1.02.001", "Adelantos en cuenta corriente"), ("2.1.02.002", "Préstamos bancarios"),
    ("2.1.03", "Deudas fiscales"), ("2.1.03.001", "IVA débito fiscal"), ("2.1.03.002", "IIBB a pagar"),
    ("2.1.03.003", "Ganancias a pagar"), ("2.1.03.004", "Retenciones a depositar"),
    ("2.1.04", "Deudas sociales"), ("2.1.04.001", "Sueldos a pagar"), ("2.1.04.002", "Cargas sociales a pagar"),
    ("2.2", "Pasivo no corriente"), ("2.2.01", "Préstamos a largo plazo"), ("2.2.01.001", "Préstamo prendario rodados"),
    ("3", "PATRIMONIO NETO"), ("3.1", "Capital"), ("3.1.01", "Capital social"), ("3.1.01.001", "Capital suscripto"),
    ("3.2", "Resultados"), ("3.2.01", "Resultados acumulados"), ("3.2.01.001", "Resultados no asignados"),
    ("3.2.01.002", "Resultado del ejercicio"),
    ("4", "INGRESOS"), ("4.1", "Ventas"), ("4.1.01", "Ventas de mercaderías"), ("4.1.01.001", "Ventas maderas"),
    ("4.1.01.002", "Ventas materiales"), ("4.1.01.003", "Fletes cobrados"),
    ("4.2", "Otros ingresos"), ("4.2.01", "Ingresos financieros"), ("4.2.01.001", "Intereses ganados"),
    ("4.2.01.002", "Descuentos obtenidos"),
    ("5", "EGRESOS"), ("5.1", "Costo de ventas"), ("5.1.01", "Costo de mercaderías vendidas"), ("5.1.01.001", "CMV maderas"),
    ("5.1.01.002", "CMV materiales"),
    ("5.2", "Gastos de comercialización"), ("5.2.01", "Gastos de reparto"), ("5.2.01.001", "Combustibles"),
    ("5.2.01.002", "Mantenimiento de rodados"), ("5.2.01.003", "Seguros de rodados"), ("5.2.01.004", "Peajes"),
    ("5.2.02", "Comisiones"), ("5.2.02.001", "Comisiones a vendedores"),
    ("5.3", "Gastos de administración"), ("5.3.01", "Personal"), ("5.3.01.001", "Sueldos y jornales"),
    ("5.3.01.002", "Cargas sociales"), ("5.3.01.003", "Honorarios directores"),
    ("5.3.02", "Servicios"), ("5.3.02.001", "Energía eléctrica"), ("5.3.02.002", "Teléfono e internet"),
    ("5.3.02.003", "Honorarios profesionales"), ("5.3.02.004", "Alquileres"),
    ("5.4", "Gastos financieros"), ("5.4.01", "Intereses y gastos bancarios"), ("5.4.01.001", "Intereses pagados"),
    ("5.4.01.002", "Impuesto a los débitos y créditos"), ("5.4.01.003", "Comisiones bancarias"),
]
# Accounts only administrators see.
CUENTAS_CONFIDENCIALES = {"5.3.01.003", "1.1.01.002"}
CENTROS_COSTO = [
    ("1", "Administración"), ("1.1", "Contaduría"), ("1.2", "Compras"), ("1.3", "Sistemas"),
    ("2", "Comercial"), ("2.1", "Ventas mostrador"), ("2.2", "Ventas corralón Funes"), ("2.3", "Ventas a empresas"),
    ("3", "Logística"), ("3.1", "Depósito"), ("3.1.1", "Recepción"), ("3.1.2", "Preparación de pedidos"),
    ("3.2", "Reparto"), ("3.2.1", "Camión 1"), ("3.2.2", "Camión 2"), ("3.2.3", "Camión 3"), ("3.2.4", "Utilitario"),
    ("4", "Aserradero"), ("4.1", "Corte"), ("4.2", "Secado"), ("4.3", "Cepillado"),
]


def posiciones():
    """Storage positions of eight levels: branch, warehouse, bay, aisle, rack, level, slot, side."""
    filas = []
    for suc, nom_suc, depositos in (("01", "Sucursal Rosario", 2), ("02", "Sucursal Funes", 1)):
        filas.append((suc, nom_suc))
        for d in range(1, depositos + 1):
            dep = f"{suc}.D{d}"
            filas.append((dep, f"{nom_suc} - Depósito {d}"))
            for nave in "AB"[:2 if d == 1 else 1]:
                nv = f"{dep}.N{nave}"
                filas.append((nv, f"Depósito {d} - Nave {nave}"))
                for p in range(1, 3):
                    pa = f"{nv}.P{p:02d}"
                    filas.append((pa, f"Nave {nave} - Pasillo {p}"))
                    for rk in range(1, 3):
                        ra = f"{pa}.R{rk}"
                        filas.append((ra, f"Pasillo {p} - Rack {rk}"))
                        for n in range(1, 3):
                            ni = f"{ra}.N{n}"
                            filas.append((ni, f"Rack {rk} - Nivel {n}"))
                            for pos in range(1, 3):
                                po = f"{ni}.{pos:02d}"
                                filas.append((po, f"Nivel {n} - Posición {pos}"))
                                for lado, nom in (("F", "frente"), ("T", "fondo")):
                                    filas.append((f"{po}.{lado}", f"Posición {pos} - {nom}"))
    return filas


def esquema():
    """demo/schema.sql followed by each subsystem's demo/subsistemas/*.sql, in name order."""
    partes = [os.path.join(AQUI, "schema.sql")]
    carpeta = os.path.join(AQUI, "subsistemas")
    if os.path.isdir(carpeta):
        partes += [os.path.join(carpeta, n) for n in sorted(os.listdir(carpeta)) if n.endswith(".sql")]
    texto = []
    for ruta in partes:
        with open(ruta, encoding="utf-8") as f:
            texto.append(f.read())
    return "\n".join(texto)


def modulos():
    """The data modules demo/subsistemas/*.py, in name order."""
    import importlib.util
    carpeta = os.path.join(AQUI, "subsistemas")
    if not os.path.isdir(carpeta):
        return []
    res = []
    for n in sorted(os.listdir(carpeta)):
        if n.endswith(".py") and not n.startswith("_"):
            cargador = importlib.util.spec_from_file_location("demo_" + n[:-3], os.path.join(carpeta, n))
            m = importlib.util.module_from_spec(cargador)
            cargador.loader.exec_module(m)
            res.append((n[:-3], m))
    return res


RESERVADOS = {("RM", "000100000801R")}


def generar(ruta, comprobantes, semilla, hoy):
    r = random.Random(semilla)
    if os.path.exists(ruta):
        os.remove(ruta)
    con = sqlite3.connect(ruta)
    con.create_collation("CI", ci)
    con.executescript(esquema())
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

    cur.executemany("INSERT INTO TA_UNIDADNEGOCIO (codigo, razon_social, cuit) VALUES (?,?,?)", [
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
        cur.execute("INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO, DOMICILIO, LOCALIDAD, PROVINCIA, CODIGO_POSTAL, TELEFONO, CUIT, EMAIL, Dada_De_Baja) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                    (cod, razon, f"{r.choice(NOMBRES)} {ape}", f"{r.choice(CALLES)} {r.randint(100, 4999)}", loc, prov, cp,
                     f"({area}) {r.randint(400, 499)}-{r.randint(1000, 9999)}", cuit(r, r.choice([20, 27, 30, 33])),
                     f"contacto{i}@cliente.example.com.ar", 1 if r.random() < 0.03 else 0))
        clientes.append(cod)

    for i, (desc, uni, precio) in enumerate(ARTICULOS, 1):
        cur.execute("INSERT INTO MA_ARTICULOS (CODIGO, DESCRIPCION, UNIDAD, PRECIO, SUSPENDIDO) VALUES (?,?,?,?,?)", (f"ART{i:04d}", desc, uni, float(precio), 0))

    cur.executemany("INSERT INTO TA_FAMILIAS VALUES (?,?)", FAMILIAS)
    cur.executemany("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, IMPUTABLE, CONFIDENCIAL) VALUES (?,?,?,?)",
                    [(c, d, 1 if c.count(".") == 3 else 0, 1 if c in CUENTAS_CONFIDENCIALES else 0) for c, d in CUENTAS])
    cur.executemany("INSERT INTO TA_CCOSTO VALUES (?,?)", CENTROS_COSTO)
    cur.executemany("INSERT INTO MA_POSICIONES VALUES (?,?)", posiciones())
    # Written by the article lookup's stock-shortage key (F12).
    cur.execute("CREATE TABLE V_MV_FALTANTES (FechaHora VARCHAR(30) COLLATE CI, IdArticulo VARCHAR(25) COLLATE CI, "
                "Descripcion VARCHAR(100) COLLATE CI, Usuario VARCHAR(30) COLLATE CI)")

    inicio = dt.datetime.combine(hoy, dt.time(0, 0)) - dt.timedelta(days=165)
    numeros = {}
    for n in range(comprobantes):
        fecha = inicio + dt.timedelta(days=r.randint(0, 165), hours=r.randint(8, 18), minutes=r.randint(0, 59))
        tc, letra = r.choice([("FC", "A"), ("FC", "B"), ("RM", "R")])
        pv = r.choice([1, 1, 1, 2])
        numeros[(tc, letra, pv)] = numeros.get((tc, letra, pv), 0) + 1
        # Numbers the subsystems' fixed vouchers use (big databases reach them).
        while (tc, f"{pv:04d}{numeros[(tc, letra, pv)]:08d}{letra}") in RESERVADOS:
            numeros[(tc, letra, pv)] += 1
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
        cur.execute("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, FechaEstInicio, FechaEntrega, Cuenta, chofer, "
                    "UNEGOCIO, EstadoReparto, Importe, Bultos, Observaciones) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    (codigo(tc, 4), idc, 0, fecha.strftime("%Y-%m-%d %H:%M:%S"), compromiso.strftime("%Y-%m-%d %H:%M:%S"), entrega,
                     r.choice(clientes), r.choice(choferes[:-1]), codigo(str(pv if pv < 3 else 1), 4), estado, round(total, 2), bultos, obs))
        cur.executemany("INSERT INTO MV_CPTEITEMS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Item, Articulo, Descripcion, Cantidad, "
                        "Unidad, PrecioUnitario, Importe) VALUES (?,?,?,?,?,?,?,?,?,?)", items)

    # Each subsystem adds its tables' rows in demo/subsistemas/<name>.py: generar(cur, r, hoy).
    for nombre, modulo in modulos():
        modulo.generar(cur, random.Random(f"{semilla}:{nombre}"), hoy)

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
    p.add_argument("--hoy", default=None, help="the day the data lead up to (yyyy-mm-dd; default today)")
    a = p.parse_args()
    generar(a.out, a.comprobantes, a.semilla, dt.date.fromisoformat(a.hoy) if a.hoy else dt.date.today())
    print(f"{a.out}: {a.comprobantes} comprobantes")
    print(f"{estadisticas(a.out)}: base de estadísticas")


if __name__ == "__main__":
    sys.exit(main())
