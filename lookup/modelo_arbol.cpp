/*
 * Keeps the dialog's nodes in a flat vector in insertion order, with parent and child indices, and
 * presents them to Qt views through ModeloArbol. NodosArbol finds nodes by exact key through
 * porClave_. It finds parents by the longest case-folded key prefix through a hash of views into
 * the stored folded texts and the sorted list of their distinct lengths. ModeloArbol uses the node
 * number as each index's internal id and shows the root as the only top-level row. Checking a node
 * marks its whole subtree and emits dataChanged for every family touched.
 */
#include "lookup/modelo_arbol.h"

#include "platform/runtime.h"

namespace lookup {

NodosArbol::NodosArbol() {
    // The root has no parent (-1) and is row 0 of the invisible top level.
    nodos_.push_back(Nodo{QStringLiteral("A"), QStringLiteral("Consulta..."), -1, 0, {}, false});
    porClave_.insert(QStringLiteral("A"), 0);
    // Registering the root puts length 1 into largos_, so the prefix search always reaches it.
    registraPrefijo(nodos_[0].clave.toCaseFolded(), 0);
}

void NodosArbol::Reserva(int n) {
    if (n <= 0) return;
    nodos_.reserve(nodos_.size() + n);
    porClave_.reserve(porClave_.size() + n);
    plegadas_.reserve(plegadas_.size() + n);
    porPlegada_.reserve(porPlegada_.size() + n);
}

int NodosArbol::Agrega(const QString& clave, const QString& texto, int padre) { return agrega(clave, texto, padre, clave.toCaseFolded()); }

int NodosArbol::AgregaPorPrefijo(const QString& clave, const QString& texto) {
    QString plegada = clave.toCaseFolded();
    const int padre = padrePorPlegada(plegada);
    return agrega(clave, texto, padre, std::move(plegada));
}

int NodosArbol::agrega(const QString& clave, const QString& texto, int padre, QString&& plegada) {
    // Both checks run before anything is changed, so a failing add leaves the nodes as they were.
    if (padre < 0 || padre >= nodos_.size())
        throw rt::ErrorEjecucion(35601, QStringLiteral("No se encontró el elemento"), QStringLiteral("TreeView"));
    if (porClave_.contains(clave))
        throw rt::ErrorEjecucion(35602, QStringLiteral("La clave no es única en la colección"), QStringLiteral("TreeView"));
    const int n = nodos_.size();
    Nodo nodo;
    nodo.clave = clave;
    nodo.texto = texto;
    nodo.padre = padre;
    // The child's row is its position among the parent's children, which IndiceDe uses to build
    // its index.
    nodo.fila = nodos_[padre].hijos.size();
    nodos_.push_back(std::move(nodo));
    nodos_[padre].hijos.push_back(n);
    porClave_.insert(clave, n);
    registraPrefijo(std::move(plegada), n);
    return n;
}

int NodosArbol::AgregaBajo(const QString& clave, const QString& texto, const QString& clavePadre) {
    const int p = Buscar(clavePadre);
    if (p < 0) throw rt::ErrorEjecucion(35601, QStringLiteral("No se encontró el elemento"), QStringLiteral("TreeView"));
    return Agrega(clave, texto, p);
}

void NodosArbol::registraPrefijo(QString&& plegada, int nodo) {
    // A key equal to an earlier one except for letter case stores no new folded text and leaves
    // the prefix place to the earlier node.
    if (porPlegada_.contains(QStringView(plegada))) return;  // the earlier node keeps the place
    plegadas_.push_back(std::move(plegada));
    const QStringView v(plegadas_.back());
    porPlegada_.insert(v, nodo);
    const int largo = int(v.size());
    const auto it = std::lower_bound(largos_.begin(), largos_.end(), largo);
    // largos_ stays sorted and holds each length once.
    if (it == largos_.end() || *it != largo) largos_.insert(it, largo);
}

int NodosArbol::PadrePorPrefijo(const QString& clave) const { return padrePorPlegada(clave.toCaseFolded()); }

int NodosArbol::padrePorPlegada(QStringView v) const {
    // With lengths {1,3,5}, "a010203" tries "a0102", then "a01", then "a". Lengths longer than the
    // key are skipped. A key equal to an earlier node's key apart from letter case gets that node
    // as its parent.
    for (auto it = largos_.rbegin(); it != largos_.rend(); ++it) {
        if (*it > v.size()) continue;
        const auto h = porPlegada_.constFind(v.left(*it));
        if (h != porPlegada_.constEnd()) return h.value();
    }
    return 0;  // the root "A" is every key's prefix
}

void NodosArbol::Marca(int nodo, bool si, std::vector<int>* tocados) {
    if (nodo < 0 || nodo >= nodos_.size()) return;
    // An explicit stack avoids recursion on deep trees. Children are pushed in reverse so they
    // come off in order, and each node is recorded before its descendants.
    std::vector<int> pila{nodo};
    while (!pila.empty()) {
        const int n = pila.back();
        pila.pop_back();
        nodos_[n].marcado = si;
        if (tocados) tocados->push_back(n);
        const auto& h = nodos_[n].hijos;
        for (auto it = h.rbegin(); it != h.rend(); ++it) pila.push_back(*it);
    }
}

// ---- model --------------------------------------------------------------------

void ModeloArbol::Instalar(NodosArbol&& nodos, bool conMarcas) {
    // The nodes are swapped inside a single reset, so views never see the old and new nodes mixed.
    beginResetModel();
    nodos_ = std::move(nodos);
    conMarcas_ = conMarcas;
    endResetModel();
}

void ModeloArbol::Vaciar(bool conMarcas) { Instalar(NodosArbol(), conMarcas); }

QModelIndex ModeloArbol::IndiceDe(int nodo) const {
    if (nodo < 0 || nodo >= nodos_.Cantidad()) return {};
    // The node number is stored as the internal id, and NodoDe reads it back.
    return createIndex(nodos_[nodo].fila, 0, quintptr(nodo));
}

void ModeloArbol::Marca(int nodo, bool si) {
    std::vector<int> tocados;
    nodos_.Marca(nodo, si, &tocados);
    if (tocados.empty()) return;
    const QList<int> roles{Qt::CheckStateRole};
    const QModelIndex i = IndiceDe(nodo);
    // The clicked node's own row gets its signal here. The loop below covers every touched node's
    // children as one range per parent.
    emit dataChanged(i, i, roles);
    // Every child of a changed node changed too: one signal per family.
    for (int n : tocados) {
        const auto& h = nodos_[n].hijos;
        if (!h.isEmpty()) emit dataChanged(IndiceDe(h.first()), IndiceDe(h.last()), roles);
    }
}

QModelIndex ModeloArbol::index(int fila, int columna, const QModelIndex& padre) const {
    if (columna != 0 || fila < 0) return {};
    // The invisible top level has exactly one row, the root.
    if (!padre.isValid()) return fila == 0 ? IndiceDe(0) : QModelIndex();
    const auto& h = nodos_[NodoDe(padre)].hijos;
    if (fila >= h.size()) return {};
    return createIndex(fila, 0, quintptr(h[fila]));
}

QModelIndex ModeloArbol::parent(const QModelIndex& i) const {
    const int n = NodoDe(i);
    // The root and any index out of range get no parent.
    if (n <= 0 || n >= nodos_.Cantidad()) return {};
    return IndiceDe(nodos_[n].padre);
}

int ModeloArbol::rowCount(const QModelIndex& padre) const {
    if (!padre.isValid()) return 1;
    if (padre.column() != 0) return 0;
    return nodos_[NodoDe(padre)].hijos.size();
}

QVariant ModeloArbol::data(const QModelIndex& i, int rol) const {
    const int n = NodoDe(i);
    if (n < 0 || n >= nodos_.Cantidad()) return {};
    if (rol == Qt::DisplayRole) return nodos_[n].texto;
    // Check states are reported only when the model was installed with marks.
    if (rol == Qt::CheckStateRole && conMarcas_) return nodos_[n].marcado ? Qt::Checked : Qt::Unchecked;
    // UserRole returns the node's key.
    if (rol == Qt::UserRole) return nodos_[n].clave;
    return {};
}

bool ModeloArbol::setData(const QModelIndex& i, const QVariant& v, int rol) {
    if (rol != Qt::CheckStateRole || !conMarcas_) return false;
    const int n = NodoDe(i);
    if (n < 0 || n >= nodos_.Cantidad()) return false;
    // A click on a check box marks the whole subtree below it.
    Marca(n, v.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModeloArbol::flags(const QModelIndex& i) const {
    if (!i.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (conMarcas_) f |= Qt::ItemIsUserCheckable;
    return f;
}

}  // namespace lookup
