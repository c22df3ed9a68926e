#!/usr/bin/python3
"""A real SMTP server for the tests (aiosmtpd) on 127.0.0.1.

Every message received is written to the folder as NNN.eml (the bytes as received)
and NNN.json (envelope, headers decoded, and each MIME leaf part with its type,
Content-ID, disposition, file name and payload in base64). Prints "LISTO" once it
accepts connections and stops when its standard input closes.

  smtp_server.py --puerto N --carpeta DIR [--usuario U --clave C]
                 [--tls ninguno|starttls|implicito --cert F --llave F] [--rechazar TEXTO]
                 [--mudo] [--limite S]
--mudo: after the message data the server never answers again (a hung server).
--limite: the server ends itself after S seconds (600 by default).
"""
import argparse
import asyncio
import base64
import email
import email.header
import email.policy
import email.utils
import json
import os
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Manejador:
    def __init__(self, carpeta, rechazar, implicito, mudo=False):
        self.mudo = mudo
        self.implicito = implicito  # the listener only takes TLS connections
        self.carpeta = carpeta
        self.rechazar = rechazar
        self.n = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.rechazar and self.rechazar in address:
            return "550 5.1.1 Destinatario inexistente"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.mudo:
            await asyncio.sleep(3600)
        self.n += 1
        base = os.path.join(self.carpeta, "%03d" % self.n)
        crudo = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(crudo)
        msg = email.message_from_bytes(crudo, policy=email.policy.default)
        partes = []
        for p in msg.walk():
            if p.is_multipart():
                partes.append({"tipo": p.get_content_type(), "multiparte": True})
                continue
            datos = p.get_payload(decode=True) or b""
            nombre = p.get_param("name") or ""
            if nombre:
                nombre = str(email.header.make_header(email.header.decode_header(email.utils.collapse_rfc2231_value(nombre))))
            partes.append({
                "nombre": nombre,
                "tipo": p.get_content_type(),
                "charset": p.get_content_charset() or "",
                "content_id": p.get("Content-ID", ""),
                "disposicion": p.get_content_disposition() or "",
                "archivo": p.get_filename() or "",
                "datos": base64.b64encode(datos).decode("ascii"),
            })
        datos = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(msg.get("From", "")),
            "to": str(msg.get("To", "")),
            "subject": str(msg.get("Subject", "")),
            "subject_crudo": str(email.message_from_bytes(crudo).get("Subject", "")),
            "tipo": msg.get_content_type(),
            "tls": bool(session.ssl) or self.implicito,
            "autenticado": session.authenticated,
            # Every byte of the message as sent is 7-bit (no SMTPUTF8 is asked for).
            "siete_bits": all(b < 128 for b in crudo),
            "partes": partes,
        }
        with open(base + ".tmp", "w", encoding="utf-8") as f:
            json.dump(datos, f, ensure_ascii=False)
        os.replace(base + ".tmp", base + ".json")
        return "250 Message accepted for delivery"


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--puerto", type=int, required=True)
    a.add_argument("--carpeta", required=True)
    a.add_argument("--usuario")
    a.add_argument("--clave")
    a.add_argument("--tls", default="ninguno", choices=["ninguno", "starttls", "implicito"])
    a.add_argument("--cert")
    a.add_argument("--llave")
    a.add_argument("--rechazar")
    a.add_argument("--mudo", action="store_true")
    a.add_argument("--limite", type=float, default=600)
    o = a.parse_args()
    # No test may hang on this server: it ends itself.
    reloj = threading.Timer(o.limite, lambda: os._exit(3))
    reloj.daemon = True
    reloj.start()

    opciones = {}
    if o.usuario:
        def autenticador(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and \
                auth_data.login.decode() == o.usuario and auth_data.password.decode() == o.clave
            return AuthResult(success=ok, handled=False)
        opciones.update(authenticator=autenticador, auth_required=True,
                        # implicit TLS is TLS from the first byte; aiosmtpd only counts STARTTLS
                        auth_require_tls=(o.tls == "starttls"))
    contexto = None
    if o.tls != "ninguno":
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(o.cert, o.llave)
    if o.tls == "starttls":
        opciones.update(tls_context=contexto, require_starttls=True)
    controlador = Controller(Manejador(o.carpeta, o.rechazar, o.tls == "implicito", o.mudo), hostname="127.0.0.1", port=o.puerto,
                             ssl_context=contexto if o.tls == "implicito" else None,
                             server_hostname="127.0.0.1", **opciones)
    controlador.start()
    print("LISTO", flush=True)
    try:
        sys.stdin.read()
    finally:
        controlador.stop()


if __name__ == "__main__":
    main()
