// The three outputs of laid-out pages (the preview, the printer and the PDF
// file) break pages and place texts alike, because the layout measures with
// the metrics every output draws with; and the PDF file is sound: it passes
// qpdf's check, embeds its fonts as subsets and draws what the printer draws.
#include "report_fixture.h"

#include "platform/report_engine/fuente_reporte.h"
#include "platform/report_engine/vista_previa.h"

#include <QFile>
#include <QImage>
#include <map>

using namespace prueba;

namespace {

// Two vouchers a page on an A6 page; amounts right-aligned, a name cut short.
const char* kPlantilla = R"({
 "formato": "reporte", "version": 1, "titulo": "Salidas",
 "pagina": {"ancho": 105, "alto": 148},
 "datos": {"vistas": ["v_mv_cpte"], "filtro": "{v_mv_cpte.EstadoReparto} = 'PENDIENTE'", "orden": ["+{v_mv_cpte.IDCOMPROBANTE}"]},
 "encabezadoPagina": {"alto": 10, "elementos": [
   {"tipo": "texto", "x": 0, "y": 0, "ancho": 40, "texto": "Salidas", "negrita": true},
   {"tipo": "especial", "x": 40, "y": 0, "ancho": 45, "valor": "paginaNdeM", "alineacion": "derecha"}]},
 "detalle": {"alto": 45, "elementos": [
   {"tipo": "campo", "x": 0, "y": 0, "ancho": 40, "campo": "v_mv_cpte.IDCOMPROBANTE", "formato": "codigo"},
   {"tipo": "campo", "x": 45, "y": 0, "ancho": 40, "campo": "v_mv_cpte.Importe", "formato": "importe", "alineacion": "derecha"},
   {"tipo": "campo", "x": 0, "y": 6, "ancho": 14, "campo": "v_mv_cpte.RazonSocial", "cursiva": true},
   {"tipo": "texto", "x": 0, "y": 12, "ancho": 85, "texto": "Centrado", "alineacion": "centro", "tamano": 11},
   {"tipo": "linea", "x": 0, "y": 20, "ancho": 85, "alto": 0}]},
 "pieReporte": {"alto": 8, "elementos": [
   {"tipo": "resumen", "x": 45, "y": 0, "ancho": 40, "funcion": "suma", "campo": "v_mv_cpte.Importe", "formato": "importe", "alineacion": "derecha", "negrita": true}]}
})";

// The same vouchers in a font that lacks some characters of the names.
const char* kPlantillaSuplentes = R"({
 "formato": "reporte", "version": 1, "titulo": "Glifos",
 "pagina": {"ancho": 105, "alto": 148},
 "fuente": {"familia": "DejaVu Serif"},
 "datos": {"vistas": ["v_mv_cpte"], "filtro": "{v_mv_cpte.EstadoReparto} = 'PENDIENTE'", "orden": ["+{v_mv_cpte.IDCOMPROBANTE}"]},
 "detalle": {"alto": 14, "elementos": [
   {"tipo": "campo", "x": 0, "y": 0, "ancho": 40, "campo": "v_mv_cpte.IDCOMPROBANTE", "formato": "codigo"},
   {"tipo": "campo", "x": 40, "y": 0, "ancho": 45, "campo": "v_mv_cpte.RazonSocial", "alineacion": "derecha"},
   {"tipo": "campo", "x": 0, "y": 6, "ancho": 20, "campo": "v_mv_cpte.RazonSocial", "cursiva": true},
   {"tipo": "texto", "x": 45, "y": 6, "ancho": 40, "texto": "Listo ✓", "alineacion": "centro"}]}
})";

struct Palabra {
    QString texto;
    double x0, y0, x1, y1;
};
using Paginas = std::vector<std::vector<Palabra>>;

// Words of each page with their boxes, as pdftotext reads them.
Paginas Palabras(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    Paginas out;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) { out.emplace_back(); continue; }
        if (out.empty()) continue;
        out.back().push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

QString Correr(QProcess& p, const QString& programa, const QStringList& args) {
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

QImage Imagen(const QString& pdf, int pagina, const QString& prefijo) {
    QProcess p;
    Correr(p, QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                          QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"), QString::number(pagina),
                                          QStringLiteral("-singlefile"), pdf, prefijo});
    return QImage(prefijo + QStringLiteral(".png"));
}

// The fonts pdffonts lists, a line each.
QStringList FuentesPdf(const QString& pdf) {
    QProcess p;
    QStringList lineas = Correr(p, QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lineas.mid(2);
}

// Embedded and a subset, as pdffonts' columns "emb sub uni" say.
bool EmbebidaSubconjunto(const QString& linea) {
    const QStringList c = linea.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return c.size() >= 7 && c.mid(c.size() - 5, 3) == QStringList({QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("yes")});
}

void ChequearQpdf(const QString& pdf) {
    QProcess qpdf;
    const QString chequeo = Correr(qpdf, QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    EXPECT_EQ(qpdf.exitCode(), 0) << chequeo.toStdString();
    EXPECT_TRUE(chequeo.contains(QStringLiteral("No syntax or stream encoding errors"))) << chequeo.toStdString();
}

class Salidas : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(dir.path()).mkdir(QStringLiteral("reports"));
        Escribir("Rp_SALIDAS.rpt", kPlantilla);
        PrepararMotor(motor);
        motor.CarpetaPrograma = dir.path();
    }
    QString Ruta(const char* n) const { return dir.filePath(QString::fromLatin1(n)); }
    void Escribir(const char* nombre, const char* plantilla) {
        QFile f(dir.filePath(QStringLiteral("reports/") + QString::fromLatin1(nombre)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plantilla);
    }
    // Prints `reporte` to the preview, the printer (a PDF file) and a PDF file,
    // and checks that the three break pages alike and draw the same words at
    // the same places; `archivo` gets the PDF file's words.
    void CompararSalidas(const QString& reporte, size_t paginas, Paginas& archivo) {
        motor.DestinoImpresion = MotorReportes::DestinoPantalla;
        ASSERT_TRUE(motor.Imprimir(reporte, {}, QString(), kDsn)) << motor.UltimoError().Description.toStdString();
        rpt::VistaPrevia* v = motor.UltimaVistaPrevia();
        ASSERT_NE(v, nullptr);
        const rpt::Documento doc = v->Doc();
        v->close();

        motor.DestinoImpresion = MotorReportes::DestinoImpresora;
        motor.ArchivoSalidaImpresora = Ruta("impresora.pdf");
        ASSERT_TRUE(motor.Imprimir(reporte, {}, QString(), kDsn)) << motor.UltimoError().Description.toStdString();
        motor.DestinoImpresion = MotorReportes::DestinoArchivo;
        motor.AsignaPropiedad(QStringLiteral("PrintFileName"), Ruta("archivo.pdf"));
        motor.AsignaPropiedad(QStringLiteral("PrintFileType"), 31);
        ASSERT_TRUE(motor.Imprimir(reporte, {}, QString(), kDsn)) << motor.UltimoError().Description.toStdString();

        const Paginas impresora = Palabras(Ruta("impresora.pdf"));
        archivo = Palabras(Ruta("archivo.pdf"));
        ASSERT_EQ(doc.paginas.size(), paginas);
        ASSERT_EQ(impresora.size(), doc.paginas.size());
        ASSERT_EQ(archivo.size(), doc.paginas.size());
        for (size_t n = 0; n < doc.paginas.size(); ++n) {
            // Where the layout put each text, as every output places it.
            std::map<QString, std::pair<rpt::TextoColocado, double>> colocados;
            for (const rpt::ItemPagina& it : doc.paginas[n].items) {
                rpt::TextoColocado t;
                if (it.tipo == rpt::ItemPagina::Texto && rpt::ColocarTexto(it, int(n) + 1, int(doc.paginas.size()), doc.info, t))
                    if (!colocados.try_emplace(t.texto, t, it.tamano).second) colocados[t.texto].second = -1;  // twice: ambiguous
            }
            auto lista = [](const std::vector<Palabra>& ps) {
                QStringList l;
                for (const Palabra& p : ps) l << p.texto;
                return l.join(QLatin1Char('|')).toStdString();
            };
            ASSERT_EQ(impresora[n].size(), archivo[n].size()) << "página " << n + 1 << "\n" << lista(impresora[n]) << "\n" << lista(archivo[n]);
            for (size_t i = 0; i < archivo[n].size(); ++i) {
                const Palabra& a = archivo[n][i];
                const Palabra& b = impresora[n][i];
                EXPECT_EQ(a.texto, b.texto) << "página " << n + 1;
                EXPECT_NEAR(a.x0, b.x0, 0.3) << a.texto.toStdString();
                EXPECT_NEAR(a.x1, b.x1, 0.3) << a.texto.toStdString();
                EXPECT_NEAR((a.y0 + a.y1) / 2, (b.y0 + b.y1) / 2, 1.5) << a.texto.toStdString();
            }
            // A few texts against the layout: starts, right edges, centres, baselines.
            int vistos = 0;
            for (const Palabra& a : archivo[n]) {
                auto it = colocados.find(a.texto);
                if (it == colocados.end() || it->second.second < 0) continue;
                const rpt::TextoColocado& t = it->second.first;
                const double ancho = t.fuente->Ancho(t.texto, it->second.second);
                EXPECT_NEAR(a.x0, t.x, 0.3) << a.texto.toStdString();
                EXPECT_NEAR(a.x1, t.x + ancho, 0.5) << a.texto.toStdString();
                EXPECT_LT(a.y0, t.base);
                EXPECT_GT(a.y1, t.base);
                ++vistos;
            }
            EXPECT_GE(vistos, 4) << "página " << n + 1;
        }
        // Both files draw the same pages: glyphs, lines and positions.
        for (int pagina = 1; pagina <= int(paginas); ++pagina) {
            const QImage a = Imagen(Ruta("archivo.pdf"), pagina, Ruta("a")), b = Imagen(Ruta("impresora.pdf"), pagina, Ruta("b"));
            ASSERT_FALSE(a.isNull());
            ASSERT_EQ(a.size(), b.size());
            qint64 tinta = 0, distintos = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    const int ga = qGray(a.pixel(x, y)), gb = qGray(b.pixel(x, y));
                    tinta += ga < 128;
                    distintos += std::abs(ga - gb) > 96;
                }
            EXPECT_GT(tinta, 500) << "página " << pagina;
            EXPECT_LT(distintos, tinta / 20) << "página " << pagina << ": " << distintos << " de " << tinta;
        }
    }

    BaseReportes base;
    QTemporaryDir dir;
    MotorReportes motor;
};

}  // namespace

TEST_F(Salidas, PreviewPrinterAndPdfBreakPagesAndPlaceTextsAlike) {
    Paginas archivo;
    CompararSalidas(QStringLiteral("Rp_SALIDAS"), 2, archivo);
    if (HasFatalFailure()) return;
    // The same words: the name cut short at the same letter, the right-aligned
    // amounts and "Página N de M" ending at their box's edge.
    QStringList palabras;
    for (const Palabra& p : archivo[0]) palabras << p.texto;
    EXPECT_TRUE(palabras.contains(QStringLiteral("1.500,50"))) << palabras.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(std::any_of(palabras.begin(), palabras.end(), [](const QString& s) { return s.endsWith(QChar(0x2026)); }))
        << palabras.join(QLatin1Char('|')).toStdString();
    const double derecha = (10 + 85) * 72 / 25.4;
    for (const Palabra& p : archivo[0])
        if (p.texto == QLatin1String("1.500,50") || p.texto == QLatin1String("2")) EXPECT_NEAR(p.x1, derecha, 0.3) << p.texto.toStdString();
}

TEST_F(Salidas, PdfPassesQpdfAndEmbedsFontSubsets) {
    motor.DestinoImpresion = MotorReportes::DestinoArchivo;
    motor.AsignaPropiedad(QStringLiteral("PrintFileName"), Ruta("archivo.pdf"));
    motor.AsignaPropiedad(QStringLiteral("PrintFileType"), 31);
    ASSERT_TRUE(motor.Imprimir(QStringLiteral("Rp_SALIDAS"), {}, QString(), kDsn)) << motor.UltimoError().Description.toStdString();
    ChequearQpdf(Ruta("archivo.pdf"));

    // Regular, bold and oblique: each embedded, a subset, with its text.
    const QStringList lineas = FuentesPdf(Ruta("archivo.pdf"));
    ASSERT_EQ(lineas.size(), 3) << lineas.join(QLatin1Char('\n')).toStdString();
    for (const QString& l : lineas) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+DejaVuSans")).match(l).hasMatch()) << l.toStdString();
        EXPECT_TRUE(EmbebidaSubconjunto(l)) << l.toStdString();
    }
    QFile f(Ruta("archivo.pdf"));
    EXPECT_LT(f.size(), 60000);  // subsets, not whole fonts
    const QString texto = Simple(PaginasPdf(Ruta("archivo.pdf")).join(QString()));
    EXPECT_TRUE(texto.contains(QStringLiteral("Página 1 de 2"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("000200000077R"))) << texto.toStdString();
}

// A name with characters the template's font lacks prints them in a font that
// has them, alike on every output; one no font has prints as before.
TEST_F(Salidas, CharactersTheFontLacksPrintInAFontThatHasThem) {
    const QString kiosco = QStringLiteral("Kiosco ✓★ El Sol");
    Ejecutar(base.Db(), QStringLiteral("UPDATE vt_clientes SET RAZON_SOCIAL = '%1' WHERE CODIGO = 'C300'").arg(kiosco));
    Escribir("Rp_GLIFOS.rpt", kPlantillaSuplentes);
    Paginas archivo;
    CompararSalidas(QStringLiteral("Rp_GLIFOS"), 1, archivo);
    if (HasFatalFailure()) return;

    ChequearQpdf(Ruta("archivo.pdf"));
    const QString texto = Simple(PaginasPdf(Ruta("archivo.pdf")).join(QString()));
    for (const QString& s : {kiosco, QStringLiteral("Listo ✓")}) EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
    // The name cut short measures the stand-in glyphs too.
    QStringList palabras;
    for (const Palabra& p : archivo[0]) palabras << p.texto;
    EXPECT_TRUE(std::any_of(palabras.begin(), palabras.end(), [](const QString& s) { return s.endsWith(QChar(0x2026)); }))
        << palabras.join(QLatin1Char('|')).toStdString();

    // The template's font upright and italic, and the fonts standing in for
    // each, all embedded as subsets.
    const QStringList fuentes = FuentesPdf(Ruta("archivo.pdf"));
    qsizetype serif = 0;
    for (const QString& l : fuentes) {
        EXPECT_TRUE(EmbebidaSubconjunto(l)) << l.toStdString();
        serif += QRegularExpression(QStringLiteral("^[A-Z]{6}\\+DejaVuSerif")).match(l).hasMatch();
    }
    EXPECT_EQ(serif, 2) << fuentes.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(fuentes.size() - serif, 2) << fuentes.join(QLatin1Char('\n')).toStdString();

    // Beyond the first 65,536 characters (the printer's PDF has no text for
    // them); and one no installed font has keeps the font's own empty glyph.
    const QString otro = QStringLiteral("Sin \u0378 glifo \U0001F600");
    Ejecutar(base.Db(), QStringLiteral("UPDATE vt_clientes SET RAZON_SOCIAL = '%1' WHERE CODIGO = 'C150'").arg(otro));
    ASSERT_TRUE(motor.Imprimir(QStringLiteral("Rp_GLIFOS"), {}, QString(), kDsn)) << motor.UltimoError().Description.toStdString();
    ChequearQpdf(Ruta("archivo.pdf"));
    const QString conOtro = Simple(PaginasPdf(Ruta("archivo.pdf")).join(QString()));
    EXPECT_TRUE(conOtro.contains(otro)) << conOtro.toStdString();
}

// Widths and cuts take each lacking character from the font that draws it.
TEST(FuenteReporte, LackingCharactersMeasureInTheFontThatHasThem) {
    const rpt::FuenteReporte& serif = rpt::FuenteReporte::De(QStringLiteral("DejaVu Serif"), false, false);
    struct Caso {
        char32_t c;
        bool otra;  // another installed font has it
    };
    for (const Caso& k : {Caso{U'✓', true}, Caso{0x1F600, true}, Caso{U'a', false}, Caso{0x0378, false}, Caso{U'\t', false},
                          Caso{0x10FFFD, false}}) {
        SCOPED_TRACE(std::to_string(unsigned(k.c)));
        const QString c = QString::fromUcs4(&k.c, 1);
        const rpt::FuenteReporte* s = serif.Glifo(k.c) ? nullptr : serif.Suplente(k.c);
        EXPECT_EQ(s != nullptr, k.otra);
        const QString texto = QStringLiteral("ab") + c + QStringLiteral("cd");
        if (s) {
            EXPECT_NE(s->Glifo(k.c), 0);
            EXPECT_DOUBLE_EQ(serif.Ancho(texto, 10), serif.AnchoPropio(QStringLiteral("abcd"), 10) + s->Ancho(c, 10));
        } else {
            EXPECT_DOUBLE_EQ(serif.Ancho(texto, 10), serif.AnchoPropio(texto, 10));
        }
        // Cut anywhere, the text never passes the width it was cut to.
        for (double ancho = 5; ancho < serif.Ancho(texto, 10); ancho += 3)
            EXPECT_LE(serif.Ancho(serif.Recortar(texto, ancho, 10), 10), ancho + 1e-9) << ancho;
    }
}
