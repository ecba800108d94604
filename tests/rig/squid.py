"""squid as a forward proxy that allows CONNECT to any port."""

import shutil
import tempfile
from pathlib import Path

HELPERS = Path("/usr/lib/squid")


class Squid:
    """`scheme` is None, "basic", "digest" or "ntlm". The first two check `user` and `password`; "ntlm" takes any."""

    port = 3128
    user = "alice"
    password = "sesame"

    def __init__(self, host, scheme=None):
        self.address = host.address
        # Started as root it changes user, and then cannot reach the rig's folder.
        folder = Path(tempfile.mkdtemp(prefix="ilumerio-squid-"))
        host.rig.cleanup.callback(shutil.rmtree, folder)
        folder.chmod(0o777)
        self.access_log = folder / "access.log"
        secret = self.password
        if scheme == "basic":
            secret = host.run("openssl", "passwd", "-apr1", self.password).stdout.strip()
        (folder / "users").write_text(f"{self.user}:{secret}\n")
        program = {"basic": f"basic_ncsa_auth {folder}/users", "digest": f"digest_file_auth {folder}/users",
                   "ntlm": "ntlm_fake_auth"}.get(scheme)
        access = ["http_access allow all"] if not scheme else [
            f"auth_param {scheme} program {HELPERS}/{program}", f"auth_param {scheme} realm rig",
            "acl known proxy_auth REQUIRED", "http_access allow known"]
        (folder / "squid.conf").write_text("\n".join(access + [
            f"http_port {self.address}:{self.port}", "visible_hostname rig", "pid_filename none", "cache deny all",
            "cache_log /dev/null", f"access_log stdio:{self.access_log}", "pinger_enable off", "netdb_filename none",
            "dns_nameservers 127.0.0.1", "shutdown_lifetime 0 seconds", "max_filedescriptors 256", ""]))
        # Its shared memory goes by fixed names.
        host.run("mount", "-t", "tmpfs", "tmpfs", "/dev/shm")
        process = host.start("squid", "-N", "-d", 1, "-f", folder / "squid.conf")
        host.rig.cleanup.callback(process.kill)
        host.wait_for_port(self.port)
