// The state a connection shares with its recordsets, and the layer's own
// failures; private to the database layer's files.
#pragma once

#include "platform/database.h"
#include "platform/database_backend.h"

namespace db {

inline rt::ErrorEjecucion Falla(long numero, const QString& descripcion) {
    return rt::ErrorEjecucion(numero, descripcion, QStringLiteral("ADODB"));
}
[[noreturn]] inline void Lanza(long numero, const QString& descripcion) { throw Falla(numero, descripcion); }

inline QString Clave(const QString& s) { return s.trimmed().toCaseFolded(); }

// The user and password given, or else the connection string's.
QString UsuarioDe(const CadenaConexion& c, const QString& usuario);
QString ClaveDe(const CadenaConexion& c, const QString& clave);

inline bool EsVacio(const QVariant& v) { return rt::IsEmpty(v) || rt::IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); }

struct EstadoConexion {
    QString cadenaTexto;
    CadenaConexion cadena;
    std::unique_ptr<ConexionBackend> backend;
    std::unique_ptr<Dialecto> dialecto;   // before the first open
    Errors errores;
    int timeout = 30;
    int timeoutConexion = 15;
    int ubicacion = adUseServer;
    long aislamiento = adXactReadCommitted;
    long nivelTransaccion = 0;
    bool abierta = false;

    // Runs a provider call: its failures replace the error list (HRESULT numbers only;
    // the layer's own numbers such as 3705 never enter it) and go on to the caller.
    template <class F>
    auto Proveedor(F&& f) -> decltype(f()) {
        try {
            return f();
        } catch (const ErrorProveedor& e) {
            errores.Reemplazar(e.Entradas);
            throw;
        } catch (const rt::ErrorEjecucion& e) {
            if (e.Number < 0) errores.Reemplazar({EntradaDe(e)});
            throw;
        }
    }
    void Usable() const {
        if (!abierta || !backend)
            Lanza(err::ConexionNoUsable, QStringLiteral("No se permite la operación cuando el objeto está cerrado o no es válido en este contexto."));
    }
};

}  // namespace db
