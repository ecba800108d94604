"""kamailio: a registrar, proxy and presence server of our own set-up, and Debian's stock one as a provider runs it."""

import re
import shutil
import sqlite3
from pathlib import Path
from string import Template

from .processes import wait_until

SCHEMAS = Path("/usr/share/kamailio/db_sqlite")
STOCK_CONFIG = Path("/etc/kamailio/kamailio.cfg")


def _create_database(path, *schemas):
    with sqlite3.connect(path) as database:
        database.execute("pragma synchronous = off")
        for schema in schemas:
            database.executescript((SCHEMAS / f"{schema}-create.sql").read_text())
    database.close()


def _registered(dump):
    """The users that have a binding, from the text of "ul.dump"."""
    return re.findall(r"AoR: (\S+)\s+HashID: \d+\s+Contacts: \{\s+Contact:", dump)



def rows_of(database, table, user):
    """How many rows of `table` are the user's; None while the server is writing them. The file is read without taking
    its lock: the server's database driver gives up a write that finds the file locked, and would lose what the test
    waits for."""
    try:
        with sqlite3.connect(f"file:{database}?mode=ro&immutable=1", uri=True) as connection:
            found = connection.execute(f"select count(*) from {table} where username = ?", (user,)).fetchone()[0]
        connection.close()
        return found
    except sqlite3.DatabaseError:
        return None

class _Config(Template):
    delimiter = "@@"


CONFIG = _Config(r"""#!KAMAILIO
debug=1
log_stderror=yes
children=1
tcp_children=1
dns=no
rev_dns=no
auto_aliases=no
alias="@@domain"
listen=udp:@@address:5060
listen=tcp:@@address:5060
@@tls
loadmodule "db_sqlite.so"
loadmodule "ctl.so"
loadmodule "kex.so"
loadmodule "tm.so"
loadmodule "tmx.so"
loadmodule "sl.so"
loadmodule "rr.so"
loadmodule "pv.so"
loadmodule "xlog.so"
loadmodule "textops.so"
loadmodule "siputils.so"
loadmodule "usrloc.so"
loadmodule "registrar.so"
loadmodule "auth.so"
loadmodule "presence.so"
loadmodule "presence_xml.so"

modparam("ctl", "binrpc", "unix:@@folder/kamailio.ctl")
modparam("registrar", "min_expires", 10)
modparam("auth", "nonce_expire", @@nonce_seconds)
modparam("presence|presence_xml", "db_url", "sqlite:///@@folder/kamailio.db")
modparam("presence", "subs_db_mode", 0)
modparam("presence", "server_address", "sip:@@address:5060")
modparam("presence_xml", "force_active", 1)

request_route {
    if (is_method("CANCEL")) {
        if (t_check_trans()) t_relay();
        exit;
    }
    if (!is_method("ACK")) {
        if (t_precheck_trans()) {
            t_check_trans();
            exit;
        }
        t_check_trans();
    }
    if (has_totag() && !is_method("SUBSCRIBE")) {
        if (loose_route() || t_check_trans()) t_relay();
        exit;
    }

    if (is_method("REGISTER")) {
        if (!pv_www_authenticate("@@domain", "@@password", "0")) {
            www_challenge("@@domain", "1");
            exit;
        }
        xlog("L_WARN", "accepted REGISTER from $fU expires $hdr(Expires)\n");
        save("location");
        exit;
    }
    if ($fd == "@@domain" && !pv_proxy_authenticate("@@domain", "@@password", "0")) {
        xlog("L_WARN", "challenged $rm from $fU\n");
        proxy_challenge("@@domain", "1");
        exit;
    }
    xlog("L_WARN", "accepted $rm from $fU expires $hdr(Expires)\n");

    if (is_method("PUBLISH|SUBSCRIBE")) {
        t_newtran();
        if (is_method("PUBLISH")) handle_publish();
        else handle_subscribe();
        t_release();
        exit;
    }
    if (is_method("INVITE")) record_route();
@@routes
    if (!lookup("location")) {
        sl_send_reply("404", "Not Found");
        exit;
    }
    t_relay();
}
""")

TLS = _Config("""enable_tls=yes
listen=tls:@@address:5061
loadmodule "tls.so"
modparam("tls", "tls_method", "TLSv1.2+")
modparam("tls", "certificate", "@@certificate")
modparam("tls", "private_key", "@@key")
""")


class Kamailio:
    """Listens on port 5060 of its host, and with `tls`, the paths of a certificate and its key, on 5061.

    Every user of the domain has the same password. `routes` sends a user's requests to a fixed "address:port".
    """

    domain = "sip.test"
    password = "open sesame"
    port = 5060

    def __init__(self, host, routes=None, nonce_seconds=300, tls=None):
        self.host = host
        self.address = host.address
        _create_database(host.folder / "kamailio.db", "standard", "presence")

        config = host.folder / "kamailio.cfg"
        config.write_text(CONFIG.substitute(
            address=self.address, domain=self.domain, password=self.password, folder=host.folder,
            nonce_seconds=nonce_seconds,
            tls=TLS.substitute(address=self.address, certificate=tls[0], key=tls[1]) if tls else "",
            routes="\n".join(f'    if ($rU == "{user}") {{ $ru = "sip:{user}@{where}"; t_relay(); exit; }}'
                             for user, where in (routes or {}).items())))
        self.process = host.start("/usr/sbin/kamailio", "-DD", "-E", "-m", 32, "-f", config, "-Y", host.folder)
        wait_until(lambda: self._ask("core.uptime").returncode == 0 or not self.process.running(), "kamailio")
        assert self.process.running(), self.process.errors()

    def _ask(self, *words):
        return self.host.run("/usr/sbin/kamcmd", "-s", f"unix:{self.host.folder}/kamailio.ctl", *words, check=False)

    def registered(self):
        """The users that have a binding."""
        return _registered(self._ask("ul.dump").stdout)

    def published(self, user):
        """Whether the user's presence is kept."""
        return (rows_of(self.host.folder / "kamailio.db", "presentity", user) or 0) > 0

    def count(self, text):
        """How often the log says "accepted METHOD from USER expires N" or "challenged METHOD from USER"."""
        return self.process.errors().count(text)


class StockKamailio:
    """Debian's /etc/kamailio/kamailio.cfg, copied unchanged, with the `kamailio-local.cfg` that it imports beside it.

    That file only says where to listen (UDP and TCP on port 5060 of the host), and with `users`, {name: password},
    turns on Digest and keeps subscribers and bindings in SQLite, as a provider would, loading the driver for it.
    The domain is the host's address, the only name that the stock set-up takes for its own. Without `users` anybody
    registers as anybody.
    """

    port = 5060

    def __init__(self, host, users=None):
        self.host = host
        self.address = self.domain = host.address
        self.users = dict(users or {})
        self.folder = host.folder / "kamailio"
        self.folder.mkdir()
        self.config = self.folder / "kamailio.cfg"
        shutil.copyfile(STOCK_CONFIG, self.config)
        defines = [f"listen=udp:{self.address}:{self.port}", f"listen=tcp:{self.address}:{self.port}"]
        if users:
            database = self.folder / "kamailio.db"
            _create_database(database, "standard", "auth_db", "usrloc")
            with sqlite3.connect(database) as connection:
                connection.executemany("insert into subscriber (username, domain, password) values (?, ?, ?)",
                                       [(name, self.domain, password) for name, password in self.users.items()])
            connection.close()
            # The stock file loads a database driver only for MySQL.
            defines += ["#!define WITH_AUTH", "#!define WITH_USRLOCDB", f'#!define DBURL "sqlite://{database}"',
                        'loadmodule "db_sqlite.so"']
        (self.folder / "kamailio-local.cfg").write_text("\n".join(defines) + "\n")
        # The stock control socket is in /run/kamailio: each host gets a folder of its own there.
        host.run("mount", "--bind", self.folder, "/run/kamailio")
        self.start()

    def start(self):
        self.process = self.host.start("/usr/sbin/kamailio", "-DD", "-E", "-f", self.config, "-Y", self.folder)
        wait_until(lambda: self._ask("core.uptime").returncode == 0 or not self.process.running(), "kamailio")
        assert self.process.running(), self.process.errors()

    def stop(self):
        self.process.stop()

    def restart(self):
        """Ends and starts again: bindings outlive it only in SQLite, with `users`."""
        self.stop()
        self.start()

    def _ask(self, *words):
        return self.host.run("/usr/sbin/kamcmd", *words, check=False)

    def registered(self):
        """The users that have a binding."""
        return _registered(self._ask("ul.dump").stdout)
