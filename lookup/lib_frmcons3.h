#pragma once
// The list dialog: one search box per column over a grid of the rows of one
// statement. The lookup controller fills the public variables, loads it,
// shows it modally (dlg::MostrarModal) and reads the results after it hides.

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

class QHeaderView;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace lookup {

class CursorConsulta;
class ModeloConsulta;
class ProxyConsulta;

class Lib_FrmCons3 : public QDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3(QWidget* padre = nullptr);
    ~Lib_FrmCons3() override;

    // ---- public variables (the calling protocol) ----
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;
    QString MuestraStock;
    QString SQL;
    QString CampoDevuelto;
    std::optional<QStringList> CmpsDevueltos;
    bool CheckBoxes = false;
    QString gConnString;
    QString ValorDevuelto;
    QString FiltroInicial;
    QString CampoBusqueda;
    bool OrdenarPorLwv = false;
    std::optional<QStringList> Valores;
    std::optional<QStringList> Cantidades;
    bool UsaCantidades = false;
    QString ValoresDefault;
    bool CfgUsaConsultaLIKE = false;
    bool GrabarCfg = false;
    bool UsarUDBC = false;

    // ---- operations ----
    void Form_Load();
    void Form_Unload();
    void CalcularAncho();
    // 1-based index, in the grid's order, of the first row whose cell of column
    // clave + 1 (the row's text when clave <= 0) begins with valor; 0 when none.
    int Busqueda(int clave, const QString& valor) const;
    // Position (from 1) of the first column titled `columna`; 0 when none.
    int IndiceColumna(const QString& columna) const;

    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void CmdNueva_Click();
    void CmdNuevo_Click();
    void CmdTodos_Click();
    void BusquedaF5(int k);           // F5 in search box k
    void FaltanteStock();             // F12 in an article lookup
    void OrdenaPorColumna(int columna);

    // Fixed texts instead of a statement (file lines, option pickers): one column
    // titled `titulo`, one row per text; `marcas` gives the initial check marks.
    void CargaTextos(const QString& titulo, const QStringList& textos, bool conMarcas, const QVector<bool>& marcas = {});
    // Width of the dialog for the longest of `textos`, 120 twips a character, at most the screen.
    void AnchoPorTexto(int caracteres);

    // ---- inspection ----
    QTableView* ListView1() const { return grilla_; }
    QLineEdit* CmbSearch(int k) const;
    int CantidadCuadros() const { return cuadros_.size(); }
    lookup::ModeloConsulta* Modelo() const { return modelo_; }
    QPushButton* CmdNueva() const { return cmdNueva_; }
    const QString& TablaConsulta() const { return tablaConsulta_; }
    const QString& SQLOriginal() const { return sqlOriginal_; }
    bool EsArticulos() const { return esArticulos_; }
    int IndiceBusqueda() const { return indiceBusqueda_; }
    int AnchoFormaTwips() const { return anchoFormaTwips_; }
    // Row (model order) selected in the grid, -1 when none.
    int FilaSeleccionada() const;
    void SeleccionaFila(int filaGrilla);   // 0-based, grid order
    // Column widths in twips.
    QVector<double> AnchosColumnas() const;
    static QString RutaAnchos();

    void reject() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void encolumnar(lookup::CursorConsulta& rs);
    void leer(lookup::CursorConsulta& rs);
    void leerAnchoColumnas();
    void grabarAnchoColumnas();
    void ubicaCuadros();
    QLineEdit* creaCuadro(int k);
    void creaGrilla();
    QWidget* creaPie();
    void conectaEventos();
    bool teclaGrilla(QKeyEvent* e);
    bool teclaCuadro(int k, QKeyEvent* e);
    void busquedaIncremental(int k);
    int filaModelo(int filaGrilla) const;
    QString textoCelda(int filaModelo, int columna1) const;  // columna1 from 1
    int columnaCantidad() const;
    void cambiaCantidad(int modo);  // 0 input box, +1, -1

    lookup::ModeloConsulta* modelo_ = nullptr;
    lookup::ProxyConsulta* proxy_ = nullptr;
    QTableView* grilla_ = nullptr;
    QWidget* picFields_ = nullptr;
    QWidget* barra_ = nullptr;
    QLabel* label1_ = nullptr;
    QPushButton* cmdNuevo_ = nullptr;
    QPushButton* cmdTodos_ = nullptr;
    QPushButton* cmdAceptar_ = nullptr;
    QPushButton* cmdCancelar_ = nullptr;
    QPushButton* cmdNueva_ = nullptr;
    QVector<QLineEdit*> cuadros_;

    bool esArticulos_ = false;
    QString sqlOriginal_, sqlBase_, sqlCola_, tablaConsulta_;
    int indiceBusqueda_ = 0;
    int anchoFormaTwips_ = 0;
    int columnaOrden_ = -1;
    Qt::SortOrder orden_ = Qt::AscendingOrder;
    bool cargando_ = false;
};

}  // namespace lookup
