#!/usr/bin/python3
"""SMTP peer of the e-mail tests, on loopback.

Listens on a free port of 127.0.0.1, prints the port on one line and serves
until it is killed. Every mail that arrives is unpacked into a directory
mail-<n> of --outdir (renamed into place when complete):
  envelope   MAIL FROM, then one RCPT TO per line
  login      the user name that logged in (empty without login)
  from, to, cc, subject   the decoded headers
  body       the text of the first text/plain part
  files/     every attachment under its file name, decoded

Modes:
  plain     SMTP without TLS
  starttls  STARTTLS required before MAIL
  tls       TLS from the first byte
  hang      accepts the connection and never says a word
  drop      greets, then closes the connection on the first command
  refuse    greets with 554 and closes
With --user/--password a login is required (only over TLS, or over plain
SMTP too with --plain-auth, so that a test sees a client that would send its
password in clear); with --reject-rcpt every recipient is refused with 550.
"""
import argparse
import asyncio
import os
import ssl
import sys

try:
    from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
except ImportError:
    print("ERROR: the Python module aiosmtpd is missing (Debian package python3-aiosmtpd, "
          "installed by scripts/bootstrap)", flush=True)
    sys.exit(2)

import email
import email.policy


class Handler:
    def __init__(self, outdir, reject_rcpt):
        self.outdir = outdir
        self.reject_rcpt = reject_rcpt
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.reject_rcpt:
            return "550 5.1.1 mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        self.count += 1
        final = os.path.join(self.outdir, "mail-%d" % self.count)
        work = final + ".part"
        os.makedirs(os.path.join(work, "files"))

        def put(name, text):
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(text)

        put("envelope", "\n".join([envelope.mail_from] + list(envelope.rcpt_tos)))
        login = session.auth_data
        put("login", login.login.decode("utf-8") if isinstance(login, LoginPassword) else "")
        for header in ("from", "to", "cc"):
            value = msg.get(header)
            addresses = value.addresses if value is not None else ()
            put(header, ", ".join(("%s <%s>" % (a.display_name, a.addr_spec)) if a.display_name
                                  else a.addr_spec for a in addresses))
        put("subject", str(msg.get("subject", "")))
        body = ""
        for part in msg.walk():
            if part.get_content_type() == "text/plain" and part.get_filename() is None:
                body = part.get_content().replace("\r\n", "\n")
                break
        put("body", body)
        for part in msg.walk():
            name = part.get_filename()
            if name:
                with open(os.path.join(work, "files", os.path.basename(name)), "wb") as f:
                    f.write(part.get_payload(decode=True) or b"")
        os.rename(work, final)
        return "250 OK"


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode("utf-8")
        self.password = password.encode("utf-8")

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == self.user
              and auth_data.password == self.password)
        return AuthResult(success=ok, handled=False, auth_data=auth_data)


async def silent(reader, writer):
    await reader.read()
    writer.close()


async def drop(reader, writer):
    writer.write(b"220 localhost ESMTP\r\n")
    await writer.drain()
    await reader.readline()
    writer.close()


async def refuse(reader, writer):
    writer.write(b"554 5.3.2 service refused\r\n")
    await writer.drain()
    writer.close()


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", default="plain")
    p.add_argument("--outdir", default=".")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password", default="")
    p.add_argument("--reject-rcpt", action="store_true")
    p.add_argument("--plain-auth", action="store_true")
    a = p.parse_args()

    context = None
    if a.mode in ("starttls", "tls"):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)

    loop = asyncio.get_running_loop()
    if a.mode in ("hang", "drop", "refuse"):
        serve = {"hang": silent, "drop": drop, "refuse": refuse}[a.mode]
        server = await asyncio.start_server(serve, "127.0.0.1", 0)
    else:
        handler = Handler(a.outdir, a.reject_rcpt)
        options = {"hostname": "localhost"}
        if a.mode == "starttls":
            options.update(tls_context=context, require_starttls=True)
        if a.user is not None:
            options.update(authenticator=Authenticator(a.user, a.password), auth_required=True,
                           auth_require_tls=not a.plain_auth)
        server = await loop.create_server(lambda: SMTP(handler, **options), "127.0.0.1", 0,
                                          ssl=context if a.mode == "tls" else None)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
