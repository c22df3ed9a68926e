#pragma once
// The tree dialog: the rows of a code-and-description statement as a hierarchy
// under one root node "Consulta...". The lookup controller sets SQL,
// CampoDevuelto and CheckBoxes, loads it, shows it modally and reads
// ValorDevuelto (one node) or Valores (the checked nodes) once it hides.

#include "lookup/lib_clscons3.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QComboBox;
class QPushButton;
class QTreeView;

namespace lookup {

class ModeloArbol;

// A fresh tree dialog for one lookup: loaded with the request, shown modally,
// its results read back.
ResultadoArbol MuestraDialogoArbol(const PedidoArbol& pedido);
// The families statement: each family's parent computed by the database.
QString SentenciaFamilias();

class Lib_FrmCons3Tree : public QDialog {
    Q_OBJECT
public:
    explicit Lib_FrmCons3Tree(QWidget* padre = nullptr);
    ~Lib_FrmCons3Tree() override;

    // ---- public variables (the calling protocol) ----
    QString SQL;                              // column 1 the code, column 2 the description
    QString CampoDevuelto;                    // "IDFAMILIA", "IDPOSICION" or "CODIGO", any letter case
    std::optional<QStringList> CmpsDevueltos;
    bool CheckBoxes = false;
    QString ValorDevuelto;
    std::optional<QStringList> Valores;

    // ---- operations ----
    void Form_Load();
    void Form_Unload();
    void ArmarTreeVFamilias();
    void CmbSearch_Change();   // type-ahead over codes and descriptions
    void BusquedaF5();         // narrows the statement by description
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void CmdNueva_Click();

    // ---- inspection ----
    QComboBox* CmbSearch() const { return cmbSearch_; }
    QTreeView* TreeV() const { return treeV_; }
    lookup::ModeloArbol* Modelo() const { return modelo_; }
    QPushButton* CmdAceptar() const { return cmdAceptar_; }
    QPushButton* CmdCancelar() const { return cmdCancelar_; }
    QPushButton* CmdNueva() const { return cmdNueva_; }
    // Node (insertion order, 0 the root) the operator stands on; -1 when none.
    int NodoSeleccionado() const;
    void SeleccionaNodo(int nodo);
    // The node keyed "A" & codigo, -1 when none.
    int NodoDeCodigo(const QString& codigo) const;

    void reject() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ArmarTreeVAutomatico();
    void arma(bool familias);
    void armaSegunSentencia();

    lookup::ModeloArbol* modelo_ = nullptr;
    QComboBox* cmbSearch_ = nullptr;
    QTreeView* treeV_ = nullptr;
    QPushButton* cmdAceptar_ = nullptr;
    QPushButton* cmdCancelar_ = nullptr;
    QPushButton* cmdNueva_ = nullptr;
    QString sqlBase_, sqlCola_;
};

}  // namespace lookup
