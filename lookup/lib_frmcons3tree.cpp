/*
 * Shows the rows of a code-and-description statement as a tree in a modal dialog and returns what
 * the operator picked. MuestraDialogoArbol sets SQL, CampoDevuelto and CheckBoxes before
 * Form_Load, because loading reads them. Loading then builds a NodosArbol aside in arma and
 * installs it into the ModeloArbol in one step. Typing in the combo selects matching nodes, and F5
 * rewrites SQL with a description filter and reloads. Accepting turns the selected node, or the
 * checked nodes, into ValorDevuelto or Valores, with some values read from database tables. Cancel
 * and Escape clear those results.
 */
#include "lookup/lib_frmcons3tree.h"

#include "lookup/acceso_consultas.h"
#include "lookup/modelo_arbol.h"
#include "platform/dialogs.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <memory>

namespace lookup {

namespace {

// Layout sizes are given in twips and turned into pixels at 15 twips per pixel; integer division
// truncates, so px(5910) is 394.
constexpr int kTwipsPorPixel = 15;
int px(int twips) { return twips / kTwipsPorPixel; }

// A field value as the text of a key or a caption: Null as nothing.
QString texto(const QVariant& v) {
    // An invalid or Null value gives an empty string, so a Null code still yields the key "A".
    if (!v.isValid() || rt::IsNull(v)) return QString();
    QString s;
    // When rt::Ignorar reports false for the runtime conversion, the text comes from
    // QVariant::toString instead.
    if (!rt::Ignorar([&] { s = rt::CStr(v); })) s = v.toString();
    return s;
}

// A statement in which InStr finds v_ta_familias at a position above zero is loaded as the
// families tree.
bool esFamilias(const QString& sql) { return rt::InStr(sql, QStringLiteral("v_ta_familias")) > 0; }

// The first row of `tabla` whose `campo`, trimmed, equals the code (a text
// literal through the data layer's quoting); the value of that column, Null as "".
std::optional<QString> buscaEnTabla(const QString& tabla, const QString& campo, const QString& codigo) {
    auto& a = Acceso();
    // Both sides are trimmed. For tabla MA_POSICIONES, campo IDPOSICION and codigo " 12 ", the
    // statement ends WHERE LTRIM(RTRIM(IDPOSICION)) = followed by the data layer's literal for
    // "12".
    const QString sql = QStringLiteral("SELECT TOP 1  * FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(") + campo +
                        QStringLiteral(")) =") + a.Literal(rt::Trim(codigo));
    auto rs = a.Abrir(sql);
    // No cursor or no row gives nullopt, which the callers treat as not found: an empty
    // ValorDevuelto or nothing appended.
    if (!rs || rs->Fin()) return std::nullopt;
    const auto& campos = rs->Campos();
    // The column is matched by name through rt::IgualTexto; its value goes through NoNuloTexto.
    for (int i = 0; i < campos.size(); ++i)
        if (rt::IgualTexto(campos[i].nombre, campo)) return gUtilGeneral().NoNuloTexto(rs->Valor(i));
    // A row without the requested column raises ItemNoEncontrado to the caller's error handler.
    throw rt::ErrorEjecucion(rt::err::ItemNoEncontrado, QStringLiteral("No se encontró el elemento en la colección correspondiente al nombre o al ordinal solicitado."));
}

}  // namespace

// The column named relative is each family's parent: the highest IdFamilia below it whose trimmed
// code is shorter. For 01, 0101 and 010101 that gives Null, 01 and 0101. Because a parent's code
// is always smaller, ORDER BY IdFamilia brings each parent before its children, which AgregaBajo
// needs.
QString SentenciaFamilias() {
    return QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ") +
           QStringLiteral("(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  ") +
           QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia)))) ") +
           QStringLiteral(" ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia");
}

ResultadoArbol MuestraDialogoArbol(const PedidoArbol& pedido) {
    // The form is destroyed on return, so its results are copied into ResultadoArbol first.
    auto forma = std::make_unique<Lib_FrmCons3Tree>();
    Lib_FrmCons3Tree& f = *forma;
    f.SQL = pedido.SQL;
    f.CampoDevuelto = pedido.CampoDevuelto;
    f.CheckBoxes = pedido.CheckBoxes;
    f.Form_Load();
    dlg::MostrarModal(f);
    return ResultadoArbol{f.ValorDevuelto, f.Valores};
}

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
    setWindowTitle(QStringLiteral("Consulta..."));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setSizeGripEnabled(true);
    // With 15 twips per pixel this is 394 pixels wide and (4095+615)/15 + 4 = 318 pixels high.
    resize(px(5910), px(4095 + 615) + 4);

    // The controls keep their design places whatever the window's size.
    auto* picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    picFields->setGeometry(0, 0, px(5955), px(4185));
    cmbSearch_ = new QComboBox(picFields);
    cmbSearch_->setObjectName(QStringLiteral("CmbSearch"));
    cmbSearch_->setEditable(true);
    cmbSearch_->setInsertPolicy(QComboBox::NoInsert);
    cmbSearch_->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    cmbSearch_->setGeometry(0, 0, px(5895), px(315));
    // DataField names the column that BusquedaF5 filters on, and BusquedaF5 sets it again each
    // time.
    cmbSearch_->setProperty("DataField", QStringLiteral("Descripcion"));

    modelo_ = new lookup::ModeloArbol(this);
    treeV_ = new QTreeView(picFields);
    treeV_->setObjectName(QStringLiteral("TreeV"));
    treeV_->setModel(modelo_);
    treeV_->setHeaderHidden(true);
    treeV_->setRootIsDecorated(true);  // lines and plus/minus boxes down to the root
    treeV_->setUniformRowHeights(true);
    treeV_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeV_->setSelectionMode(QAbstractItemView::SingleSelection);
    treeV_->setGeometry(0, px(330), px(5895), px(3705));

    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(0, px(4095), px(6180), px(615));
    cmdAceptar_ = new QPushButton(QStringLiteral("&Aceptar"), frame);
    cmdAceptar_->setObjectName(QStringLiteral("CmdAceptar"));
    // Only Aceptar is the default button. The other two have autoDefault off, so the Return key
    // never presses them.
    cmdAceptar_->setDefault(true);
    cmdAceptar_->setGeometry(px(120), 0, px(1695), px(495));
    cmdCancelar_ = new QPushButton(QStringLiteral("&Cancelar"), frame);
    cmdCancelar_->setObjectName(QStringLiteral("CmdCancelar"));
    cmdCancelar_->setAutoDefault(false);
    cmdCancelar_->setGeometry(px(2040), 0, px(1695), px(495));
    cmdNueva_ = new QPushButton(QStringLiteral("&Nueva Busqueda"), frame);
    cmdNueva_->setObjectName(QStringLiteral("CmdNueva"));
    cmdNueva_->setAutoDefault(false);
    cmdNueva_->setGeometry(px(3915), 0, px(1695), px(495));

    setTabOrder(cmbSearch_, treeV_);
    setTabOrder(treeV_, cmdAceptar_);
    setTabOrder(cmdAceptar_, cmdCancelar_);
    setTabOrder(cmdCancelar_, cmdNueva_);

    connect(cmdAceptar_, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdAceptar_Click);
    connect(cmdCancelar_, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdCancelar_Click);
    connect(cmdNueva_, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdNueva_Click);
    // A double click accepts the dialog exactly as the Aceptar button does.
    connect(treeV_, &QTreeView::doubleClicked, this, [this] { CmdAceptar_Click(); });
    // Both typing and choosing an item from the list run the type-ahead.
    connect(cmbSearch_, &QComboBox::editTextChanged, this, [this] { CmbSearch_Change(); });
    connect(cmbSearch_, &QComboBox::activated, this, [this] { CmbSearch_Change(); });

    cmbSearch_->installEventFilter(this);
    // Key presses in an editable combo reach its line edit, so the filter is installed on both.
    if (cmbSearch_->lineEdit()) cmbSearch_->lineEdit()->installEventFilter(this);
    treeV_->installEventFilter(this);
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

// ---- loading ------------------------------------------------------------------

void Lib_FrmCons3Tree::Form_Load() {
    // Load errors are reported through TratamientoErrores under FORM_LOAD. Valores starts as an
    // empty list, so the check-box accept appends to a fresh list.
    rt::Manejador h([](const rt::ErrorEjecucion& e) { return Acceso().TratamientoErrores(e, QStringLiteral("FORM_LOAD")); });
    h.Todos({
        [&] { Valores = QStringList(); },
        [&] { modelo_->Vaciar(CheckBoxes); },
        [&] { armaSegunSentencia(); },
    });
}

void Lib_FrmCons3Tree::armaSegunSentencia() {
    // The statement text alone decides between parent columns from the database and parents by key
    // prefix.
    if (esFamilias(SQL)) ArmarTreeVFamilias();
    else ArmarTreeVAutomatico();
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() { arma(true); }
void Lib_FrmCons3Tree::ArmarTreeVAutomatico() { arma(false); }

void Lib_FrmCons3Tree::arma(bool familias) {
    // The name of the public entry point is used as the routine name in error reports.
    const QString rutina = familias ? QStringLiteral("ArmarTreeVFamilias") : QStringLiteral("ArmarTreeVAutomatico");
    rt::Manejador h([rutina](const rt::ErrorEjecucion& e) { return Acceso().TratamientoErrores(e, rutina); });
    lookup::NodosArbol nodos;
    // The nodes are built aside and shown at the end, also when the operator
    // leaves halfway: the tree built so far stays.
    auto instala = [&] {
        modelo_->Instalar(std::move(nodos), CheckBoxes);
        treeV_->expand(modelo_->IndiceDe(0));
    };
    // If the model cannot be emptied, nothing further is loaded.
    if (!h([&] { modelo_->Vaciar(CheckBoxes); })) return;
    // Families mode replaces the whole SQL text with the families statement, including any filter
    // F5 added before.
    if (familias) SQL = lookup::SentenciaFamilias();
    std::unique_ptr<lookup::CursorConsulta> rs;
    // A failed open, or no cursor, still installs the tree with only the root.
    if (!h([&] { rs = Acceso().Abrir(SQL); }) || !rs) return instala();
    // Reserva ignores an estimate of zero or less.
    nodos.Reserva(rs->FilasEstimadas());
    while (!rs->Fin()) {
        const bool sigue = h([&] {
            const QString codigo = texto(rs->Valor(0));
            // Every key is "A" plus the code, so the root "A" is a prefix of each one. Code "01"
            // with description "Ventas" gives key "A01" and caption "01 - Ventas".
            const QString clave = QLatin1Char('A') + codigo;
            const QString leyenda = codigo + QStringLiteral(" - ") + texto(rs->Valor(1));
            if (familias) {
                const QVariant relativo = rs->Valor(2);
                // A family whose relative is Null hangs under the root.
                const QString clavePadre = rt::IsNull(relativo) ? QStringLiteral("A") : QLatin1Char('A') + texto(relativo);
                nodos.AgregaBajo(clave, leyenda, clavePadre);
            } else {
                // With existing keys "A" and "A01", key "A0101" goes under "A01"; without "A01" it
                // would go under the root.
                nodos.AgregaPorPrefijo(clave, leyenda);
            }
        });
        // A row that fails to add, for example through a duplicate key or a missing parent, ends
        // the loading; the nodes added before it are still installed.
        if (!sigue) break;
        bool leido = false;
        if (!h([&] { rs->Siguiente(); leido = true; }) || !leido) break;  // a cursor that cannot move ends the rows
    }
    instala();
}

void Lib_FrmCons3Tree::Form_Unload() {
    try {
        // Any failure while emptying is shown to the operator instead of being raised, so
        // unloading carries on.
        modelo_->Vaciar(CheckBoxes);
    } catch (...) {
        const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral("Aviso al Operador"));
    }
}

// ---- nodes ----------------------------------------------------------------------

int Lib_FrmCons3Tree::NodoSeleccionado() const {
    const QModelIndex i = treeV_->currentIndex();
    // With no current index the result is -1, which CmdAceptar_Click reports as an error.
    return i.isValid() ? modelo_->NodoDe(i) : -1;
}

void Lib_FrmCons3Tree::SeleccionaNodo(int nodo) {
    const QModelIndex i = modelo_->IndiceDe(nodo);
    if (!i.isValid()) return;
    // Every ancestor is expanded so the selected node can be seen.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) treeV_->expand(p);
    treeV_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    treeV_->scrollTo(i);
}

// The code is looked up exactly as it was stored, untrimmed and with the same letter case.
int Lib_FrmCons3Tree::NodoDeCodigo(const QString& codigo) const { return modelo_->Nodos().Buscar(QLatin1Char('A') + codigo); }

// ---- search -----------------------------------------------------------------------

void Lib_FrmCons3Tree::CmbSearch_Change() {
    // Nodes are tried in insertion order, and the first match is selected.
    rt::Ignorar([&] {
        const QString t = cmbSearch_->currentText();
        const lookup::NodosArbol& nodos = modelo_->Nodos();
        const int cantidad = nodos.Cantidad();
        for (int n = 0; n < cantidad; ++n) {
            const QStringView leyenda(nodos[n].texto);
            const qsizetype guion = leyenda.indexOf(QLatin1Char('-'));
            const QStringView codigo = guion < 0 ? QStringView() : leyenda.left(guion).trimmed();
            const QStringView descripcion = guion < 0 ? leyenda.trimmed() : leyenda.mid(guion + 1).trimmed();
            // Caption "0101 - Caja" splits at the first hyphen into "0101" and "Caja", so typing
            // "ca" selects it. The root caption has no hyphen. Its code is therefore empty, and an
            // empty search text selects the root, because every string starts with "".
            if (codigo.startsWith(t, Qt::CaseInsensitive) || descripcion.startsWith(t, Qt::CaseInsensitive)) {
                SeleccionaNodo(n);
                return;
            }
        }
    });
}

void Lib_FrmCons3Tree::BusquedaF5() {
    QString columna, condicion;
    // rt::IgnorarCadaPaso runs each step in order. Later steps use whatever the earlier ones left
    // in columna, condicion, sqlBase_ and sqlCola_.
    rt::IgnorarCadaPaso({
        [&] { cmbSearch_->setProperty("DataField", QStringLiteral("Descripcion")); },
        [&] { sqlCola_.clear(); },
        [&] {
            // The tail from "order by" onward is kept apart, so the new condition goes before it.
            const int p = rt::InStr(SQL, QStringLiteral("order by"));
            if (p > 0) {
                sqlCola_ = rt::Mid(SQL, p);
                sqlBase_ = rt::Left(SQL, p - 1);
            } else {
                sqlBase_ = SQL;
            }
        },
        [&] {
            columna = cmbSearch_->property("DataField").toString();
            // The typed text reaches SQL only as a quoted literal.
            const QString tecleado = cmbSearch_->currentText();
            condicion = columna + QStringLiteral(" like ") + Acceso().Literal(QLatin1Char('%') + tecleado + QLatin1Char('%'));
        },
        [&] {
            // A statement that already holds "where" gets "and". "SELECT c, d FROM t order by c"
            // with "caja" typed becomes "SELECT c, d FROM t where Descripcion like" followed by
            // the quoted "%caja%" and then "order by c".
            const QString union_ = rt::InStr(SQL, QStringLiteral("where")) > 0 ? QStringLiteral("and") : QStringLiteral("where");
            SQL = sqlBase_ + QLatin1Char(' ') + union_ + QLatin1Char(' ') + condicion + QLatin1Char(' ') + sqlCola_;
            // Each further F5 adds another "and" condition to the statement it already narrowed.
            sqlBase_ = SQL;
        },
        [&] {
            // Signals are blocked so that clearing the text does not run the type-ahead.
            const QSignalBlocker b(cmbSearch_);
            cmbSearch_->setEditText(QString());
        },
        [&] { Form_Load(); },
    });
}

// ---- keys -------------------------------------------------------------------------

bool Lib_FrmCons3Tree::eventFilter(QObject* o, QEvent* e) {
    // Only key presses are handled here; every other event goes on unchanged.
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enCombo = o == cmbSearch_ || (cmbSearch_->lineEdit() && o == cmbSearch_->lineEdit());
    switch (k->key()) {
        case Qt::Key_Return: case Qt::Key_Enter:
            // Return and Escape pressed on the buttons keep their normal handling.
            if (!enCombo && o != treeV_) break;
            CmdAceptar_Click();  // once, whichever control has the focus
            return true;
        case Qt::Key_Escape:
            if (!enCombo && o != treeV_) break;
            reject();
            return true;
        case Qt::Key_F5:
            if (!enCombo) break;
            BusquedaF5();
            return true;
        case Qt::Key_Down: case Qt::Key_Up: case Qt::Key_PageDown: case Qt::Key_PageUp:
            // Arrow and page keys in the combo move the focus to the tree instead of scrolling the
            // combo's items, and the key press itself is consumed.
            if (!enCombo) break;
            treeV_->setFocus();
            return true;
        default:
            break;
    }
    return QDialog::eventFilter(o, e);
}

void Lib_FrmCons3Tree::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    cmbSearch_->setFocus();  // the operator can type at once
}

// ---- buttons --------------------------------------------------------------------------

void Lib_FrmCons3Tree::CmdAceptar_Click() {
    // Errors go through TratamientoErrores and leave the dialog open, because accept() is never
    // reached.
    rt::Manejador h([](const rt::ErrorEjecucion& e) { return Acceso().TratamientoErrores(e, QStringLiteral("CmdAceptar_Click")); });
    auto es = [this](const char* campo) { return rt::IgualTexto(CampoDevuelto, QString::fromLatin1(campo)); };
    const lookup::NodosArbol& nodos = modelo_->Nodos();
    if (CheckBoxes) {
        // Valores is created again if reject() has reset it.
        if (!h([&] { if (!Valores) Valores = QStringList(); })) return;
        // The root stands for no row: a checked root adds nothing of its own.
        for (int n = 1; n < nodos.Cantidad(); ++n) {
            if (!nodos[n].marcado) continue;
            const bool sigue = h([&] {
                // The code is the key without its leading "A".
                const QString codigo = nodos[n].clave.mid(1);
                // Families and codes return the trimmed code itself; a position returns the value
                // read from MA_POSICIONES and adds nothing when not found; any other CampoDevuelto
                // adds nothing.
                if (es("IDFAMILIA") || es("CODIGO")) {
                    Valores->append(rt::Trim(codigo));
                } else if (es("IDPOSICION")) {
                    if (const auto v = buscaEnTabla(QStringLiteral("MA_POSICIONES"), QStringLiteral("IDPOSICION"), codigo)) Valores->append(*v);
                }
            });
            // A failure stops the loop; the values appended so far stay in Valores, and the dialog
            // stays open.
            if (!sigue) return;
        }
    } else {
        QString codigo;
        const bool sigue = h.Todos({
            [&] {
                const int n = NodoSeleccionado();
                // Accepting with no node selected raises error 91 through the handler.
                if (n < 0) throw rt::ErrorEjecucion(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
                codigo = nodos[n].clave.mid(1);
            },
            [&] {
                // A code that is not found gives an empty ValorDevuelto, and any other
                // CampoDevuelto leaves it unchanged. CODIGO is searched in TA_CCOSTO first and
                // only then in MA_CUENTAS.
                if (es("IDFAMILIA")) {
                    ValorDevuelto = buscaEnTabla(QStringLiteral("@admin_V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"), codigo).value_or(QString());
                } else if (es("IDPOSICION")) {
                    ValorDevuelto = buscaEnTabla(QStringLiteral("MA_POSICIONES"), QStringLiteral("IDPOSICION"), codigo).value_or(QString());
                } else if (es("CODIGO")) {
                    auto v = buscaEnTabla(QStringLiteral("TA_CCOSTO"), QStringLiteral("CODIGO"), codigo);
                    if (!v) v = buscaEnTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), codigo);
                    ValorDevuelto = v.value_or(QString());
                }
            },
        });
        if (!sigue) return;
    }
    accept();
}

void Lib_FrmCons3Tree::CmdCancelar_Click() { reject(); }

void Lib_FrmCons3Tree::reject() {
    // Cancel and Escape both come here. The caller then sees an empty ValorDevuelto and no
    // Valores.
    rt::IgnorarCadaPaso({
        [&] { ValorDevuelto = QString(); },
        [&] { CmpsDevueltos.reset(); },
        [&] { Valores.reset(); },
    });
    QDialog::reject();
}

// The close box unloads the form and leaves the results as loading left them.
void Lib_FrmCons3Tree::closeEvent(QCloseEvent* e) {
    // done() is called instead of reject(), so the results are not cleared, while Form_Unload
    // empties the tree.
    Form_Unload();
    done(QDialog::Rejected);
    e->accept();
}

void Lib_FrmCons3Tree::CmdNueva_Click() {
    rt::Ignorar([&] {
        // The tree is rebuilt from the current SQL, including any F5 conditions; Valores is left
        // as it was.
        armaSegunSentencia();
        cmbSearch_->setFocus();
    });
}

}  // namespace lookup
