#pragma once
// Small test fixtures: environment variables restored at the end
// of a scope, and a fresh folder under the run's temporary folder.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <map>
#include <optional>
#include <string>

class EntornoTemporal {
public:
    // Sets (or, with `quitar`, unsets) a variable until the end of the scope.
    void Fija(const char* nombre, const QString& valor, bool quitar = false) {
        if (!guardado_.count(nombre))
            guardado_[nombre] = qEnvironmentVariableIsSet(nombre) ? std::optional<QByteArray>(qgetenv(nombre)) : std::nullopt;
        if (quitar) qunsetenv(nombre);
        else qputenv(nombre, valor.toLocal8Bit());
    }
    ~EntornoTemporal() {
        for (const auto& [n, v] : guardado_) {
            if (v) qputenv(n.c_str(), *v);
            else qunsetenv(n.c_str());
        }
    }

private:
    std::map<std::string, std::optional<QByteArray>> guardado_;
};

// An empty folder named `nombre` under the run's temporary folder.
inline QString CarpetaUnica(const QString& nombre) {
    const QString c = qEnvironmentVariable("REPARTOS_TEST_DIR") + QLatin1Char('/') + nombre;
    QDir(c).removeRecursively();
    QDir().mkpath(c);
    return c;
}
