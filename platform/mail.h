#pragma once
// The mail component: one message submitted to an SMTP server (libcurl's SMTP
// and MIME API). From, several To, Subject (encoded words when not ASCII), an
// HTML body in UTF-8, inline pictures as a multipart/related part with
// Content-IDs, and attachments.
//
// Security: with `ssl` on, port 465 is implicit TLS and any other port requires
// STARTTLS; with `ssl` off STARTTLS is used when the server offers it. Server
// certificates are always verified (system store, plus `archivoCA` when given).
// The password only goes to the server's AUTH exchange; the trace masks it.
//
// Failures throw rt::ErrorEjecucion with the mail component's numbers below and
// a Spanish description.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace correo {

// Failure numbers (as signed 32-bit values).
constexpr long kSinConexion = static_cast<long>(static_cast<int>(0x80040213u));   // cannot reach the server
constexpr long kFaltanDatos = static_cast<long>(static_cast<int>(0x8004020Du));   // no sender / no server
constexpr long kRechazado = static_cast<long>(static_cast<int>(0x80040211u));     // login or sender refused
constexpr long kDestinatarioRechazado = static_cast<long>(static_cast<int>(0x8004020Fu));
constexpr long kFalloEnvio = static_cast<long>(static_cast<int>(0x80040217u));    // any other failure
constexpr long kAdjuntoInexistente = 53;                                         // file not found

struct Configuracion {
    QString servidor;
    QString puerto;               // text, as the account keeps it; blank: 25
    bool autenticar = true;       // basic authentication when a user is given
    QString usuario;
    QString clave;
    bool ssl = false;
    int puertoTlsImplicito = 465; // the port that, with `ssl`, means implicit TLS
    QString archivoCA;            // extra trusted certificates (PEM), besides the system store
    QString mecanismoAuth;        // "LOGIN", "PLAIN" … ; empty: the best the server offers
    int segundosConexion = 30;
    // No step of the send (greeting, login, each command, the message data, the
    // final answer) waits longer than this without the server answering or
    // taking data: a hung server fails the send instead of blocking it.
    int segundosSinRespuesta = 60;
    // Called about once a second and whenever the send moves on, with what it
    // waits for (a Spanish text for the operator); false cancels the send.
    std::function<bool(const QString& espera)> avance;
    // Receives libcurl's protocol trace with the AUTH exchange masked; null: no trace.
    std::function<void(const QString&)> traza;
};

struct ParteRelacionada {
    QString ruta;        // a regular file
    QString contentId;   // without the angle brackets
};

struct Mensaje {
    QString De;                  // "Name<addr>", "Name <addr>" or "addr"
    QString Para;                // addresses separated by ";" or ","
    QString Asunto;
    QString CuerpoHtml;
    QList<ParteRelacionada> relacionadas;
    QStringList adjuntos;        // paths
};

// Sends the message; throws rt::ErrorEjecucion on failure (kFalloEnvio for a
// server that stopped answering and for a send cancelled through `avance`).
void Enviar(const Configuracion& c, const Mensaje& m);

// ---- helpers (exposed for tests) --------------------------------------------------

// CR and LF removed: a header value never starts a new header.
QString SinSaltos(const QString& s);
// The address inside "<…>", or the trimmed text.
QString DireccionDe(const QString& s);
// The addresses of a ";" or "," separated list, trimmed, empty pieces dropped.
QStringList Direcciones(const QString& lista);
// A header value: as is when ASCII, else RFC 2047 encoded words (UTF-8, base64).
QByteArray PalabrasCodificadas(const QString& s);
// The From header: the display name encoded or quoted, then "<addr>".
QByteArray CabeceraDireccion(const QString& s);
// The file name parameter of a Content-Disposition: quoted when ASCII, else
// RFC 2231 (filename*=UTF-8''Pe%C3%B1a.PDF).
QByteArray ParametroArchivo(const QString& nombre);

}  // namespace correo
