#pragma once
// The lookup controller. Callers set Checks and CampoDevuelto, call
// ConsultaSearch with a table or view name or a whole statement, and read
// ValorDevuelto (one row; empty when nothing was chosen) or Valores (several
// rows; none or empty when nothing was chosen).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/servicios.h"

namespace lookup {

class Lib_FrmCons3;

// The tree dialog's calling protocol, filled in by the tree dialog itself.
struct PedidoArbol {
    QString SQL;
    QString CampoDevuelto;
    bool CheckBoxes = false;
};
struct ResultadoArbol {
    QString ValorDevuelto;
    std::optional<QStringList> Valores;
};
// Tree lookups show the tree dialog through the pool (platform/servicios.h);
// the wiring of app/ registers Lib_FrmCons3Tree's, tests put their own in its place.
class DialogoArbol {
public:
    static constexpr char kServicio[] = "diálogo de árbol";
    virtual ~DialogoArbol() = default;
    virtual ResultadoArbol Muestra(const PedidoArbol& pedido) = 0;
};
class DialogoArbolPrograma final : public DialogoArbol {
public:
    ResultadoArbol Muestra(const PedidoArbol& pedido) override;
};

class Lib_ClsCons3 {
public:
    Lib_ClsCons3();

    // ---- public variables ----
    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;
    QString MuestraStock;
    QStringList CmpsDevueltos;
    std::optional<QStringList> Valores = QStringList();
    std::optional<QStringList> Cantidades;
    bool Checks = false;
    QString ValorDevuelto;
    QString gConnString;
    QString gRutaMascaraConsultas;
    bool gUsarMascarasConsultas = false;
    bool UsaCantidades = false;
    QString CampoDevuelto;

    // Reads the stock, colour and contains-search settings (errors ignored).
    void Class_Initialize();
    bool UsaConsultaLike() const { return usaLike_; }

    // By-reference form: every argument may come back changed.
    void ConsultaSearch(QString SQL, std::optional<QStringList>& CmpsDevueltos, QString& Clave, QString& CampoBusqueda,
                        QString& Where, QString& SentenciaOpcional, bool& TreeView, QString& ValoresDefault);
    // Convenience form for callers that need nothing back but the results.
    void ConsultaSearch(const QString& SQL, const QStringList* CmpsDevueltos = nullptr, const QString& Clave = {},
                        const QString& CampoBusqueda = {}, const QString& Where = {}, const QString& SentenciaOpcional = {},
                        bool TreeView = false, const QString& ValoresDefault = {});

    // The statement ConsultaSearch would show, without showing it; `faltaConfigurar`
    // tells that the definition needs a second column.
    QString SentenciaConsulta(const QString& SQL, QString& CampoBusqueda, QString& Where, const QString& SentenciaOpcional,
                              bool* faltaConfigurar = nullptr);

    // The lines of a text file in the list dialog; the chosen line, or "".
    QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QString& Separador = {});
    // Options whose first character "1" starts them checked; leaves the checked
    // texts in Valores (none after a cancel). Returns "".
    QString CheckOpciones(const QString& Titulo, const QStringList& CmpsDevueltos, const QStringList& Opc);
    // A one-choice menu: the chosen text, or "".
    QString MenuOpciones(const QString& Titulo, const QStringList& Opc);

    // The list dialog of the lookup in progress (null between lookups); for tests.
    Lib_FrmCons3* DialogoActual() const { return dialogo_; }

private:
    bool usaLike_ = false;
    Lib_FrmCons3* dialogo_ = nullptr;
};

// The program-wide lookup object, created on first use.
Lib_ClsCons3& gConsulta();

// Writes the default lookup definitions at gConsulta().gRutaMascaraConsultas.
// Errors reach the caller (start-up) as rt::ErrorEjecucion.
void CreaMascarasConsultas();

// What start-up does with the lookup object once connected: gives it the
// connection string, switches the lookup-definition file on at `rutaMascaras`,
// and writes the default file when none exists there (write failures reach the
// caller as rt::ErrorEjecucion).
void PreparaConsultas(const QString& cadenaConexion, const QString& rutaMascaras);

// The lookups as the pool's service (core/servicios.h): gConsulta and the
// database object's look-up.
class ConsultasPrograma final : public core::Consultas {
public:
    void Prepara(const QString& cadenaConexion, const QString& rutaMascaras) override;
    QString Una(const QString& tabla, const QString& campoDevuelto) override;
    std::optional<QStringList> Varias(const QString& sql, const QString& campo) override;
    bool Existe(const QString& tabla, const QString& valor, const QString& campo, int tipo, const QString& condicion,
                bool soloLectura) override;
};

}  // namespace lookup
