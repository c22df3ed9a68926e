/*
 * Table model whose cells are stored row-major in one flat vector, with a mark and an optional
 * colour per row. It caches a case-folded sort key and a rank for each column, builds them only
 * when first needed, and drops them whenever rows or cells change. ProxyConsulta sorts by those
 * ranks, so rows with equal folded text compare equal.
 */
#include "lookup/modelo_consulta.h"

#include <QFont>
#include <algorithm>

namespace lookup {

void ModeloConsulta::Cargar(const QStringList& titulos, std::vector<QString>&& celdas, std::vector<char>&& marcas,
                            std::vector<std::optional<QColor>>&& estilos, bool conMarcas) {
    beginResetModel();
    titulos_ = titulos;
    // The row count is the number of cells divided by the number of columns, rounded down: 7 cells
    // with 3 titles give 2 rows. With no titles there are 0 rows.
    filas_ = titulos.isEmpty() ? 0 : int(celdas.size() / titulos.size());
    celdas_ = std::move(celdas);
    marcas_ = std::move(marcas);
    estilos_ = std::move(estilos);
    // Marks and styles are cut or padded to the row count; added rows are unmarked and have no
    // style.
    marcas_.resize(filas_, 0);
    estilos_.resize(filas_);
    conMarcas_ = conMarcas;
    claves_.assign(titulos_.size(), {});
    rangos_.assign(titulos_.size(), {});
    endResetModel();
}

void ModeloConsulta::Vaciar(bool conMarcas) { Cargar({}, {}, {}, {}, conMarcas); }

// New titles throw away every row.
void ModeloConsulta::FijaTitulos(const QStringList& titulos) { Cargar(titulos, {}, {}, {}, conMarcas_); }

void ModeloConsulta::AgregaFila(const QStringList& textos, bool marcada) {
    beginInsertRows({}, filas_, filas_);
    // Missing texts become empty strings, and texts beyond the column count are dropped.
    for (int c = 0; c < titulos_.size(); ++c) celdas_.push_back(textos.value(c));
    marcas_.push_back(marcada ? 1 : 0);
    estilos_.emplace_back();
    ++filas_;
    // A new row changes every column's ranks, so all caches are dropped.
    for (auto& k : claves_) k.clear();
    for (auto& k : rangos_) k.clear();
    endInsertRows();
}

void ModeloConsulta::FijaTexto(int fila, int columna, const QString& texto) {
    // The cell sits at fila × columns + columna in the flat vector.
    celdas_[std::size_t(fila) * titulos_.size() + columna] = texto;
    claves_[columna].clear();
    rangos_[columna].clear();
    const QModelIndex i = index(fila, columna);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void ModeloConsulta::FijaConMarcas(bool si) {
    if (si == conMarcas_) return;
    beginResetModel();
    conMarcas_ = si;
    endResetModel();
}

void ModeloConsulta::Marca(int fila, bool si) {
    marcas_[fila] = si ? 1 : 0;
    const QModelIndex i = index(fila, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void ModeloConsulta::InvierteMarcas() {
    for (auto& m : marcas_) m = m ? 0 : 1;
    // One signal covers the whole check-box column.
    if (filas_ > 0) emit dataChanged(index(0, 0), index(filas_ - 1, 0), {Qt::CheckStateRole});
}

const QString& ModeloConsulta::ClaveOrden(int fila, int columna) const {
    auto& k = claves_[columna];
    // The keys for the whole column are built on first use.
    if (k.empty()) {
        k.resize(filas_);
        for (int f = 0; f < filas_; ++f) k[f] = Texto(f, columna).toCaseFolded();
    }
    return k[fila];
}

int ModeloConsulta::Rango(int fila, int columna) const {
    auto& r = rangos_[columna];
    if (r.empty()) {
        std::vector<int> orden(filas_);
        for (int f = 0; f < filas_; ++f) orden[f] = f;
        // The stable sort keeps equal keys in row order.
        std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return ClaveOrden(a, columna) < ClaveOrden(b, columna); });
        r.resize(filas_);
        int rango = 0;
        for (int i = 0; i < filas_; ++i) {
            // Equal keys share the rank of the first in their group. Keys b, a, b give order 1, 0,
            // 2, so row 1 gets rank 0 and rows 0 and 2 both get rank 1.
            if (i > 0 && ClaveOrden(orden[i], columna) != ClaveOrden(orden[i - 1], columna)) rango = i;
            r[orden[i]] = rango;
        }
    }
    return r[fila];
}

QVariant ModeloConsulta::data(const QModelIndex& i, int rol) const {
    if (!i.isValid() || i.row() >= filas_) return {};
    switch (rol) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return Texto(i.row(), i.column());
        case Qt::CheckStateRole:
            if (conMarcas_ && i.column() == 0) return marcas_[i.row()] ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::ForegroundRole:
            // A styled row shows its colour in bold type.
            if (estilos_[i.row()]) return *estilos_[i.row()];
            return {};
        case Qt::FontRole:
            if (estilos_[i.row()]) { QFont f; f.setBold(true); return f; }
            return {};
        default:
            return {};
    }
}

bool ModeloConsulta::setData(const QModelIndex& i, const QVariant& v, int rol) {
    // Only column 0 carries a check box, and only when marks are on.
    if (rol != Qt::CheckStateRole || !conMarcas_ || i.column() != 0) return false;
    Marca(i.row(), v.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& i) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (conMarcas_ && i.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloConsulta::headerData(int seccion, Qt::Orientation o, int rol) const {
    if (o == Qt::Horizontal && rol == Qt::DisplayRole && seccion < titulos_.size()) return titulos_[seccion];
    return QAbstractTableModel::headerData(seccion, o, rol);
}

bool ProxyConsulta::lessThan(const QModelIndex& a, const QModelIndex& b) const {
    const auto* m = static_cast<const ModeloConsulta*>(sourceModel());
    // The proxy passes source indexes here, and their rows select the cached ranks; the comparison
    // is by case-folded text.
    return m->Rango(a.row(), a.column()) < m->Rango(b.row(), b.column());
}

}  // namespace lookup
