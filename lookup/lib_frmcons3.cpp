/*
 * Shows one lookup as a modal list dialog. Form_Load runs the statement in SQL through the data
 * access, creates one search box per column in the bar above the grid, fills ModeloConsulta with
 * the rows and their check and colour state, and restores the saved column widths. The grid sees
 * the model through a proxy used only for sorting, so grid rows must be mapped to model rows
 * before cells are read. Typing in a box selects the first row whose cell starts with that text,
 * and F5 narrows the statement with a LIKE condition and reloads. CmdAceptar_Click leaves
 * ValorDevuelto or Valores for the controller, reject clears them, and Form_Unload saves the
 * widths.
 */
#include "lookup/lib_frmcons3.h"
#include "data/servicios.h"

#include "lookup/acceso_consultas.h"
#include "lookup/anchos_columnas.h"
#include "lookup/modelo_consulta.h"
#include "platform/dialogs.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QApplication>
#include <QRegularExpression>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

using data::Ajustes;

namespace lookup {

namespace {

// Sizes are kept in twips, as in the stored width file, at 15 twips per pixel, so a 1815-twip box
// is 121 pixels wide.
constexpr int kTwipsPorPixel = 15;

int anchoPantallaTwips() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen, a width of 1024 pixels (15360 twips) is assumed.
    return (s ? s->geometry().width() : 1024) * kTwipsPorPixel;
}

// The leading number of a quantity cell, read with the regional settings it
// was written with (2,50 is two and a half).
double leeCantidad(const QString& texto) {
    const QChar dec = rt::ConfiguracionRegional().separadorDecimal;
    const QString t = rt::Trim(texto);
    QString num;
    bool hayDec = false;
    // A sign is accepted only before any digit and only one decimal separator, which becomes a
    // point; reading stops at the first other character. With a comma separator, "2,50 u" gives
    // 2.5, and text with no digits gives 0.
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) num += c;
        else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && num.isEmpty()) num += c;
        else if (c == dec && !hayDec) { num += QLatin1Char('.'); hayDec = true; }
        else break;
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

// The format always gives two decimal places, so 3 shows as 3.00.
QString formatoCantidad(double v) { return rt::Format(QVariant(v), QStringLiteral("########0.00")); }

// A colour setting (VB colour number, blue in the high byte) as a colour.
std::optional<QColor> colorDe(const QVariant& v) {
    if (!v.isValid() || rt::IsNull(v)) return std::nullopt;
    if (rt::Trim(rt::CStr(v)).isEmpty()) return std::nullopt;
    long long n = 0;
    const QString t = rt::Trim(v.toString());
    // The hex form may carry a trailing &: "&HFF&" is 255, which comes out as red.
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        bool ok = false;
        QString h = t.mid(2);
        if (h.endsWith(QLatin1Char('&'))) h.chop(1);
        n = h.toLongLong(&ok, 16);
        if (!ok) return std::nullopt;
    } else {
        // Any other text goes through CLng, and a failure gives no colour rather than black.
        bool fallo = !rt::Ignorar([&] { n = rt::CLng(v); });
        if (fallo) return std::nullopt;
    }
    const auto u = static_cast<quint32>(n);
    // The low byte is red, the next green and the next blue: 0x00FF8040 gives red 0x40, green 0x80
    // and blue 0xFF.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

// A cell's display text: Null as empty, numbers and dates with the regional
// settings, trimmed (the library's code form without a width).
QString textoDeValor(const QVariant& v) {
    // Strings are only trimmed; any other type goes through FormatoCodigo, and a failure there
    // gives an empty cell.
    static const UtilGeneral util;
    if (v.metaType().id() == QMetaType::QString) return rt::Trim(v.toString());
    QString s;
    rt::Ignorar([&] { s = util.FormatoCodigo(v); });
    return s;
}

// Items of the default-values text: separated by "|" or ",".
bool estaEnDefecto(const QStringList& items, const QString& valor) {
    // An empty value never matches, so rows whose returned field is blank start unchecked.
    if (valor.isEmpty()) return false;
    for (const QString& it : items)
        if (rt::IgualTexto(rt::Trim(it), valor)) return true;
    return false;
}

}  // namespace

// conectaEventos must run last, because it needs every button, the grid and box 0 to exist.
Lib_FrmCons3::Lib_FrmCons3(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(QStringLiteral("Consulta..."));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setSizeGripEnabled(true);
    // The initial size is 7260 by 5115 twips, which is 484 by 341 pixels.
    resize(7260 / kTwipsPorPixel, 5115 / kTwipsPorPixel);

    QFont chica(QStringLiteral("Calibri"));
    chica.setPointSizeF(8.25);

    cmdNuevo_ = new QPushButton(QStringLiteral("N&uevo"), this);
    cmdNuevo_->setObjectName(QStringLiteral("CmdNuevo"));
    cmdNuevo_->setFont(chica);
    cmdNuevo_->setAutoDefault(false);
    label1_ = new QLabel(QStringLiteral("CONSULTA"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignCenter);
    label1_->setFont(chica);
    label1_->setAutoFillBackground(true);
    label1_->setStyleSheet(QStringLiteral("background-color: #FFC080;"));
    cmdTodos_ = new QPushButton(QStringLiteral("&Marcar"), this);
    cmdTodos_->setObjectName(QStringLiteral("CmdTodos"));
    cmdTodos_->setFont(chica);
    cmdTodos_->setAutoDefault(false);

    creaGrilla();
    QWidget* frame1 = creaPie();

    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(0);
    arriba->addWidget(cmdNuevo_);
    arriba->addWidget(label1_, 1);
    arriba->addWidget(cmdTodos_);
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(2, 2, 2, 2);
    todo->setSpacing(2);
    todo->addLayout(arriba);
    // The grid area takes all extra height, while the button rows keep their size.
    todo->addWidget(picFields_, 1);
    todo->addWidget(frame1);

    // Box 0 exists from construction on and the list only ever grows, so cuadros_[0] is usable
    // before any load.
    creaCuadro(0);
    conectaEventos();
}

// The search bar over the list of rows (picFields).
void Lib_FrmCons3::creaGrilla() {
    picFields_ = new QWidget(this);
    picFields_->setObjectName(QStringLiteral("picFields"));
    barra_ = new QWidget(picFields_);
    barra_->setObjectName(QStringLiteral("barraBusqueda"));
    // The bar is one box high (315 twips, 21 pixels) plus 4 pixels of margin.
    barra_->setFixedHeight(315 / kTwipsPorPixel + 4);

    modelo_ = new lookup::ModeloConsulta(this);
    proxy_ = new lookup::ProxyConsulta(this);
    // With dynamic sorting off, the proxy re-sorts only when sort() is called, so editing a
    // quantity cell does not move the row under the cursor.
    proxy_->setDynamicSortFilter(false);
    proxy_->setSourceModel(modelo_);
    grilla_ = new QTableView(picFields_);
    grilla_->setObjectName(QStringLiteral("ListView1"));
    grilla_->setModel(proxy_);
    grilla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grilla_->setSelectionMode(QAbstractItemView::SingleSelection);
    grilla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grilla_->setWordWrap(false);
    grilla_->setShowGrid(true);
    grilla_->verticalHeader()->hide();
    grilla_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grilla_->horizontalHeader()->setSectionsClickable(true);
    grilla_->horizontalHeader()->setSortIndicatorShown(false);
    grilla_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QFont negrita = grilla_->font();
    negrita.setBold(true);
    negrita.setPointSize(10);
    grilla_->setFont(negrita);
    // The row height follows the bold 10-point font plus 4 pixels.
    grilla_->verticalHeader()->setDefaultSectionSize(QFontMetrics(negrita).height() + 4);

    auto* capa = new QVBoxLayout(picFields_);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(barra_);
    capa->addWidget(grilla_, 1);
}

// The Accept, Cancel and New search buttons (Frame1).
QWidget* Lib_FrmCons3::creaPie() {
    auto* frame1 = new QWidget(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    cmdAceptar_ = new QPushButton(QStringLiteral("&Aceptar"), frame1);
    cmdAceptar_->setObjectName(QStringLiteral("CmdAceptar"));
    cmdAceptar_->setDefault(true);
    cmdCancelar_ = new QPushButton(QStringLiteral("&Cancelar"), frame1);
    cmdCancelar_->setObjectName(QStringLiteral("CmdCancelar"));
    cmdCancelar_->setAutoDefault(false);
    cmdNueva_ = new QPushButton(QStringLiteral("&Nueva Busqueda"), frame1);
    cmdNueva_->setObjectName(QStringLiteral("CmdNueva"));
    cmdNueva_->setAutoDefault(false);
    // Each footer button is at least 1695 twips (113 pixels) wide.
    for (auto* b : {cmdAceptar_, cmdCancelar_, cmdNueva_}) b->setMinimumWidth(1695 / kTwipsPorPixel);
    auto* pie = new QHBoxLayout(frame1);
    pie->setContentsMargins(6, 0, 6, 0);
    pie->addWidget(cmdAceptar_);
    pie->addStretch(1);
    pie->addWidget(cmdCancelar_);
    pie->addStretch(1);
    pie->addWidget(cmdNueva_);
    return frame1;
}

void Lib_FrmCons3::conectaEventos() {
    connect(cmdAceptar_, &QPushButton::clicked, this, &Lib_FrmCons3::CmdAceptar_Click);
    connect(cmdCancelar_, &QPushButton::clicked, this, &Lib_FrmCons3::CmdCancelar_Click);
    connect(cmdNueva_, &QPushButton::clicked, this, &Lib_FrmCons3::CmdNueva_Click);
    connect(cmdNuevo_, &QPushButton::clicked, this, &Lib_FrmCons3::CmdNuevo_Click);
    connect(cmdTodos_, &QPushButton::clicked, this, &Lib_FrmCons3::CmdTodos_Click);
    connect(grilla_, &QTableView::doubleClicked, this, [this] { CmdAceptar_Click(); });
    connect(grilla_->horizontalHeader(), &QHeaderView::sectionClicked, this, &Lib_FrmCons3::OrdenaPorColumna);
    // The search boxes sit over their columns, so they must be moved whenever a column is resized
    // or the grid scrolls sideways.
    connect(grilla_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { ubicaCuadros(); });
    connect(grilla_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ubicaCuadros(); });

    // The filter catches keys on the grid, the buttons and every box (creaCuadro installs it on
    // the boxes), so F12 and typing-to-search work wherever the focus is.
    grilla_->installEventFilter(this);
    for (auto* w : {static_cast<QWidget*>(cmdNuevo_), static_cast<QWidget*>(cmdTodos_), static_cast<QWidget*>(cmdAceptar_),
                    static_cast<QWidget*>(cmdCancelar_), static_cast<QWidget*>(cmdNueva_)})
        w->installEventFilter(this);
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

// An index out of range gives null rather than failing.
QLineEdit* Lib_FrmCons3::CmbSearch(int k) const { return k >= 0 && k < cuadros_.size() ? cuadros_[k] : nullptr; }

QLineEdit* Lib_FrmCons3::creaCuadro(int k) {
    // The list grows up to index k and never shrinks; boxes beyond the current columns are hidden,
    // not deleted.
    while (cuadros_.size() <= k) {
        const int i = cuadros_.size();
        auto* c = new QLineEdit(barra_);
        c->setObjectName(QStringLiteral("CmbSearch%1").arg(i));
        c->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
        c->setGeometry(0, 0, 1815 / kTwipsPorPixel, 315 / kTwipsPorPixel);
        c->installEventFilter(this);
        // Each box searches its own column as its text changes; i is captured by value, so it
        // stays that box's index.
        connect(c, &QLineEdit::textChanged, this, [this, i] { busquedaIncremental(i); });
        cuadros_.push_back(c);
        // Tab moves from box to box, left to right.
        if (i > 0) setTabOrder(cuadros_[i - 1], c);
    }
    return cuadros_[k];
}

// ---- loading ----------------------------------------------------------------

void Lib_FrmCons3::Form_Load() {
    cargando_ = true;
    // Load errors go to the data access's error handling; a false result from h ends the load.
    rt::Manejador h([](const rt::ErrorEjecucion& e) { return Acceso().TratamientoErrores(e, QStringLiteral("FORM_LOAD")); });
    // esArticulos_ switches on stock colouring and the F12 out-of-stock report.
    esArticulos_ = rt::InStr(SQL, QStringLiteral("articulos")) > 0;
    Valores = QStringList();
    Cantidades = QStringList();
    modelo_->Vaciar(CheckBoxes);
    if (rt::Trim(SQL).isEmpty()) {
        cargando_ = false;
        return;
    }
    // The trailing space gives the table name an end even when it is the statement's last word.
    // For "select * from clientes ", p is 10 and q is 23, so 9 characters from position 14 are
    // taken, which trim to clientes.
    SQL += QLatin1Char(' ');
    {
        const int p = rt::InStr(SQL, QStringLiteral("from"));
        const int q = rt::InStr(SQL, QStringLiteral(" "), p + 5);
        const int largo = q - (p + 4);
        tablaConsulta_ = largo > 0 ? rt::Trim(rt::Mid(SQL, p + 4, largo)) : QString();
    }
    // sqlOriginal_ keeps the first statement loaded, which Nueva Busqueda restores, while sqlBase_
    // follows every reload.
    if (sqlOriginal_.isEmpty()) sqlOriginal_ = SQL;
    sqlBase_ = SQL;

    std::unique_ptr<lookup::CursorConsulta> rs;
    if (!h([&] { rs = Acceso().Abrir(SQL); })) {
        cargando_ = false;
        return;
    }
    if (rs) {
        // Columns come before rows, and leer keeps the widths that encolumnar set while it reloads
        // the model.
        encolumnar(*rs);
        leer(*rs);
    }
    // With OrdenarPorLwv set and no column chosen yet, the first column is sorted ascending; a
    // column chosen by a header click is kept across reloads.
    if (OrdenarPorLwv) {
        if (columnaOrden_ < 0) { columnaOrden_ = 0; orden_ = Qt::AscendingOrder; }
    }
    if (columnaOrden_ >= 0 && columnaOrden_ < modelo_->Columnas()) proxy_->sort(columnaOrden_, orden_);
    else proxy_->sort(-1);
    SeleccionaFila(0);  // as the list control does: the first row starts selected
    if (!rt::Trim(FiltroInicial).isEmpty()) {
        // When the box already holds the filter, setText would emit no change, so the search is
        // run by hand.
        if (cuadros_[0]->text() == FiltroInicial) busquedaIncremental(0);
        else cuadros_[0]->setText(FiltroInicial);
    }
    rs.reset();
    // The saved widths are applied after the rows, over the widths derived from field sizes, and
    // CalcularAncho then sizes the window to the result.
    leerAnchoColumnas();
    CalcularAncho();
    cargando_ = false;
}

void Lib_FrmCons3::encolumnar(lookup::CursorConsulta& rs) {
    const auto& campos = rs.Campos();
    const bool articulo = rt::InStr(SQL, QStringLiteral("V_MA_ARTICULOS")) > 0 || rt::InStr(SQL, QStringLiteral("STK_MA_ARTICULOS")) > 0;
    QStringList titulos;
    QVector<int> anchos;
    for (int i = 0; i < campos.size(); ++i) {
        const auto& c = campos[i];
        int w = c.tamano;
        // Fields of these two types get 12 characters, whatever size is reported.
        if (c.tipo == 6 || c.tipo == 131) w = 12;
        if (w <= 0) w = 20;  // size not reported by the provider
        QLineEdit* cuadro = creaCuadro(i);
        cuadro->setProperty("DataField", c.nombre);
        cuadro->setVisible(true);
        // Widths are counted in characters and capped at 60, then turned into pixels as that many
        // X characters in the dialog font.
        if (w >= 60) w = 60;
        QString titulo = c.nombre;
        if (articulo) {
            for (int n = 1; n <= 8; ++n)
                if (rt::IgualTexto(c.nombre, QStringLiteral("PRECIO%1").arg(n))) titulo = servicios::De<Ajustes>().Cfg(QStringLiteral("NOM_PCLASE%1").arg(n));
        } else if (rt::IgualTexto(ValoresDefault, QStringLiteral("@10"))) {
            // Outside article lookups, a ValoresDefault of "@10" widens every column by 10
            // characters after the cap, so a column can reach 70.
            w += 10;
        }
        titulos << titulo;
        anchos << fontMetrics().horizontalAdvance(QString(w, QLatin1Char('X')));
    }
    // Boxes left over from a wider earlier load are hidden; box 0 stays, so an empty result still
    // has a search box.
    for (int i = campos.size(); i < cuadros_.size(); ++i) if (i > 0) cuadros_[i]->setVisible(false);
    // Only the headings are loaded here; leer loads the rows.
    modelo_->Cargar(titulos, {}, {}, {}, CheckBoxes);
    for (int i = 0; i < anchos.size(); ++i) grilla_->horizontalHeader()->resizeSection(i, anchos[i]);
}

void Lib_FrmCons3::leer(lookup::CursorConsulta& rs) {
    const auto& campos = rs.Campos();
    const int n = campos.size();
    if (n == 0) return;
    rt::Manejador h([](const rt::ErrorEjecucion& e) { return Acceso().TratamientoErrores(e, QStringLiteral("FORM_LOAD")); });
    auto indice = [&](const QString& nombre) {
        for (int i = 0; i < n; ++i) if (rt::IgualTexto(campos[i].nombre, nombre)) return i;
        return -1;
    };
    const int iPunto = indice(QStringLiteral("PUNTOPEDIDO"));
    const int iStock = indice(QStringLiteral("Stock"));
    // This is the column whose value is matched against the default list; it is -1 when
    // CampoDevuelto is blank or names no column.
    const int iDevuelto = rt::Trim(CampoDevuelto).isEmpty() ? -1 : indice(rt::Trim(CampoDevuelto));
    QStringList defecto;
    // Defaults apply only with check boxes: "A|B,C" gives the items A, B and C.
    if (CheckBoxes && !rt::Trim(ValoresDefault).isEmpty())
        for (const QString& it : ValoresDefault.split(QRegularExpression(QStringLiteral("[|,]")), Qt::SkipEmptyParts)) defecto << rt::Trim(it);
    // Colouring also needs more than one column.
    const bool colorea = rt::IgualTexto(MuestraStock, QStringLiteral("SI")) && esArticulos_ && n > 1;
    std::optional<QColor> niveles[4] = {colorDe(StkNivel1), colorDe(StkNivel2), colorDe(StkNivel3), colorDe(StkNivel4)};

    std::vector<QString> celdas;
    std::vector<char> marcas;
    std::vector<std::optional<QColor>> estilos;
    const int estimadas = rs.FilasEstimadas();
    // The provider's row count sizes the buffers, and an unknown count reserves 1024 rows.
    const std::size_t reserva = estimadas > 0 ? std::size_t(estimadas) : 1024;
    celdas.reserve(reserva * n);
    marcas.reserve(reserva);
    estilos.reserve(reserva);
    double p = 0, s = 0;
    // Null or blank counts as 0; a text that is no number goes to the operator.
    auto monto = [](const QVariant& v) -> double {
        if (!v.isValid() || rt::IsNull(v)) return 0;
        if (v.metaType().id() == QMetaType::QString && rt::Trim(v.toString()).isEmpty()) return 0;
        return rt::Round(rt::CDbl(v), 4);
    };
    bool salir = false;
    // salir stops the loop after a failed conversion; the rows read so far are still loaded.
    for (; !rs.Fin() && !salir; rs.Siguiente()) {
        std::optional<QColor> estilo;
        if (esArticulos_ && iPunto >= 0 && iStock >= 0) {
            // After "continue" the previous row's value stands in.
            if (!h([&] { p = monto(rs.Valor(iPunto)); }) || !h([&] { s = monto(rs.Valor(iStock)); })) { salir = true; break; }
            // The level comes from reorder point p and stock s. With p 0 and some stock it is 0,
            // with stock above p it is 1, with stock below p it is 2, and anything else (both 0,
            // or stock equal to p) is 3. For example, p 10 and s 4 give level 2, which uses
            // StkNivel3's colour.
            int nivel;
            if (p == 0 && s > 0) nivel = 0;
            else if (p > 0 && s > p) nivel = 1;
            else if (p > 0 && s < p) nivel = 2;
            else nivel = 3;
            if (colorea) estilo = niveles[nivel];
        }
        const QVariant v0 = rs.Valor(0);
        // Column 0 is handled on its own, so a Null shows empty without passing through
        // FormatoCodigo.
        celdas.push_back(rt::IsNull(v0) ? QString() : textoDeValor(v0));
        bool marcada = false;
        if (!defecto.isEmpty() && iDevuelto >= 0) marcada = estaEnDefecto(defecto, textoDeValor(rs.Valor(iDevuelto)));
        // Cells are stored row by row, n to a row, in one flat vector.
        for (int i = 1; i < n; ++i) celdas.push_back(textoDeValor(rs.Valor(i)));
        marcas.push_back(marcada ? 1 : 0);
        estilos.push_back(estilo);
    }
    // The column widths are saved around Cargar and put back, keeping those that encolumnar set.
    const QStringList titulos = modelo_->Titulos();
    QVector<int> anchos;
    for (int i = 0; i < titulos.size(); ++i) anchos << grilla_->horizontalHeader()->sectionSize(i);
    modelo_->Cargar(titulos, std::move(celdas), std::move(marcas), std::move(estilos), CheckBoxes);
    for (int i = 0; i < anchos.size(); ++i) grilla_->horizontalHeader()->resizeSection(i, anchos[i]);
}

// The width file sits in the program folder; its line format is described with
// AplicaAnchosGuardados.
QString Lib_FrmCons3::RutaAnchos() { return Acceso().CarpetaPrograma() + QStringLiteral("CONSULTASLEN.QRK"); }

void Lib_FrmCons3::leerAnchoColumnas() {
    const QString ruta = RutaAnchos();
    if (!QFile::exists(ruta)) return;
    // Stk_ma_articulos lookups share the widths of VT_MA_ARTICULOS; tablaConsulta_ itself is
    // renamed, so saving and the Nuevo button also use that name.
    if (rt::IgualTexto(tablaConsulta_, QStringLiteral("Stk_ma_articulos"))) tablaConsulta_ = QStringLiteral("VT_MA_ARTICULOS");
    // The current widths serve as the base, so columns with no saved width keep theirs; twips are
    // turned back into pixels, with a minimum of 1.
    QVector<double> anchos = AnchosColumnas();
    lookup::AplicaAnchosGuardados(ruta, tablaConsulta_, anchos);
    for (int i = 0; i < anchos.size(); ++i)
        grilla_->horizontalHeader()->resizeSection(i, std::max(1, int(std::lround(anchos[i] / kTwipsPorPixel))));
}

void Lib_FrmCons3::grabarAnchoColumnas() {
    // With GrabarCfg off, widths the operator changed are not saved.
    if (!GrabarCfg) return;
    lookup::GrabaAnchosColumnas(RutaAnchos(), tablaConsulta_, AnchosColumnas());
}

QVector<double> Lib_FrmCons3::AnchosColumnas() const {
    QVector<double> r;
    for (int i = 0; i < modelo_->Columnas(); ++i) r << double(grilla_->horizontalHeader()->sectionSize(i) * kTwipsPorPixel);
    return r;
}

void Lib_FrmCons3::CalcularAncho() {
    int total = 0;
    for (int i = 0; i < modelo_->Columnas(); ++i) total += grilla_->horizontalHeader()->sectionSize(i) * kTwipsPorPixel;
    ubicaCuadros();
    const int grillaTw = total + 360;
    const int pantalla = anchoPantallaTwips();
    // The form is the columns plus 360 twips of grid margin and 280 more, unless that comes within
    // 360 of the screen width, in which case it is the screen less 480. Columns of 6000 twips on a
    // 15360-twip screen give 6640 twips, or 442 pixels.
    anchoFormaTwips_ = (grillaTw + 360 < pantalla) ? grillaTw + 280 : pantalla - 480;
    // The form is never made narrower than its layout needs.
    resize(std::max(anchoFormaTwips_ / kTwipsPorPixel, minimumSizeHint().width()), height());
}

void Lib_FrmCons3::AnchoPorTexto(int caracteres) {
    // The width is 120 twips (8 pixels) per character, capped at the screen: 40 characters give
    // 4800 twips, or 320 pixels.
    const int tw = caracteres * 120;
    const int pantalla = anchoPantallaTwips();
    anchoFormaTwips_ = tw < pantalla ? tw : pantalla;
    resize(anchoFormaTwips_ / kTwipsPorPixel, height());
}

void Lib_FrmCons3::ubicaCuadros() {
    QHeaderView* cab = grilla_->horizontalHeader();
    // x0 is where the grid's visible area starts inside picFields, so the boxes line up with their
    // columns even when the grid is scrolled.
    const int x0 = grilla_->viewport()->mapTo(picFields_, QPoint(0, 0)).x();
    for (int i = 0; i < cuadros_.size(); ++i) {
        if (i >= modelo_->Columnas()) {
            // With no columns, box 0 stays visible, so there is still a place to type.
            if (modelo_->Columnas() == 0 && i == 0) continue;
            cuadros_[i]->setVisible(false);
            continue;
        }
        const int izq = x0 + cab->sectionViewportPosition(i);
        // Each box is its column's width less 3 pixels (50 twips), with a minimum of 8 pixels.
        const int ancho = std::max(8, cab->sectionSize(i) - 50 / kTwipsPorPixel);
        cuadros_[i]->setGeometry(izq, 2, ancho, barra_->height() - 4);
    }
}

void Lib_FrmCons3::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (CmbSearch(0)) CmbSearch(0)->setFocus();  // the operator can type at once
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    ubicaCuadros();
}

void Lib_FrmCons3::Form_Unload() {
    UsarUDBC = false;
    // A failure while saving the widths is shown and ends the unload, so the model keeps its rows.
    try {
        grabarAnchoColumnas();
    } catch (...) {
        const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral("Aviso al Operador"));
        return;
    }
    modelo_->Vaciar(CheckBoxes);
}

void Lib_FrmCons3::CargaTextos(const QString& titulo, const QStringList& textos, bool conMarcas, const QVector<bool>& marcas) {
    CheckBoxes = conMarcas;
    // Each text becomes one row of a single column; marks beyond the texts are ignored, and rows
    // without a mark start unchecked.
    std::vector<QString> celdas(textos.begin(), textos.end());
    std::vector<char> m(textos.size(), 0);
    for (int i = 0; i < textos.size() && i < marcas.size(); ++i) m[i] = marcas[i] ? 1 : 0;
    modelo_->Cargar(QStringList{titulo}, std::move(celdas), std::move(m), {}, conMarcas);
    creaCuadro(0)->setProperty("DataField", titulo);
    for (int i = 1; i < cuadros_.size(); ++i) cuadros_[i]->setVisible(false);
    // The single column fills the grid, at least 100 pixels wide, and stretches with the dialog.
    grilla_->horizontalHeader()->resizeSection(0, std::max(grilla_->viewport()->width(), 100));
    grilla_->horizontalHeader()->setStretchLastSection(true);
    // sort(-1) shows the texts in the order they were given.
    proxy_->sort(-1);
    ubicaCuadros();
}

// ---- search -------------------------------------------------------------------

int Lib_FrmCons3::filaModelo(int filaGrilla) const { return proxy_->mapToSource(proxy_->index(filaGrilla, 0)).row(); }

int Lib_FrmCons3::Busqueda(int clave, const QString& valor) const {
    // Here clave is the box index counted from 0, and anything below 0 means column 0. The result
    // is the 1-based grid row, or 0 when nothing matches: over the rows "Ana" and "Andrés", typing
    // "and" returns 2.
    const int col = clave <= 0 ? 0 : clave;
    if (col >= modelo_->Columnas()) return 0;
    const QString buscado = valor.trimmed();
    const int filas = proxy_->rowCount();
    for (int f = 0; f < filas; ++f) {
        const QString& celda = modelo_->Texto(filaModelo(f), col);
        // The cells are trimmed and compared ignoring letter case, in display (sorted) order, so
        // the first visible match wins.
        if (QStringView(celda).trimmed().startsWith(buscado, Qt::CaseInsensitive)) return f + 1;
    }
    return 0;
}

int Lib_FrmCons3::IndiceColumna(const QString& columna) const {
    const QStringList& t = modelo_->Titulos();
    // The result is 1-based, as textoCelda expects, and 0 when no heading matches.
    for (int i = 0; i < t.size(); ++i)
        if (rt::IgualTexto(rt::Trim(t[i]), rt::Trim(columna))) return i + 1;
    return 0;
}

void Lib_FrmCons3::busquedaIncremental(int k) {
    rt::Ignorar([&] {
        const int r = Busqueda(k, cuadros_[k]->text());
        // Errors are swallowed so typing never stops on a failed search; when nothing matches, the
        // selection stays where it was.
        if (r != 0) SeleccionaFila(r - 1);
    });
}

void Lib_FrmCons3::SeleccionaFila(int filaGrilla) {
    const QModelIndex i = proxy_->index(filaGrilla, 0);
    if (!i.isValid()) return;
    // The current index and the selection move together, so Enter and Aceptar act on the
    // highlighted row.
    grilla_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grilla_->scrollTo(i);
}

int Lib_FrmCons3::FilaSeleccionada() const {
    const auto sel = grilla_->selectionModel()->selectedRows();
    if (sel.isEmpty()) return -1;
    // The result is a model row, not a grid row, so cells are read straight from the model.
    return proxy_->mapToSource(sel.first()).row();
}

QString Lib_FrmCons3::textoCelda(int fila, int columna1) const {
    // columna1 is 1-based, as IndiceColumna returns it, so 0 (not found) gives an empty text.
    if (columna1 <= 0 || columna1 > modelo_->Columnas() || fila < 0) return QString();
    return modelo_->Texto(fila, columna1 - 1);
}

void Lib_FrmCons3::BusquedaF5(int k) {
    if (rt::Trim(SQL).isEmpty() || k < 0 || k >= cuadros_.size()) return;  // the pickers have no statement
    // A trailing ORDER BY or GROUP BY is split off so the new condition goes before it. GROUP BY
    // is checked second and overrides, so its tail keeps any ORDER BY that follows it. Each step's
    // errors are ignored on their own.
    rt::IgnorarCadaPaso({
        [&] { sqlCola_.clear(); },
        [&] {
            if (rt::InStr(SQL, QStringLiteral("order")) > 0) {
                const int p = rt::InStr(SQL, QStringLiteral("order by"));
                if (p > 0) { sqlCola_ = rt::Mid(SQL, p); sqlBase_ = rt::Left(SQL, p - 1); }
            }
        },
        [&] {
            const int p = rt::InStr(SQL, QStringLiteral("group by"));
            if (p > 0) { sqlCola_ = rt::Mid(SQL, p); sqlBase_ = rt::Left(SQL, p - 1); }
        },
    });
    QString prefijo;
    // Article views get the column qualified with the view name when the statement already
    // qualifies its columns that way.
    if (rt::InStr(sqlBase_, QStringLiteral("v_ma_articulos.")) > 0) prefijo = QStringLiteral("v_ma_articulos.");
    else if (rt::InStr(sqlBase_, QStringLiteral("stk_ma_articulos.")) > 0) prefijo = QStringLiteral("stk_ma_articulos.");
    const QString columna = prefijo + cuadros_[k]->property("DataField").toString();
    // The condition joins an existing WHERE with "and"; otherwise it starts one.
    const QString union_ = rt::InStr(SQL, QStringLiteral("where")) > 0 ? QStringLiteral("and") : QStringLiteral("where");
    QString patron;
    // In contains mode every space becomes a wildcard, so "tor neg" becomes %tor%neg%. Otherwise
    // it is a starts-with search with * as the operator's wildcard, so "tor*x" becomes tor%x%.
    if (CfgUsaConsultaLIKE) {
        patron = QLatin1Char('%') + QString(cuadros_[k]->text()).replace(QLatin1Char(' '), QLatin1Char('%')) + QLatin1Char('%');
    } else {
        const QString t = rt::Replace(cuadros_[k]->text(), QStringLiteral("*"), QStringLiteral("%"));
        {
            // Signals are blocked so that rewriting the box does not start an incremental search.
            const QSignalBlocker b(cuadros_[k]);
            cuadros_[k]->setText(t);
        }
        patron = t + QLatin1Char('%');
    }
    // The typed text reaches SQL only as a quoted literal.
    SQL = sqlBase_ + QLatin1Char(' ') + union_ + QLatin1Char(' ') + columna + QStringLiteral(" like ") + Acceso().Literal(patron) +
          QLatin1Char(' ') + sqlCola_;
    // This setText is not blocked, so it starts an incremental search on empty text, which selects
    // the first row before the reload.
    cuadros_[k]->setText(QString());
    // sqlBase_ takes the narrowed statement, so a second F5 narrows it further; Nueva Busqueda
    // goes back to sqlOriginal_.
    sqlBase_ = SQL;
    Form_Load();
}

void Lib_FrmCons3::OrdenaPorColumna(int columna) {
    rt::Ignorar([&] {
        // Each click flips the direction, even when a different column is clicked.
        orden_ = orden_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        columnaOrden_ = columna;
        proxy_->sort(columna, orden_);
        grilla_->horizontalHeader()->setSortIndicatorShown(true);
        grilla_->horizontalHeader()->setSortIndicator(columna, orden_);
    });
}

// ---- keys -------------------------------------------------------------------

void Lib_FrmCons3::keyPressEvent(QKeyEvent* e) {
    // F12 offers to report the selected article as out of stock.
    if (e->key() == Qt::Key_F12 && esArticulos_) {
        FaltanteStock();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Lib_FrmCons3::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F12) {
            if (esArticulos_) FaltanteStock();
            // F12 is consumed only in article lookups; elsewhere it goes on to its target.
            return esArticulos_;
        }
        if (o == grilla_) return teclaGrilla(k);
        const int i = cuadros_.indexOf(static_cast<QLineEdit*>(o));
        if (i >= 0) return teclaCuadro(i, k);
        return false;
    }
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        const int i = cuadros_.indexOf(static_cast<QLineEdit*>(o));
        if (i >= 0) {
            if (e->type() == QEvent::FocusIn) {
                // The focused box becomes the one that the grid's typing goes to, and it is
                // highlighted.
                indiceBusqueda_ = i;
                cuadros_[i]->setStyleSheet(QStringLiteral("background-color: #00FFFF;"));
            } else {
                cuadros_[i]->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

bool Lib_FrmCons3::teclaCuadro(int k, QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_F5:
            BusquedaF5(k);
            return true;
        // The paging keys move the focus to the grid so the operator can move between rows.
        case Qt::Key_Down: case Qt::Key_Up: case Qt::Key_PageDown: case Qt::Key_PageUp:
            grilla_->setFocus();
            return true;
        case Qt::Key_Return: case Qt::Key_Enter:
            CmdAceptar_Click();
            return true;
        case Qt::Key_Escape:
            reject();
            return true;
        default:
            return false;
    }
}

bool Lib_FrmCons3::teclaGrilla(QKeyEvent* e) {
    // Only Shift, Ctrl and Alt are counted when choosing the quantity mode.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (e->key() == Qt::Key_Space && CheckBoxes) {
        const int f = FilaSeleccionada();
        if (f >= 0) modelo_->Marca(f, !modelo_->Marcada(f));
        return true;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        CmdAceptar_Click();
        return true;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (e->key() == Qt::Key_Insert && UsaCantidades) {
        // Insert with Shift asks for a quantity (mode 0), plain Insert adds one (mode 1), and any
        // other combination gives mode 2, which cambiaCantidad ignores.
        cambiaCantidad(mods == Qt::ShiftModifier ? 0 : mods == Qt::NoModifier ? 1 : 2);
        return true;
    }
    // Delete subtracts one from the quantity.
    if (e->key() == Qt::Key_Delete && UsaCantidades && mods == Qt::NoModifier) {
        cambiaCantidad(-1);
        return true;
    }
    // Typing on the grid goes to the box that last had focus, or to box 0.
    QLineEdit* cuadro = CmbSearch(indiceBusqueda_) ? CmbSearch(indiceBusqueda_) : CmbSearch(0);
    if (e->key() == Qt::Key_Backspace) {
        // Erases the last typed character and goes back to typing.
        if (cuadro) {
            QString t = cuadro->text();
            t.chop(1);
            cuadro->setText(t);
            cuadro->setFocus();
        }
        return true;
    }
    const QString t = e->text();
    // A printable character without Ctrl or Alt is added to the box, which starts the incremental
    // search, and the focus moves there so typing can continue.
    if (!t.isEmpty() && t[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && cuadro) {
        cuadro->setText(cuadro->text() + t);
        cuadro->setFocus();
        return true;
    }
    return false;
}

int Lib_FrmCons3::columnaCantidad() const {
    const QStringList& t = modelo_->Titulos();
    // The search starts at column 1, so the first column is never the quantity column.
    for (int i = 1; i < t.size(); ++i)
        if (rt::IgualTexto(rt::Trim(t[i]), QStringLiteral("**Cantidad**"))) return i;
    return -1;
}

void Lib_FrmCons3::cambiaCantidad(int modo) {
    // Mode 2 does nothing.
    if (modo == 2) return;
    rt::Manejador h([](const rt::ErrorEjecucion& e) { return Acceso().TratamientoErrores(e, QStringLiteral("ListView1_KeyDown")); });
    int fila = -1, col = -1;
    if (!h([&] {
            fila = FilaSeleccionada();
            col = columnaCantidad();
            // With no selected row or no **Cantidad** column, an index error goes to the error
            // handler and nothing changes.
            if (fila < 0 || col < 0)
                throw rt::ErrorEjecucion(35600, QStringLiteral("Índice fuera de los límites"), QStringLiteral("ListView1_KeyDown"));
        }))
        return;
    const double actual = leeCantidad(modelo_->Texto(fila, col));
    if (modo == 0) {
        bool cancelado = false;
        const QString r = dlg::InputBox(QStringLiteral("Ingrese la Cantidad del Articulo..."), QStringLiteral("Carga de Datos"),
                                        modelo_->Texto(fila, col), false, &cancelado);
        // A cancel or unreadable input gives 0, and the row is checked in either case.
        const double v = cancelado ? 0 : leeCantidad(r);
        modelo_->FijaTexto(fila, col, v == 0 ? formatoCantidad(0) : formatoCantidad(v));
        modelo_->Marca(fila, true);
    } else if (modo == 1) {
        // One is added, so 2,50 becomes 3.50, and the row is checked.
        modelo_->FijaTexto(fila, col, formatoCantidad(actual + 1));
        modelo_->Marca(fila, true);
    } else {
        const double v = actual - 1;
        modelo_->FijaTexto(fila, col, formatoCantidad(v));
        // Subtracting to zero or below unchecks the row and shows 0.00: 1.00 becomes 0.00, and
        // 0.50 first becomes -0.50 and then 0.00.
        if (v <= 0) {
            modelo_->Marca(fila, false);
            modelo_->FijaTexto(fila, col, formatoCantidad(0));
        }
    }
}

// ---- buttons ------------------------------------------------------------------

void Lib_FrmCons3::CmdAceptar_Click() {
    rt::Manejador h([](const rt::ErrorEjecucion& e) { return Acceso().TratamientoErrores(e, QStringLiteral("CmdAceptar_Click")); });
    const bool sigue = h([&] {
        // With check boxes, every checked row in display order adds its CampoDevuelto cell to
        // Valores, using the first column when CampoDevuelto is empty; the selection is ignored.
        if (CheckBoxes) {
            if (CampoDevuelto.isEmpty() && modelo_->Columnas() > 0) CampoDevuelto = modelo_->Titulos().first();
            // Valores is created when a caller left it without a value; otherwise the texts are
            // appended to it.
            if (!Valores) Valores = QStringList();
            const int k = IndiceColumna(CampoDevuelto);
            for (int f = 0; f < proxy_->rowCount(); ++f) {
                const int fm = filaModelo(f);
                if (modelo_->Marcada(fm)) Valores->append(textoCelda(fm, k));
            }
            return;
        }
        const int fila = FilaSeleccionada();
        if (fila < 0) return;  // nothing selected: nothing collected
        QString ultimo;
        bool agregado = false;
        // Each requested field adds exactly one entry to Valores, so positions match the names; an
        // unknown first name adds an empty text.
        if (CmpsDevueltos) {
            if (!Valores) Valores = QStringList();
            for (const QString& nombre : *CmpsDevueltos) {
                const int k = IndiceColumna(nombre);
                if (k > 0) ultimo = textoCelda(fila, k);  // an unknown name repeats the value before it
                Valores->append(ultimo);
                agregado = true;
            }
        }
        const int k = rt::Trim(CampoDevuelto).isEmpty() ? 0 : IndiceColumna(CampoDevuelto);
        // Without a matching CampoDevuelto, the value is that of the last returned field, or empty
        // when no fields were returned.
        ValorDevuelto = k > 0 ? textoCelda(fila, k) : (agregado ? ultimo : QString());
    });
    // The dialog closes only when the collection ran without an error, and an empty selection
    // still closes it with empty results.
    if (sigue) accept();
}

void Lib_FrmCons3::CmdCancelar_Click() { reject(); }

// Clearing the results is how the controller learns that nothing was chosen; Escape in the boxes
// and in the grid also ends up here.
void Lib_FrmCons3::reject() {
    ValorDevuelto.clear();
    CmpsDevueltos.reset();
    Valores.reset();
    QDialog::reject();
}

void Lib_FrmCons3::CmdNueva_Click() {
    rt::Ignorar([&] {
        // The first statement is restored, dropping every F5 narrowing, while the sort column and
        // direction are kept.
        SQL = sqlOriginal_;
        Form_Load();
        cuadros_[0]->setFocus();
    });
}

void Lib_FrmCons3::CmdTodos_Click() { modelo_->InvierteMarcas(); }

void Lib_FrmCons3::CmdNuevo_Click() {
    rt::Ignorar([&] {
        const QString t = rt::Trim(tablaConsulta_);
        auto es = [&](const char* n) { return rt::IgualTexto(t, QString::fromLatin1(n)); };
        // Tables without a program of their own open the general tables program, with the table
        // name as its parameter.
        QString programa = QStringLiteral("TablasGenerales");
        QString parametro = t;
        if (es("VT_CLIENTES")) { programa = QStringLiteral("ClientesProveedores"); parametro = QStringLiteral("1"); }
        else if (es("VT_PROVEEDORES")) { programa = QStringLiteral("ClientesProveedores"); parametro = QStringLiteral("0"); }
        else if (es("V_TA_Tecnicos")) { programa = QStringLiteral("Tecnicos"); parametro.clear(); }
        else if (es("V_TA_VENDEDORES")) { programa = QStringLiteral("Vendedores"); parametro.clear(); }
        else if (es("V_MA_ARTICULOS") || es("VT_MA_ARTICULOS")) { programa = QStringLiteral("Articulos"); parametro.clear(); }
        Acceso().MenuExes(QStringLiteral("SHELL:") + programa, parametro);
    });
}

void Lib_FrmCons3::FaltanteStock() {
    if (!esArticulos_) return;
    const int fila = FilaSeleccionada();
    if (fila < 0) return;  // nothing to report on an empty grid
    const QString id = textoCelda(fila, IndiceColumna(QStringLiteral("idarticulo")));
    const QString desc = textoCelda(fila, IndiceColumna(QStringLiteral("Descripcion")));
    const int r = dlg::MsgBox(QStringLiteral("Desea informar el articulo ") + rt::Trim(id) + QLatin1Char(' ') + rt::Trim(desc) +
                                  QStringLiteral("\r\ncomo un faltante de stock?"),
                              dlg::vbQuestion + dlg::vbYesNo, QStringLiteral("Atención!"));
    if (r != dlg::vbYes) return;
    // The id is reformatted by FormatoCodigo to a width of 25 before it is stored.
    const QString codigo = gUtilGeneral().FormatoCodigo(id, 25);
    auto& a = Acceso();
    // Every value enters the statement through Literal as a quoted literal, and the time is Now
    // formatted by rt::Format.
    const QString sql = QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora, IdArticulo, Descripcion, Usuario) VALUES (") +
                        a.Literal(rt::Format(QVariant(rt::Now()))) + QLatin1Char(',') + a.Literal(codigo) + QLatin1Char(',') +
                        a.Literal(rt::Trim(desc)) + QLatin1Char(',') + a.Literal(a.Usuario()) + QLatin1Char(')');
    QString error;
    bool ok = false;
    // A throwing Ejecutar leaves ok false and is reported the same way as a returned failure.
    rt::Ignorar([&] { ok = a.Ejecutar(sql, &error); });
    if (!ok)
        dlg::MsgBox(QStringLiteral("No se pudo informar el articulo ") + rt::Trim(id) +
                        QStringLiteral(" como faltante de stock.\r\n") + error +
                        QStringLiteral("\r\nIntente de nuevo; el error quedo anotado en ZQERR.LOG."),
                    dlg::vbCritical, QStringLiteral("Atención!"));
}

}  // namespace lookup
