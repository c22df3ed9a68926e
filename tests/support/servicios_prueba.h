#pragma once
// Stand-ins for the program's services (app/cableado.h registers the real ones):
// each answers through functions the test sets; an unset function gives the
// answer of "nothing there" (a cancelled form, a missing key, no lookup row).
// Put one in place for a scope with servicios::Sustituto:
//
//     auto forma = std::make_shared<prueba::FormularioDe>();
//     servicios::Sustituto<FormularioAcceso> en(forma);
//     forma->muestra = [](DatosAcceso& d) { d.UserId = "ana"; return true; };

#include "core/notificacion.h"
#include "core/servicios.h"
#include "data/bases.h"
#include "data/servicios.h"
#include "messaging/servicios.h"
#include "platform/servicios.h"
#include "platform/shell.h"
#include "support/proceso_prueba.h"

#include <QMap>
#include <functional>

namespace prueba {

class AjustesDe final : public data::Ajustes {
public:
    AjustesDe() = default;
    explicit AjustesDe(std::function<QString(const QString&)> f) : cfg(std::move(f)) {}
    // A fixed table; a key not in it reads " ".
    explicit AjustesDe(const QMap<QString, QString>& tabla)
        : cfg([tabla](const QString& k) { return tabla.value(k, QStringLiteral(" ")); }) {}
    QString Cfg(const QString& clave) override { return cfg ? cfg(clave) : QStringLiteral(" "); }
    bool Confidencialidad() override { return confidencialidad; }
    std::function<QString(const QString&)> cfg;
    bool confidencialidad = false;
};

class FormularioDe final : public data::FormularioAcceso {
public:
    bool Muestra(data::DatosAcceso& d) override { return muestra ? muestra(d) : false; }
    std::function<bool(data::DatosAcceso&)> muestra;
};

class FinDe final : public data::FinPrograma {
public:
    void Termina(int codigo) override { if (termina) termina(codigo); }
    void Cierra() override { if (cierra) cierra(); }
    std::function<void(int)> termina;
    std::function<void()> cierra;
};

class ConsultasDe final : public core::Consultas {
public:
    void Prepara(const QString& c, const QString& r) override { if (prepara) prepara(c, r); }
    QString Una(const QString& t, const QString& c) override { return una ? una(t, c) : QString(); }
    std::optional<QStringList> Varias(const QString& s, const QString& c) override {
        return varias ? varias(s, c) : std::nullopt;
    }
    bool Existe(const QString& t, const QString& v, const QString& c, int tipo, const QString& cond, bool sl) override {
        return existe ? existe(t, v, c, tipo, cond, sl) : false;
    }
    std::function<void(const QString&, const QString&)> prepara;
    std::function<QString(const QString&, const QString&)> una;
    std::function<std::optional<QStringList>(const QString&, const QString&)> varias;
    std::function<bool(const QString&, const QString&, const QString&, int, const QString&, bool)> existe;
};

class ArranqueDe final : public core::Arranque {
public:
    void Inicia(bool u, const QString& l, const QString& c, long cursor) override { if (inicia) inicia(u, l, c, cursor); }
    std::function<void(bool, const QString&, const QString&, long)> inicia;
};

// The registration's login and desktop folder, as the test sets them.
class EntornoRegistroDe final : public data::EntornoRegistro {
public:
    data::LoginRegistro Login() override { return login; }
    QString CarpetaEscritorio() override { return escritorio; }
    data::LoginRegistro login;
    QString escritorio;
};

// Records what would be opened on the desktop; opens nothing.
class EscritorioDe final : public Escritorio {
public:
    bool AbrirArchivo(const QString& ruta, bool) override {
        archivos << ruta;
        return acepta;
    }
    bool AbrirURL(const QUrl& url) override {
        urls << url;
        return acepta;
    }
    QStringList archivos;
    QList<QUrl> urls;
    bool acepta = true;
};

// Hands every event of the notification window to a function.
class ObservadorNotificacionDe final : public core::ObservadorNotificacion {
public:
    explicit ObservadorNotificacionDe(std::function<void(const QString&, QWidget&)> f) : f_(std::move(f)) {}
    void Suceso(const QString& s, QWidget& v) override { f_(s, v); }
private:
    std::function<void(const QString&, QWidget&)> f_;
};

// A screen of the test's own for the notification window.
class PantallaNotificacionDe final : public core::PantallaNotificacion {
public:
    bool Rectangulos(QRect& g, QRect& d) override {
        g = geometria;
        d = disponible;
        return true;
    }
    QRect geometria, disponible;
};

class ExportacionDe final : public messaging::ExportacionReportes {
public:
    void Exporta(const QString& r, const QString& d, long f) override { if (exporta) exporta(r, d, f); }
    std::function<void(const QString&, const QString&, long)> exporta;
};

}  // namespace prueba
