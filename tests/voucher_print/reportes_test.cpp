// Report files per report name (TA_REPORTES) and printers per voucher type
// (TA_CONFIG_IMP_CPTE): workstation rows, shared rows, fallbacks, the delivery-note
// and electronic-voucher folders and the missing-file warning.
#include "entorno.h"

using voucher_print::ArchivosCopias, voucher_print::NombreReporte, voucher_print::ObtieneImpresoraComprobante;

using namespace prueba_impresion;
namespace {

class NombreReporteTest : public BaseImpresion {
protected:
    // The result and the four copies, as file names relative to the report folder when inside it.
    QStringList Pide(const QString& nombre, const QString& prefijo = QString(), const QString& id = QString()) {
        ArchivosCopias a;
        const QString r = NombreReporte(nombre, prefijo, &a, id);
        QStringList l{r, a[0], a[1], a[2], a[3]};
        for (QString& s : l) s.replace(carpeta_, QStringLiteral("<R>"));
        return l;
    }
    std::vector<QString> Avisos() {
        std::vector<QString> v;
        for (const auto& c : resp_.CajasDe(QStringLiteral("MsgBox"))) v.push_back(QString(c.texto).replace(carpeta_, QStringLiteral("<R>")));
        return v;
    }
    dlg::Respondedor resp_;
};

}  // namespace

TEST_F(NombreReporteTest, WorkstationAndSharedRowsFillTheCopies) {
    Abre(QStringLiteral(
        "INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('PC1|OPER|FC-A', 'Rp_Propia'), ('FC-A', 'Rp_Comun');"
        "INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2) VALUES ('FC-B', 'Rp_Comun', 'Rp_Dup');"
        "INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2) VALUES ('FC-C', 'Rp_Comun', '   ');"
        "INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('PG-X', 'Rp_Pagos'), ('NC-A', 'FACTURA');"));
    for (const char* p : {"Rp_Propia.rpt", "Rp_Comun.rpt", "Rp_Dup.rpt", "FC-A.rpt", "Rp_Pagos.rpt", "FACTURA.rpt"}) Plantilla(QString::fromLatin1(p));
    struct Caso {
        const char* nombre;
        const char* prefijo;
        QStringList esperado;
        int avisos;
    } casos[] = {
        // The workstation row: each column by itself, empty ones the report folder's FC-A.rpt.
        {"FC-A", "", {"<R>Rp_Propia.rpt", "<R>Rp_Propia.rpt", "<R>FC-A.rpt", "<R>FC-A.rpt", "<R>FC-A.rpt"}, 0},
        // A prefix skips the workstation row and reads the shared row column by column.
        {"FC-A", "PC1|OPER", {"<R>Rp_Comun.rpt", "<R>Rp_Comun.rpt", "<R>FC-A.rpt", "<R>FC-A.rpt", "<R>FC-A.rpt"}, 0},
        // Without a prefix the shared row repeats the copy before an empty column.
        {"FC-B", "", {"<R>Rp_Comun.rpt", "<R>Rp_Comun.rpt", "<R>Rp_Dup.rpt", "<R>Rp_Dup.rpt", "<R>Rp_Dup.rpt"}, 0},
        // A column of blanks is not empty: it is missing, warned about and replaced by the default.
        {"FC-C", "", {"<R>Rp_Comun.rpt", "<R>Rp_Comun.rpt", "<R>FC-C.rpt", "<R>FC-C.rpt", "<R>FC-C.rpt"}, 1},
        // LiqOpg falls back on OPG-X / PG-X, column by column (the missing defaults warned about).
        {"LiqOPG", "", {"<R>Rp_Pagos.rpt", "<R>Rp_Pagos.rpt", "<R>LiqOPG.rpt", "<R>LiqOPG.rpt", "<R>LiqOPG.rpt"}, 3},
        // A name without extension is taken from the report folder.
        {"NC-A", "", {"<R>FACTURA.rpt", "<R>FACTURA.rpt", "<R>FACTURA.rpt", "<R>FACTURA.rpt", "<R>FACTURA.rpt"}, 0},
        // No row: the type fallback FC.RPT is missing too, the default is warned about for each entry.
        {"FC-Z", "", {"<R>FC-Z.rpt", "<R>FC-Z.rpt", "<R>FC-Z.rpt", "<R>FC-Z.rpt", "<R>FC-Z.rpt"}, 5},
        // A purchase type with no template of its own: CpteCompras.RPT (missing here, so warned about).
        {"FCC-A", "", {"<R>FCC-A.rpt", "<R>FCC-A.rpt", "<R>FCC-A.rpt", "<R>FCC-A.rpt", "<R>FCC-A.rpt"}, 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        resp_.Limpiar();
        EXPECT_EQ(Pide(QString::fromLatin1(c.nombre), QString::fromLatin1(c.prefijo)), c.esperado);
        EXPECT_EQ(int(Avisos().size()), c.avisos);
    }
    // The purchase fallback names CpteCompras.RPT; once it exists it is taken.
    resp_.Limpiar();
    Pide(QStringLiteral("FCC-A"));
    ASSERT_FALSE(Avisos().empty());
    EXPECT_TRUE(Avisos().front().startsWith(QStringLiteral("No se encuentra el Archivo <R>CpteCompras.RPT (FCC-A)")));
    Plantilla(QStringLiteral("CpteCompras.RPT"));
    EXPECT_EQ(Pide(QStringLiteral("FCC-A")).front(), QStringLiteral("<R>CpteCompras.RPT"));
    // Once FC.RPT exists, a name of type FC without a row takes it.
    Plantilla(QStringLiteral("FC.RPT"));
    EXPECT_EQ(Pide(QStringLiteral("FC-Z")).front(), QStringLiteral("<R>FC.RPT"));
}

// Templates keep the names Windows installations gave them: a file is found
// whatever the case of its name, and the name it really has is printed.
TEST_F(NombreReporteTest, TemplatesAreFoundInAnyCase) {
    Abre(QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('NC-A', 'factura'), ('ND-A', '<R>Remito.RPT');"
                        "INSERT INTO TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES ('NCC ', 'Nota de crédito de compra', 'COMPRAS');")
             .replace(QStringLiteral("<R>"), carpeta_));
    for (const char* p : {"FACTURA.rpt", "remito.rpt", "fc.rpt", "cptecompras.rpt", "np-x.RPT"}) Plantilla(QString::fromLatin1(p));
    const std::vector<std::pair<const char*, const char*>> casos{
        {"NC-A", "<R>FACTURA.rpt"},      // a column's name
        {"ND-A", "<R>remito.rpt"},       // a column's path
        {"FC-Z", "<R>fc.rpt"},           // the type fallback FC.RPT
        {"NCC-A", "<R>cptecompras.rpt"}, // the purchase fallback CpteCompras.RPT
        {"NP-X", "<R>np-x.RPT"},         // the report folder's NP-X.rpt
    };
    for (const auto& [nombre, archivo] : casos) {
        SCOPED_TRACE(nombre);
        resp_.Limpiar();
        EXPECT_EQ(Pide(QString::fromLatin1(nombre)).front(), QString::fromLatin1(archivo));
        EXPECT_TRUE(Avisos().empty()) << Avisos().front().toStdString();
    }
}

TEST_F(NombreReporteTest, MissingTemplateWarnsWithTheOperatorText) {
    Abre(QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('RM-R', '/no/existe/Remito');"
                        "INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('OT-X', 'Falta');"));
    EXPECT_EQ(NombreReporte(QStringLiteral("RM-R")), carpeta_ + QStringLiteral("RM-R.rpt"));
    const auto cajas = resp_.CajasDe(QStringLiteral("MsgBox"));
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, QStringLiteral("No se encuentra el Archivo ") + carpeta_ + QStringLiteral("/no/existe/Remito.rpt (RM-R) por favor "
                                              "verifique la configuración de Reportes\r\n Se tomara en su lugar el formulario ") +
                                  carpeta_ + QStringLiteral("RM-R.rpt"));
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(cajas[0].estilo, dlg::vbCritical);
    // A missing Archivo is warned about twice: for the result and for copy 1.
    resp_.Limpiar();
    ArchivosCopias a;
    NombreReporte(QStringLiteral("OT-X"), QString(), &a);
    EXPECT_EQ(Avisos().size(), 2u);  // the later copies repeat copy 1's file
    EXPECT_EQ(a[3], carpeta_ + QStringLiteral("OT-X.rpt"));
}

TEST_F(NombreReporteTest, DeliveryNotesAndElectronicVouchersTakeTheirFolders) {
    const QString unidad = QDir(dir_.path()).filePath(QStringLiteral("unidad1"));
    const QString efc = QDir(dir_.path()).filePath(QStringLiteral("efactura"));
    Abre(QStringLiteral(
             "INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('RM-R', 'Rp_Remito'), ('FC-A', 'Rp_Factura');"
             "INSERT INTO TA_UNIDADNEGOCIO (codigo, razon_social, cuit, PDV, usaefc, ruta_reporte) VALUES "
             " ('1   ', 'Uno', '30-1', '0001', 0, '%1'), ('2   ', 'Dos', '30-2', '0002', 1, ''), ('3   ', 'Tres', '30-3', '0003', 1, '%1');"
             "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, Fecha, Cuenta, UNEGOCIO) VALUES ('RM  ', '000100000001R', '2026-12-16', 'C001', '1'),"
             " ('RM  ', '000200000001R', '2026-12-16', 'C001', '2');"
             "INSERT INTO MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE) VALUES ('FC', '000200000009A'), ('FC', '000300000009A');"
             "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'RUTA_FORMULARIOS_EFACTURA', '%2');")
             .arg(unidad, efc));
    Plantilla(QStringLiteral("Rp_Remito.rpt"));
    Plantilla(QStringLiteral("Rp_Factura.rpt"));
    // The unit's folder without RM-R.rpt: the table's template stands, the setting is not tried.
    Plantilla(efc + QStringLiteral("/RM-R.rpt"));
    EXPECT_EQ(Pide(QStringLiteral("RM-R"), QString(), QStringLiteral("000100000001R")).front(), QStringLiteral("<R>Rp_Remito.rpt"));
    Plantilla(unidad + QStringLiteral("/RM-R.rpt"));
    EXPECT_EQ(Pide(QStringLiteral("RM-R"), QString(), QStringLiteral("000100000001R")),
              QStringList(5, unidad + QStringLiteral("/RM-R.rpt")));
    // A unit without a folder: the electronic-form folder.
    EXPECT_EQ(Pide(QStringLiteral("RM-R"), QString(), QStringLiteral("000200000001R")), QStringList(5, efc + QStringLiteral("/RM-R.rpt")));
    // An electronic voucher of a unit with usaefc and no folder: eFC-A.RPT of the setting's folder, verified once.
    Plantilla(efc + QStringLiteral("/eFC-A.RPT"));
    EXPECT_EQ(Pide(QStringLiteral("FC-A"), QString(), QStringLiteral("000200000009A")), QStringList(5, efc + QStringLiteral("/eFC-A.RPT")));
    // A unit with its own folder but no file there: warned about once, then the default.
    resp_.Limpiar();
    EXPECT_EQ(Pide(QStringLiteral("FC-A"), QString(), QStringLiteral("000300000009A")), QStringList(5, QStringLiteral("<R>FC-A.rpt")));
    EXPECT_EQ(Avisos().size(), 1u);
    // Not electronic: the table's template.
    EXPECT_EQ(Pide(QStringLiteral("FC-A"), QString(), QStringLiteral("000200000010A")).front(), QStringLiteral("<R>Rp_Factura.rpt"));
    // The mailing call: only the result.
    Sql(QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('RP_CIERRECAJA', 'Rp_Comun')"));
    Plantilla(QStringLiteral("Rp_Comun.rpt"));
    EXPECT_EQ(NombreReporte(QStringLiteral("RP_CIERRECAJA")), carpeta_ + QStringLiteral("Rp_Comun.rpt"));
}

TEST_F(NombreReporteTest, PrinterOfTheWorkstationElseTheSharedRow) {
    Abre(QStringLiteral(
        "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, Impresora, CantCopias, CantLineas, DestinoDefault) VALUES "
        " ('FC', 'A', 'PC1|OPER', '', 0, 30, ' Pantalla '),"
        " ('FC', 'A', NULL, 'HP|LPT1:', 3, 40, 'Impresora'),"
        " ('FC', 'B', NULL, '  Epson | COM2  ', 2, 20, 'Impresora'),"
        " ('NC', 'A', 'OTRA|PC', 'Otra|LPT2:', 4, 10, 'Pantalla'),"
        " ('RM', 'R', 'D''Angelo|OPER', 'X|Y', 7, 0, 'Selectivo');"));
    struct Caso {
        const char* tc;
        const char* letra;
        const char* usuario;
        const char* impresora;
        int copias, lineas;
        const char* destino;
    } casos[] = {
        {"FC", "A", "", "", 0, 30, "Pantalla"},                 // the workstation's row decides alone
        {"FC", "B", "", "Epson | COM2", 2, 20, "Impresora"},    // only the shared row, trimmed at both ends
        {"FC", "C", "", "", 0, 99, "previo"},                   // no row: counts and destination untouched
        {"NC", "A", "", "", 0, 99, "previo"},                   // another workstation's row is not read
        {"NC", "A", "OTRA|PC", "Otra|LPT2:", 4, 10, "Pantalla"},// a key given by the caller
        {"RM", "R", "D'Angelo|OPER", "X|Y", 7, 0, "Selectivo"},  // quotes in the key
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + c.letra + c.usuario);
        QString impresora = QStringLiteral("x"), destino = QStringLiteral("previo");
        qint16 copias = 9, lineas = 99;
        ObtieneImpresoraComprobante(QString::fromLatin1(c.tc), QString::fromLatin1(c.letra), impresora, copias, lineas, destino,
                                    QString::fromUtf8(c.usuario));
        EXPECT_EQ(impresora, QString::fromLatin1(c.impresora));
        EXPECT_EQ(copias, c.copias);
        EXPECT_EQ(lineas, c.lineas);
        EXPECT_EQ(destino, QString::fromLatin1(c.destino));
    }
    EXPECT_TRUE(resp_.Cajas().empty());
}
