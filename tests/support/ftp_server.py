#!/usr/bin/python3
"""FTP server of the tests: pyftpdlib on 127.0.0.1, a free port, one user.

Prints "PORT <n>" once it listens, then serves until it is killed.
  ftp_server.py --root DIR --user U --password P [--no-mlsd] [--hostile]
                [--tls CERT KEY]
--no-mlsd: the server does not offer MLSD, so listings come from LIST.
--hostile: every listing also names entries that try to leave a local folder.
--fail-first-stor: the first upload of each file name is refused (451).
--endless-list: every listing (LIST and MLSD) keeps coming and never ends.
--slow-list: every listing sends one line every 0.2 s and never ends.
--endless-retr: a download of a name starting with "sin_fin" never ends, and
  SIZE is not offered (sizes come from listings).
--limit S: the server ends itself after S seconds (600 by default).
"""
import argparse
import itertools
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

HOSTILE = ["../x", "..\\y", "a/b"]


class HostileFS(AbstractedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        yield from super().format_list(basedir, listing, ignore_err)
        for name in HOSTILE:
            yield ("-rw-r--r--   1 owner    group           3 Jan 01  2024 %s\r\n" % name).encode("utf8")

    def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
        yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
        for name in HOSTILE:
            yield ("type=file;size=3;modify=20240101000000;perm=r; %s\r\n" % name).encode("utf8")


LINE = "-rw-r--r--   1 owner    group           3 Jan 01  2024 relleno%d.txt\r\n"
FACT = "type=file;size=3;modify=20240101000000;perm=r; relleno%d.txt\r\n"


def endless(fmt, pause):
    for i in itertools.count():
        if pause:
            time.sleep(pause)
        yield (fmt % i).encode("utf8")


def endless_fs(pause):
    class EndlessFS(AbstractedFS):
        def format_list(self, basedir, listing, ignore_err=True):
            return endless(LINE, pause)

        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            return endless(FACT, pause)
    return EndlessFS


class Endless:
    """A file that never ends."""
    name = "sin_fin"
    closed = False

    def read(self, n=65536):
        return b"\0" * n

    def close(self):
        self.closed = True


class EndlessRetrFS(AbstractedFS):
    def open(self, filename, mode):
        if os.path.basename(filename).startswith("sin_fin"):
            return Endless()
        return super().open(filename, mode)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--no-mlsd", action="store_true")
    p.add_argument("--hostile", action="store_true")
    p.add_argument("--fail-first-stor", action="store_true")
    p.add_argument("--endless-list", action="store_true")
    p.add_argument("--slow-list", action="store_true")
    p.add_argument("--endless-retr", action="store_true")
    p.add_argument("--limit", type=float, default=600)
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    a = p.parse_args()
    logging.basicConfig(level=logging.ERROR)
    # No test may hang on this server: it ends itself.
    reloj = threading.Timer(a.limit, lambda: os._exit(3))
    reloj.daemon = True
    reloj.start()

    base = FTPHandler
    if a.tls:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    class Handler(base):
        pass

    if a.tls:
        Handler.certfile = a.tls[0]
        Handler.keyfile = a.tls[1]
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    Handler.authorizer = auth
    Handler.banner = "Servidor de pruebas"
    if a.no_mlsd:
        Handler.proto_cmds = {k: v for k, v in base.proto_cmds.items() if k not in ("MLSD", "MLST")}
    if a.hostile:
        Handler.abstracted_fs = HostileFS
    if a.endless_list or a.slow_list:
        Handler.abstracted_fs = endless_fs(0.2 if a.slow_list else 0)
    if a.endless_retr:
        Handler.abstracted_fs = EndlessRetrFS
        Handler.use_sendfile = False
        # Without SIZE the client cannot know where the file should end.
        Handler.proto_cmds = {k: v for k, v in Handler.proto_cmds.items() if k != "SIZE"}
    if a.fail_first_stor:
        seen = set()
        stor = base.ftp_STOR

        def ftp_STOR(self, file, mode="w"):
            if file not in seen:
                seen.add(file)
                self.respond("451 Falla de prueba.")
                return
            return stor(self, file, mode)

        Handler.ftp_STOR = ftp_STOR
    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 64
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
