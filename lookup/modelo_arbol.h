#pragma once
// Nodes of the tree dialog, in insertion order (0 is the root "A"), and the
// tree model over them. The nodes are built apart from the model and installed
// at once, so a failure reported halfway never shows a half-reset view.

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <QVector>
#include <vector>

namespace lookup {

class NodosArbol {
public:
    struct Nodo {
        QString clave;   // "A" followed by the code, untrimmed
        QString texto;
        int padre = -1;
        int fila = 0;    // position among its parent's children
        QVector<int> hijos;
        bool marcado = false;
    };

    // Only the root: key "A", text "Consulta...".
    NodosArbol();
    // Moved, never copied: the look-up table points into the object's own texts.
    NodosArbol(NodosArbol&&) = default;
    NodosArbol& operator=(NodosArbol&&) = default;
    NodosArbol(const NodosArbol&) = delete;
    NodosArbol& operator=(const NodosArbol&) = delete;

    int Cantidad() const { return int(nodos_.size()); }
    const Nodo& operator[](int i) const { return nodos_[i]; }
    // The node with exactly this key, -1 when none.
    int Buscar(const QString& clave) const { return porClave_.value(clave, -1); }

    // Adds a node under node `padre`; a repeated key fails with error 35602.
    int Agrega(const QString& clave, const QString& texto, int padre);
    // Adds a node under the node keyed `clavePadre`; a missing parent fails with error 35601.
    int AgregaBajo(const QString& clave, const QString& texto, const QString& clavePadre);
    // The node whose key is the longest prefix of `clave`, letter case ignored;
    // on equal length the earlier node. The root qualifies for every key.
    // One hash look-up per distinct key length in the tree (a chart of accounts
    // has four), longest first: no walk over the nodes.
    int PadrePorPrefijo(const QString& clave) const;
    // Agrega under PadrePorPrefijo(clave), folding the key once.
    int AgregaPorPrefijo(const QString& clave, const QString& texto);
    // Room for `n` more nodes.
    void Reserva(int n);

    // Sets the mark of a node and of its whole subtree. `tocados` receives the
    // nodes changed, each before its descendants.
    void Marca(int nodo, bool si, std::vector<int>* tocados = nullptr);

private:
    int agrega(const QString& clave, const QString& texto, int padre, QString&& plegada);
    int padrePorPlegada(QStringView plegada) const;
    void registraPrefijo(QString&& plegada, int nodo);

    QVector<Nodo> nodos_;
    QHash<QString, int> porClave_;
    // Case-folded keys -> the first node with that folded key. The views point
    // into `plegadas_`, whose texts never change once stored.
    std::vector<QString> plegadas_;
    QHash<QStringView, int> porPlegada_;
    std::vector<int> largos_;  // distinct lengths of the folded keys, ascending
};

class ModeloArbol : public QAbstractItemModel {
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    // Replaces every node at once.
    void Instalar(NodosArbol&& nodos, bool conMarcas);
    // Only the root.
    void Vaciar(bool conMarcas);

    const NodosArbol& Nodos() const { return nodos_; }
    bool ConMarcas() const { return conMarcas_; }
    QModelIndex IndiceDe(int nodo) const;
    int NodoDe(const QModelIndex& i) const { return i.isValid() ? int(i.internalId()) : -1; }
    // As the operator's click on a check box: the whole subtree follows.
    void Marca(int nodo, bool si);

    QModelIndex index(int fila, int columna, const QModelIndex& padre = {}) const override;
    QModelIndex parent(const QModelIndex& i) const override;
    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& i, int rol) const override;
    bool setData(const QModelIndex& i, const QVariant& v, int rol) override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;

private:
    NodosArbol nodos_;
    bool conMarcas_ = false;
};

}  // namespace lookup
