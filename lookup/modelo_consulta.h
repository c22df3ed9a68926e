#pragma once
// Rows of the list dialog as a table model (texts, check marks, stock look)
// and the sort proxy over it. The search boxes find rows in the proxy's order.

#include <QAbstractTableModel>
#include <QColor>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <optional>
#include <vector>

namespace lookup {

class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces columns and rows at once. `celdas` is row-major, titulos.size() per row.
    void Cargar(const QStringList& titulos, std::vector<QString>&& celdas, std::vector<char>&& marcas,
                std::vector<std::optional<QColor>>&& estilos, bool conMarcas);
    void Vaciar(bool conMarcas = false);
    // Adds one row (one text per column); for the pickers.
    void AgregaFila(const QStringList& textos, bool marcada = false);
    void FijaTitulos(const QStringList& titulos);

    int Filas() const { return filas_; }
    int Columnas() const { return titulos_.size(); }
    const QStringList& Titulos() const { return titulos_; }
    const QString& Texto(int fila, int columna) const { return celdas_[std::size_t(fila) * titulos_.size() + columna]; }
    void FijaTexto(int fila, int columna, const QString& texto);
    bool ConMarcas() const { return conMarcas_; }
    void FijaConMarcas(bool si);
    bool Marcada(int fila) const { return marcas_[fila] != 0; }
    void Marca(int fila, bool si);
    void InvierteMarcas();
    std::optional<QColor> Estilo(int fila) const { return estilos_[fila]; }
    // Case-folded text of a column, for sorting.
    const QString& ClaveOrden(int fila, int columna) const;
    // Position of the row when the column is sorted by ClaveOrden (equal texts share it).
    int Rango(int fila, int columna) const;

    int rowCount(const QModelIndex& padre = {}) const override { return padre.isValid() ? 0 : filas_; }
    int columnCount(const QModelIndex& padre = {}) const override { return padre.isValid() ? 0 : int(titulos_.size()); }
    QVariant data(const QModelIndex& i, int rol) const override;
    bool setData(const QModelIndex& i, const QVariant& v, int rol) override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;

private:
    QStringList titulos_;
    int filas_ = 0;
    std::vector<QString> celdas_;
    std::vector<char> marcas_;
    std::vector<std::optional<QColor>> estilos_;
    bool conMarcas_ = false;
    mutable std::vector<std::vector<QString>> claves_;
    mutable std::vector<std::vector<int>> rangos_;
};

// Sorts by the case-folded text of a column; filters nothing.
class ProxyConsulta : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
protected:
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override;
};

}  // namespace lookup
