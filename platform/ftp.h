#pragma once
// The internet API the FTP client runs on, over libcurl: one control
// connection (user, password, port; passive or active; ASCII or binary),
// transfers with progress, rename, delete, create and remove directories,
// listings from MLSD when the server offers it, else from LIST (Unix and DOS
// styles). Every path given here is absolute: the caller keeps its current
// directory. Failures are reported with the internet API's numbering (12003:
// the server refused; its last response text is kept), never thrown.
// A password is never written anywhere: curl's verbose output stays off and
// only the server's responses are read.
//   ftp::Conexion c;
//   if (c.Conectar({"127.0.0.1", 2121, "u", "p"})) c.Listar("/docs");

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace ftp {

// Error codes, numbered as the internet API numbers them.
namespace codigo {
constexpr long ManejadorInvalido = 6;        // no connection
constexpr long SinMemoria = 8;               // a listing larger than the limit
constexpr long DiscoLleno = 112;             // a download would leave the disk without its reserve
constexpr long NoHayMasArchivos = 18;        // a search that found nothing (more)
constexpr long NombreInvalido = 123;         // a name with a line break or NUL
constexpr long TiempoAgotado = 12002;
constexpr long ErrorExtendido = 12003;       // the server refused: see UltimaRespuesta
constexpr long ErrorInterno = 12004;
constexpr long NombreNoResuelto = 12007;
constexpr long OperacionCancelada = 12017;
constexpr long NoSePuedeConectar = 12029;
constexpr long ConexionAbortada = 12030;
constexpr long TransferenciaEnCurso = 12110;
constexpr long CanalSeguro = 12157;
}  // namespace codigo

// The message of a code (at most 256 characters); empty when there is none.
QString MensajeCodigo(long codigo);

// One entry of a listing. Times are UTC; an unknown time is invalid.
struct Entrada {
    QString nombre;
    qint64 tamano = 0;
    QDateTime modificado;
    bool directorio = false;
    bool soloLectura = false;
};

// Listing parsers. `ahora` (UTC) dates the Unix lines that give no year.
// Lines that are not entries ("total 12", ".", "..") are left out.
std::optional<Entrada> AnalizaLineaLIST(const QString& linea, const QDateTime& ahora);
QList<Entrada> AnalizaLIST(const QByteArray& texto, const QDateTime& ahora);
QList<Entrada> AnalizaMLSD(const QByteArray& texto);

// When a name is safe to send in a command (no line break, no NUL).
bool NombreRemotoValido(const QString& ruta);

struct Opciones {
    QString servidor;
    quint16 puerto = 21;
    QString usuario;
    QString clave;
    bool pasivo = true;
    // TLS (explicit FTPS) when the server offers it; its certificate is checked
    // against the system's authorities, or against `archivoCA` when given.
    bool usarTLS = false;
    bool verificarCertificado = true;
    QString archivoCA;
    int segundosConexion = 30;
    // Bounds against a server that never stops sending: a listing stops at
    // this size or after this time, a download when the destination's disk
    // would keep less than the reserve free.
    qint64 maximoListado = qint64(64) << 20;
    int segundosListado = 300;
    qint64 reservaDisco = qint64(64) << 20;
};

class Conexion {
public:
    Conexion();
    ~Conexion();
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    // Connects and logs in; an earlier connection is closed first.
    bool Conectar(const Opciones& o);
    void Cerrar();
    bool Conectada() const { return conectada_; }
    // The directory the server put the login in ("/" when it did not say).
    QString DirectorioInicial() const { return dirInicial_; }
    bool UsaTLS() const { return tls_; }

    // Code of the last failure (0: none yet) and the server's last response
    // (lines joined with CR LF, at most 2048 characters).
    long UltimoCodigo() const { return codigo_; }
    QString UltimaRespuesta() const { return respuesta_; }

    bool ExisteDirectorio(const QString& ruta);
    bool CrearDirectorio(const QString& ruta);
    bool BorrarDirectorio(const QString& ruta);
    bool BorrarArchivo(const QString& ruta);
    bool Renombrar(const QString& de, const QString& a);
    // The entries of a directory; nullopt on failure.
    std::optional<QList<Entrada>> Listar(const QString& directorio);
    // Size of a remote file: -1 when there is no such file, -2 on failure.
    qint64 Tamano(const QString& ruta);

    // Called with the bytes moved so far; false cancels the transfer.
    using Avance = std::function<bool(qint64 movidos)>;
    // Sends `total` bytes of `origen` to the remote file.
    bool Subir(QIODevice& origen, qint64 total, const QString& ruta, bool binario, const Avance& avance);
    // Writes the remote file into `destino`; `movidos` receives the byte count.
    // More than `maximo` bytes (when not negative) stop it as a broken transfer.
    bool Bajar(QIODevice& destino, const QString& ruta, bool binario, const Avance& avance, qint64* movidos = nullptr,
               qint64 maximo = -1);

    // Test hook: force the LIST listing even where the server offers MLSD.
    void SoloLIST(bool si) { soloLIST_ = si; }

private:
    struct Impl;
    bool Comandos(const QStringList& comandos);
    bool Falla(long codigo);
    bool Resultado(int curlCode, long codigoPorDefecto);
    QString Url(const QString& ruta, bool directorio) const;
    void Preparar(void* curl);

    std::unique_ptr<Impl> d_;
    Opciones op_;
    bool conectada_ = false;
    bool tls_ = false;
    bool soloLIST_ = false;
    int mlsd_ = -1;  // -1 unknown, 0 refused, 1 offered
    QString dirInicial_ = QStringLiteral("/");
    long codigo_ = 0;
    QString respuesta_;
};

}  // namespace ftp
