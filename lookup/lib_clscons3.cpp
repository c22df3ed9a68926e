/*
 * Runs the program's lookups through one shared Lib_ClsCons3, which reads its settings once at
 * construction. ConsultaSearch turns a table name or a statement into a finished statement with
 * SentenciaConsulta. It then shows either the tree dialog from the service pool or a fresh
 * Lib_FrmCons3 list dialog, and copies the chosen value or values back onto the object. Checks and
 * CampoDevuelto must be set before each call, because they are cleared afterwards.
 * ConsultasPrograma offers this flow as the pool's service, and the file, check and menu pickers
 * reuse the list dialog over fixed texts.
 */
#include "lookup/lib_clscons3.h"

#include "data/db_dll.h"
#include "data/servicios.h"

#include "lookup/acceso_consultas.h"
#include "lookup/def_qconsulta.h"
#include "platform/inhouse/windows1252.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "lookup/sentencia_consulta.h"
#include "platform/dialogs.h"
#include "platform/runtime.h"

#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringDecoder>
#include <memory>

using data::Ajustes, data::gBaseDatos;

namespace lookup {

ResultadoArbol DialogoArbolPrograma::Muestra(const PedidoArbol& pedido) { return MuestraDialogoArbol(pedido); }

Lib_ClsCons3& gConsulta() {
    // A function-local static is built on the first call, so Class_Initialize reads the settings
    // only then, and the same object, holding its last results, serves every caller.
    static Lib_ClsCons3 consulta;
    return consulta;
}

Lib_ClsCons3::Lib_ClsCons3() { Class_Initialize(); }

void CreaMascarasConsultas() { lookup::EscribeMascarasPorDefecto(gConsulta().gRutaMascaraConsultas); }

void PreparaConsultas(const QString& cadenaConexion, const QString& rutaMascaras) {
    Lib_ClsCons3& c = gConsulta();
    c.gConnString = cadenaConexion;
    c.gUsarMascarasConsultas = true;
    c.gRutaMascaraConsultas = rutaMascaras;
    // Only a missing file gets the defaults; an existing file is left untouched, so this call
    // never appends the defaults a second time.
    if (!QFile::exists(rutaMascaras)) CreaMascarasConsultas();
}

void ConsultasPrograma::Prepara(const QString& cadenaConexion, const QString& rutaMascaras) {
    PreparaConsultas(cadenaConexion, rutaMascaras);
}

QString ConsultasPrograma::Una(const QString& tabla, const QString& campoDevuelto) {
    Lib_ClsCons3& c = gConsulta();
    // One choice: no check boxes, whatever a multiple lookup left set.
    c.Checks = false;
    c.CampoDevuelto = campoDevuelto;
    c.ConsultaSearch(tabla);
    return c.ValorDevuelto;
}

std::optional<QStringList> ConsultasPrograma::Varias(const QString& sql, const QString& campo) {
    Lib_ClsCons3& c = gConsulta();
    // Multiple choice: each checked row's CampoDevuelto cell lands in Valores, and a cancel
    // returns no list.
    c.Checks = true;
    c.CampoDevuelto = campo;
    c.ConsultaSearch(sql);
    return c.Valores;
}

bool ConsultasPrograma::Existe(const QString& tabla, const QString& valor, const QString& campo, int tipo,
                               const QString& condicion, bool soloLectura) {
    return gBaseDatos().ExisteEnTabla(tabla, valor, campo, nullptr, tipo, condicion, soloLectura);
}

void Lib_ClsCons3::Class_Initialize() {
    Ajustes& ajustes = servicios::De<Ajustes>();
    // Each step runs on its own, so a failing setting leaves its member unchanged and the later
    // steps still run; a blank stock level becomes the integer 0.
    rt::IgnorarCadaPaso({
        [&] { CmpsDevueltos.clear(); Valores = QStringList(); },
        [&] { MuestraStock = ajustes.Cfg(QStringLiteral("MostrarStockenConsultas")); },
        [&] { StkNivel1 = ajustes.Cfg(QStringLiteral("Stk_Nivel1")); if (StkNivel1.toString().isEmpty()) StkNivel1 = QVariant(qint32(0)); },
        [&] { StkNivel2 = ajustes.Cfg(QStringLiteral("Stk_Nivel2")); if (StkNivel2.toString().isEmpty()) StkNivel2 = QVariant(qint32(0)); },
        [&] { StkNivel3 = ajustes.Cfg(QStringLiteral("Stk_Nivel3")); if (StkNivel3.toString().isEmpty()) StkNivel3 = QVariant(qint32(0)); },
        [&] { StkNivel4 = ajustes.Cfg(QStringLiteral("Stk_Nivel4")); if (StkNivel4.toString().isEmpty()) StkNivel4 = QVariant(qint32(0)); },
        [&] { usaLike_ = rt::IgualTexto(ajustes.Cfg(QStringLiteral("UsaConsultaLike")), QStringLiteral("SI")); },
    });
}

QString Lib_ClsCons3::SentenciaConsulta(const QString& SQL, QString& CampoBusqueda, QString& Where, const QString& SentenciaOpcional,
                                        bool* faltaConfigurar) {
    lookup::PedidoSentencia p;
    p.SQL = SQL;
    p.Where = Where;
    p.CampoBusqueda = CampoBusqueda;
    p.SentenciaOpcional = SentenciaOpcional;
    p.UsarMascaras = gUsarMascarasConsultas;
    // When the TopConsArt setting fails, p.Top keeps the value PedidoSentencia gives it.
    rt::Ignorar([&] { p.Top = lookup::TopDesdeValor(servicios::De<Ajustes>().Cfg(QStringLiteral("TopConsArt"))); });
    const QString ruta = gRutaMascaraConsultas;
    // The builder receives two callbacks: a search of the definition file, and a lister that runs
    // a statement and returns its column names, or none when the statement cannot be opened.
    auto buscador = [ruta](const QString& tabla, bool& existe) { return lookup::BuscaMascara(ruta, tabla, &existe); };
    auto listador = [](const QString& sentencia) {
        QStringList campos;
        auto rs = Acceso().Abrir(sentencia);
        if (rs)
            for (const auto& c : rs->Campos()) campos << c.nombre;
        return campos;
    };
    const lookup::SentenciaArmada r = lookup::ArmaSentenciaConsulta(p, buscador, listador);
    // The builder may rewrite Where and CampoBusqueda, and the new values go back to the caller
    // through the reference parameters.
    Where = p.Where;
    CampoBusqueda = p.CampoBusqueda;
    if (faltaConfigurar) *faltaConfigurar = r.faltaConfigurar;
    return r.sentencia;
}

void Lib_ClsCons3::ConsultaSearch(const QString& SQL, const QStringList* CmpsDevueltos, const QString& Clave, const QString& CampoBusqueda,
                                  const QString& Where, const QString& SentenciaOpcional, bool TreeView, const QString& ValoresDefault) {
    std::optional<QStringList> cmps;
    if (CmpsDevueltos) cmps = *CmpsDevueltos;
    QString clave = Clave, campo = CampoBusqueda, where = Where, opcional = SentenciaOpcional, defecto = ValoresDefault;
    bool arbol = TreeView;
    ConsultaSearch(SQL, cmps, clave, campo, where, opcional, arbol, defecto);
}

void Lib_ClsCons3::ConsultaSearch(QString SQL, std::optional<QStringList>& CmpsDevueltosArg, QString& Clave, QString& CampoBusqueda,
                                  QString& Where, QString& SentenciaOpcional, bool& TreeView, QString& ValoresDefault) {
    bool falta = false;
    QString sentencia;
    // If building the statement throws, the error is swallowed, falta stays false and the dialog
    // receives an empty statement.
    rt::Ignorar([&] { sentencia = SentenciaConsulta(SQL, CampoBusqueda, Where, SentenciaOpcional, &falta); });
    if (falta) {
        dlg::MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"), dlg::vbInformation, QStringLiteral("Aviso al operador"));
        // Nothing was chosen: no caller may read the previous lookup's result.
        ValorDevuelto.clear();
        Valores.reset();
        Checks = false;
        CampoDevuelto.clear();
        return;
    }

    // The tree dialog comes from the pool; if it fails, r stays empty, so nothing counts as
    // chosen.
    if (TreeView) {
        lookup::PedidoArbol pedido{sentencia, CampoDevuelto, Checks};
        Valores.reset();
        lookup::ResultadoArbol r;
        rt::Ignorar([&] { r = servicios::De<lookup::DialogoArbol>().Muestra(pedido); });
        ValorDevuelto = r.ValorDevuelto;
        Valores = r.Valores;
        // Checks is reset after every lookup, so each caller has to ask for check boxes again.
        Checks = false;
    } else {
        // Each lookup gets a new list dialog; dialogo_ points to it only while the lookup runs, so
        // tests can reach it.
        auto forma = std::make_unique<Lib_FrmCons3>();
        dialogo_ = forma.get();
        Lib_FrmCons3& f = *forma;
        rt::IgnorarCadaPaso({
            [&] {
                f.StkNivel1 = StkNivel1; f.StkNivel2 = StkNivel2; f.StkNivel3 = StkNivel3; f.StkNivel4 = StkNivel4;
                f.MuestraStock = MuestraStock;
                f.CfgUsaConsultaLIKE = usaLike_;
                // The grid sorts by its own column only when the statement has no ORDER BY; InStr
                // gives 0 when the text is absent.
                f.OrdenarPorLwv = rt::InStr(sentencia, QStringLiteral("ORDER BY")) == 0;
                f.FiltroInicial = Clave;
                f.CampoBusqueda = CampoBusqueda;
            },
            [&] { if (gConnString.isEmpty()) gConnString = Acceso().ConnString(); },
            [&] {
                f.SQL = sentencia;
                f.gConnString = gConnString;
                f.CampoDevuelto = CampoDevuelto;
                f.CheckBoxes = Checks;
                f.UsaCantidades = UsaCantidades;
                f.ValoresDefault = ValoresDefault;
                // The results are cleared before the dialog loads, so a cancel cannot hand back
                // the previous lookup's rows.
                Valores.reset();
                Cantidades.reset();
                f.CmpsDevueltos = CmpsDevueltosArg;
            },
            [&] { f.Form_Load(); },
        });
        // The results are read after the modal dialog closes and are then cleared on the form,
        // before Form_Unload saves the column widths and empties the model.
        dlg::MostrarModal(f);
        Checks = false;
        Valores = f.Valores;
        Cantidades = f.Cantidades;
        ValorDevuelto = f.ValorDevuelto;
        f.CampoDevuelto.clear();
        f.Valores.reset();
        f.Cantidades.reset();
        rt::Ignorar([&] { f.Form_Unload(); });
        dialogo_ = nullptr;
    }
    CampoDevuelto.clear();
    // The caller's list of returned fields is consumed by this lookup and comes back without a
    // value.
    CmpsDevueltosArg.reset();
}

namespace {

// Runs a list dialog over fixed texts; `prepara` fills it.
template <typename F>
void conDialogo(Lib_FrmCons3*& actual, const QString& titulo, F&& trabajo) {
    // The form is loaded first; SQL is cleared afterwards, so F5 does nothing in these pickers,
    // since BusquedaF5 returns on an empty statement.
    auto forma = std::make_unique<Lib_FrmCons3>();
    actual = forma.get();
    forma->Form_Load();
    forma->setWindowTitle(titulo);
    forma->CmdNueva()->setVisible(false);
    forma->OrdenarPorLwv = true;
    forma->SQL.clear();
    forma->gConnString.clear();
    // The title is also the heading CargaTextos gives the single column, so Aceptar returns the
    // text of the chosen line.
    forma->CampoDevuelto = titulo;
    trabajo(*forma);
    actual = nullptr;
}

QString decodifica(const QByteArray& linea) {
    // Each line is tried as UTF-8 first; any invalid sequence makes the whole line fall back to
    // Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(linea);
    if (!utf8.hasError()) return s;
    return w1252::Decodifica(linea);
}

}  // namespace

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QString&) {
    if (!QFile::exists(QueArchivo)) {
        dlg::MsgBox(QStringLiteral("No existe el archivo ") + QueArchivo + QStringLiteral(" que desea consultar consulta "), dlg::vbOKOnly);
        return QString();
    }
    QString resultado;
    conDialogo(dialogo_, Titulo, [&](Lib_FrmCons3& f) {
        QStringList lineas;
        int largo = Titulo.size();
        QFile archivo(QueArchivo);
        if (archivo.open(QIODevice::ReadOnly)) {
            while (!archivo.atEnd()) {
                // readLine keeps the line end, and the loop below cuts every trailing CR and LF,
                // so both CR LF and LF files give clean lines.
                QByteArray b = archivo.readLine();
                while (b.endsWith('\n') || b.endsWith('\r')) b.chop(1);
                const QString l = decodifica(b);
                lineas << l;
                // The dialog width follows the longest line or the title, counted in characters.
                largo = std::max<int>(largo, l.size());
            }
        }
        f.CargaTextos(Titulo, lineas, false);
        f.AnchoPorTexto(largo);
        dlg::MostrarModal(f);
        resultado = f.ValorDevuelto;
        rt::Ignorar([&] { f.Form_Unload(); });
    });
    return resultado;
}

QString Lib_ClsCons3::CheckOpciones(const QString& Titulo, const QStringList&, const QStringList& Opc) {
    conDialogo(dialogo_, Titulo, [&](Lib_FrmCons3& f) {
        QStringList textos;
        QVector<bool> marcas;
        int largo = Titulo.size();
        for (const QString& o : Opc) {
            // The first character is a flag and is dropped from the shown text: "1Rojo" shows Rojo
            // checked, and "0Azul" shows Azul unchecked.
            textos << o.mid(1);
            marcas << o.startsWith(QLatin1Char('1'));
            largo = std::max<int>(largo, o.size());
        }
        f.CargaTextos(Titulo, textos, true, marcas);
        f.AnchoPorTexto(largo);
        dlg::MostrarModal(f);
        // With check boxes, CmdAceptar_Click collects the checked texts into Valores; a cancel
        // leaves Valores without a value.
        Valores = f.Valores;
        rt::Ignorar([&] { f.Form_Unload(); });
    });
    return QString();
}

QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const QStringList& Opc) {
    QString r;
    conDialogo(dialogo_, Titulo, [&](Lib_FrmCons3& f) {
        int largo = Titulo.size();
        for (const QString& o : Opc) largo = std::max<int>(largo, o.size());
        f.CargaTextos(Titulo, Opc, false);
        f.AnchoPorTexto(largo);
        dlg::MostrarModal(f);
        r = f.ValorDevuelto;
        rt::Ignorar([&] { f.Form_Unload(); });
    });
    return r;
}

}  // namespace lookup
